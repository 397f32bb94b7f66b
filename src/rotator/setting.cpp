#include "rotator/setting.h"

#include "platform/host/words.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace rotator {
namespace {

struct Option {
    char letter;
    std::string_view long_name;
};
constexpr std::array<Option, 4> kOptions{{
    {'m', "model"},
    {'r', "rot-file"},
    {'s', "serial-speed"},
    {'C', "set-conf"},
}};

constexpr std::string_view kUsage = " (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)";

bool positive_number(std::string_view text, int* value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed <= 0) {
        return false;
    }
    *value = parsed;
    return true;
}

// Adds PARM=VAL[,PARM=VAL...]; false when a pair has no name or no '='.
bool add_conf(std::string_view list, DeviceSetting* setting) {
    while (true) {
        const std::size_t comma = std::min(list.find(','), list.size());
        const std::string_view pair = list.substr(0, comma);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return false;
        }
        setting->conf.emplace_back(std::string(pair.substr(0, equals)),
                                   std::string(pair.substr(equals + 1)));
        if (comma == list.size()) {
            return true;
        }
        list.remove_prefix(comma + 1);
    }
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The text without the blanks around it; nullptr counts as empty.
std::string_view trimmed(const char* text) {
    std::string_view view = text != nullptr ? text : "";
    constexpr std::string_view kBlanks = " \t\r\n";
    view.remove_prefix(std::min(view.find_first_not_of(kBlanks), view.size()));
    view.remove_suffix(view.size() - std::min(view.find_last_not_of(kBlanks) + 1, view.size()));
    return view;
}

// A finite decimal number, with or without a sign.
bool decimal_number(std::string_view text, double* value) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return false;
        }
    }
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

ParsedSetting parse_setting(std::string_view text) {
    const std::vector<std::string_view> args = platform::split_words(text, " \t\r\n");
    if (args.empty()) {
        return {};
    }
    DeviceSetting setting;
    bool has_model = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const Option* option = nullptr;
        std::optional<std::string_view> value;
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            for (const Option& o : kOptions) {
                if (body.substr(0, equals) == o.long_name) {
                    option = &o;
                }
            }
            if (option != nullptr && equals != std::string_view::npos) {
                value = body.substr(equals + 1);
            }
        } else if (arg.size() >= 2 && arg[0] == '-') {
            for (const Option& o : kOptions) {
                if (arg[1] == o.letter) {
                    option = &o;
                }
            }
            if (option != nullptr && arg.size() > 2) {
                value = arg.substr(2);
            }
        }
        if (option == nullptr) {
            return {std::nullopt, "unknown option " + quoted(arg) + std::string(kUsage)};
        }
        if (!value) {
            if (i + 1 == args.size()) {
                return {std::nullopt, quoted(arg) + " needs a value" + std::string(kUsage)};
            }
            value = args[++i];
        }
        switch (option->letter) {
            case 'm':
                if (!positive_number(*value, &setting.model)) {
                    return {std::nullopt, "-m needs a model number, not " + quoted(*value)};
                }
                has_model = true;
                break;
            case 'r':
                setting.device = std::string(*value);
                break;
            case 's':
                if (!positive_number(*value, &setting.speed_baud)) {
                    return {std::nullopt, "-s needs a speed in baud, not " + quoted(*value)};
                }
                break;
            default:
                if (!add_conf(*value, &setting)) {
                    return {std::nullopt, "-C needs PARM=VAL, not " + quoted(*value)};
                }
                break;
        }
    }
    if (!has_model) {
        return {std::nullopt, "names no rotator model (-m MODEL)"};
    }
    return {setting, {}};
}

ParsedAntenna parse_antenna(const char* offset_text, const char* bidirectional_text) {
    ParsedAntenna parsed;
    const std::string_view offset = trimmed(offset_text);
    if (!offset.empty() && !decimal_number(offset, &parsed.antenna.offset_deg)) {
        parsed.bad_setting = "TALVOREN_ROTATOR_OFFSET";
        parsed.error =
            parsed.bad_setting + " needs degrees (such as 30 or -12.5), not " + quoted(offset_text);
        return parsed;
    }
    const std::string_view both_ways = trimmed(bidirectional_text);
    if (both_ways == "1") {
        parsed.antenna.bidirectional = true;
    } else if (!both_ways.empty() && both_ways != "0") {
        parsed.bad_setting = "TALVOREN_ROTATOR_BIDIRECTIONAL";
        parsed.error = parsed.bad_setting + " needs 1 or 0, not " + quoted(bidirectional_text);
    }
    return parsed;
}

ParsedAntenna antenna_setting() {
    return parse_antenna(std::getenv("TALVOREN_ROTATOR_OFFSET"),
                         std::getenv("TALVOREN_ROTATOR_BIDIRECTIONAL"));
}

}  // namespace rotator
