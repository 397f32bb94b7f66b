// Reading the country file cty.dat from disk.
#pragma once

#include <optional>

#include "db/cty.h"

enum class cty_read { read, missing, unreadable, damaged };

// The published file is about a third of a megabyte; one far larger is not a country file,
// and parsing it would cost seconds and hundreds of megabytes.
inline constexpr long kMaxCtyFileBytes = 4L * 1024 * 1024;

// Reads and parses the country file at path into table, without waiting on whatever lies
// there. After damaged (also for anything but a regular file, and for one larger than
// kMaxCtyFileBytes), error names the line and the reason; after missing or unreadable (a
// folder included), table is empty.
cty_read read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError& error);
