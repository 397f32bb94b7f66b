// The index of cty.dat's aliases by their text, as its reader makes it.
#pragma once

#include "db/cty.h"

// The slots of table's prefixes, from its aliases as read; those of its whole calls follow
// when they are first looked up often enough.
void index_cty_prefixes(CtyTable& table);
