// The database record that stands for a callsign resolved through the country file.
#pragma once

#include <cstdint>

#include "db/cty.h"
#include "db/locations.h"

// The index of the record, among the first count of table, that shows where call puts its
// station; -1 when there is none. Only prefix records count: a callsign that is the
// primary prefix of the call's entity (or of the DXCC entity a WAE-only one lies in), one
// of its alias prefixes, or either followed by a call-area digit, the last two only where
// cty.dat gives that text to the same entity. A prefix followed by the digit of another
// call area than the call's never counts; the primary and alias prefixes themselves count
// whatever digit they end in (KH6 for KH7XYZ). Best first: the longest record that begins
// the call and goes on past its area digit (UA0A for UA0ABC), a record of the call's area
// digit, one that begins the call, one of the entity itself rather than the one it lies in,
// the primary prefix, the longer; then the record first in the table. Case is ignored.
std::int16_t prefix_record(const CtyTable& cty, const CtyCall& call, const locations* table,
                           int count);

// The same by examining every record: what the index prefix_record keeps with cty must
// agree with.
std::int16_t prefix_record_by_scan(const CtyTable& cty, const CtyCall& call, const locations* table,
                                   int count);
