// Reading the country file cty.dat from disk.
#pragma once

#include <optional>
#include <string>

#include "db/cty.h"
#include "db/cty_version.h"

enum class CtyRead { read, missing, unreadable, damaged };

// Reads and parses the country file at path into table, without waiting on whatever lies
// there. After damaged (also for anything but a regular file, and for one larger than
// kMaxCtyFileBytes), *error names the line and the reason; after missing or unreadable (a
// folder included), table is empty.
CtyRead read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError* error);

// The file's text by the same rules, unparsed: read (text holds it whole), or the outcome
// read_cty_file gives for what lies there.
CtyRead read_cty_text(const char* path, std::string& text, CtyError* error);
