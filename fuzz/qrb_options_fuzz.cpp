// talvoren-qrb's command line, an argument a line.
#include "qrb/options.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto options = parse_options(input_arguments(input_text(data, size)), &error);
    // Either options that name something to do (targets, or stations to follow), or the
    // reason there are none.
    check(options ? options->help || options->version ||
                        options->follow.has_value() != !options->targets.empty()
                  : !error.empty());
    return 0;
}
