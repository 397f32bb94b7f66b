// talvoren-map's command line, an argument a line.
#include <string>

#include "text_input.h"
#include "wallmap/options.h"

namespace {

// What a command line the parser accepts leaves for the map to rely on.
bool usable(const MapOptions& o) {
    if (o.help) {
        return true;
    }
    const bool size_fits =
        o.size_px == 0 || (o.size_px >= 100 && o.size_px <= 20000 && o.format == OutputFormat::png);
    // Text is for the beam-heading list, which draws no lines and no grid.
    const bool text = o.format == OutputFormat::txt || o.format == OutputFormat::csv;
    const bool list_fits =
        o.list ? o.to.empty() && !o.grid && !o.borders : !text && o.by == HeadingOrder::prefix;
    return !o.output.empty() && size_fits && list_fits && (!o.date || valid_date(*o.date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto options = parse_options(input_arguments(input_text(data, size)), &error);
    check(options ? usable(*options) : !error.empty());
    return 0;
}
