// Reading the country file cty.dat from disk.
#pragma once

#include <optional>

#include "db/cty.h"

enum class cty_read { read, missing, unreadable, damaged };

// Reads and parses the country file at path into table. After damaged, error names the line
// and the reason; after missing or unreadable (including a file far too large to be one),
// table is empty.
cty_read read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError& error);
