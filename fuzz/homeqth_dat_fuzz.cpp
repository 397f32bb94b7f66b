// HOMEQTH.DAT as the home station is loaded at start-up.
#include "fuzz_support.h"
#include "ui/checkqth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("HOMEQTH.DAT", data, size);
    try {
        checkqth(0);
    } catch (const ProgramEnded&) {
        return 0;
    }
    check_terminated(qth);
    return 0;
}
