#include "rotator/setting.h"

#include "platform/host/words.h"

#include <array>
#include <charconv>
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

}  // namespace rotator
