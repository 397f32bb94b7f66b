// TALVOREN_ROTATOR as the rotator link reads it from the environment.
#include "platform/host/words.h"
#include "rotator/setting.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = input_text(data, size);
    const rotator::ParsedSetting parsed = rotator::parse_setting(text);
    const bool blank = platform::split_words(text, " \t\r\n").empty();
    // A rotator, or the reason there is none; a blank text names none and is no error.
    check(parsed.device
              ? parsed.error.empty() && parsed.device->model > 0 && parsed.device->speed_baud >= 0
              : parsed.error.empty() == blank);
    return 0;
}
