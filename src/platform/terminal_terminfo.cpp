// The only file that sees terminfo: its macros (columns, lines, ...) stay out of the others.
#include <term.h>

#include "terminal_colors.h"

namespace platform::terminal {

TerminfoColors terminfo_colors(const char* term) {
    TerminfoColors result;
    if (term == nullptr || *term == '\0') {
        return result;
    }
    int error = 0;
    // Only the description is wanted: no output descriptor, and no exit on a missing entry.
    if (setupterm(term, -1, &error) != 0) {  // 0: OK
        return result;
    }
    TERMINAL* const loaded = cur_term;
    result.direct = tigetflag("Tc") == 1 || tigetflag("RGB") == 1;
    del_curterm(loaded);
    return result;
}

}  // namespace platform::terminal
