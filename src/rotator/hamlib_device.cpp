// The rotator through Hamlib: the only file that sees Hamlib, built into its own shared
// module so that a session without a rotator never loads the library.
#include <hamlib/rig.h>
#include <hamlib/rotator.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "rotator/call_guard.h"
#include "rotator/device.h"

namespace {

// Hamlib writes its diagnostics to standard error, which is the user's screen in a
// terminal; they are kept here instead, for the cause of the next failure. A peer that
// floods makes Hamlib warn at every read, so only the newest are kept.
thread_local std::string diagnostics;
constexpr std::string::size_type kKeptDiagnostics = 4096;

// The call into Hamlib under way on this thread, if any: its port and its guard.
struct Watched {
    const ROT* rot;
    rotator::CallGuard* guard;
};
thread_local const Watched* watched = nullptr;

int keep_diagnostic(enum rig_debug_level_e level, rig_ptr_t, const char* format, va_list args) {
    // Hamlib says something at every step of a call, on the call's own thread: once its port
    // has a descriptor the guard may replace it.
    if (watched != nullptr) {
        watched->guard->reads(watched->rot->state.rotport.fd);
    }
    if (level <= RIG_DEBUG_WARN) {
        std::array<char, 512> text{};
        std::vsnprintf(text.data(), text.size(), format, args);
        diagnostics += text.data();
        diagnostics += '\n';
        if (diagnostics.size() > kKeptDiagnostics) {
            const std::string::size_type line =
                diagnostics.find('\n', diagnostics.size() - kKeptDiagnostics);
            diagnostics.erase(0, line + 1);
        }
    }
    return 0;
}

// The system's own words in the last diagnostic that has them ("Network error 111:
// Connection refused" gives "Connection refused"); empty when none has.
std::string system_cause() {
    std::string cause;
    for (std::string::size_type at = diagnostics.find("error "); at != std::string::npos;
         at = diagnostics.find("error ", at + 1)) {
        std::string::size_type i = at + 6;
        const std::string::size_type digits = i;
        while (i < diagnostics.size() && diagnostics[i] >= '0' && diagnostics[i] <= '9') {
            ++i;
        }
        if (i > digits && diagnostics.compare(i, 2, ": ") == 0) {
            cause = diagnostics.substr(i + 2, diagnostics.find('\n', i) - i - 2);
        }
    }
    return cause;
}

// One line: the system's cause where Hamlib passed one on, else Hamlib's error text.
std::string reason(int code) {
    std::string text = system_cause();
    diagnostics.clear();
    if (text.empty()) {
        text = rigerror2(code);
        text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

class HamlibDevice final : public rotator::Device {
  public:
    HamlibDevice() {
        rig_set_debug_callback(keep_diagnostic, nullptr);
        // Its steps are told at this level; only warnings and errors are kept.
        rig_set_debug(RIG_DEBUG_VERBOSE);
    }
    ~HamlibDevice() override { close(); }
    HamlibDevice(const HamlibDevice&) = delete;
    HamlibDevice& operator=(const HamlibDevice&) = delete;

    std::string open(const rotator::DeviceSetting& setting, bool* permanent) override {
        close();
        *permanent = true;
        diagnostics.clear();
        rot_ = rot_init(setting.model);
        if (rot_ == nullptr) {
            return "no rotator model " + std::to_string(setting.model);
        }
        if (!setting.device.empty()) {
            if (std::string why = set_conf("rot_pathname", setting.device); !why.empty()) {
                return why;
            }
        }
        if (setting.speed_baud > 0) {
            if (std::string why = set_conf("serial_speed", std::to_string(setting.speed_baud));
                !why.empty()) {
                return why;
            }
        }
        for (const auto& [name, value] : setting.conf) {
            if (std::string why = set_conf(name, value); !why.empty()) {
                return why;
            }
        }
        *permanent = false;
        if (std::string why = guarded([&] { return rot_open(rot_); }); !why.empty()) {
            return why;
        }
        open_ = true;
        return {};
    }

    rotator::Limits limits() const override {
        if (rot_ == nullptr) {
            return {};
        }
        const rot_state& state = rot_->state;
        return {state.min_az, state.max_az, state.min_el, state.max_el};
    }

    std::string get_position(rotator::Position* at) override {
        if (!open_) {
            return "not open";
        }
        azimuth_t az = 0;
        elevation_t el = 0;
        if (std::string why = guarded([&] { return rot_get_position(rot_, &az, &el); });
            !why.empty()) {
            return why;
        }
        // Hamlib passes on whatever number an answer holds: "nan" is no position.
        if (!std::isfinite(az) || !std::isfinite(el)) {
            diagnostics.clear();
            return reason(-RIG_EPROTO);
        }
        *at = {az, el};
        return {};
    }

    std::string set_position(rotator::Position to) override {
        if (!open_) {
            return "not open";
        }
        return guarded([&] {
            return rot_set_position(rot_, static_cast<azimuth_t>(to.azimuth),
                                    static_cast<elevation_t>(to.elevation));
        });
    }

    void close() override {
        if (rot_ == nullptr) {
            return;
        }
        if (open_) {
            rot_close(rot_);
            open_ = false;
        }
        rot_cleanup(rot_);
        rot_ = nullptr;
        cut_.clear();
    }

  private:
    // One call into Hamlib, bounded by the guard; once cut short, every call until the
    // device is closed fails for the same reason.
    template <class Call>
    std::string guarded(Call hamlib_call) {
        if (!cut_.empty()) {
            return cut_;
        }
        guard_.begin(call_limit());
        const Watched call{rot_, &guard_};
        watched = &call;
        const int code = hamlib_call();
        watched = nullptr;
        cut_ = guard_.end();
        if (!cut_.empty()) {
            diagnostics.clear();
            return cut_;
        }
        return code == RIG_OK ? std::string() : reason(code);
    }

    // Hamlib waits up to the port's timeout for an answer; a call still under way after
    // twice that, and at least 5 s, is fed a trickle that never ends a line.
    std::chrono::milliseconds call_limit() const {
        const std::chrono::milliseconds timeout(rot_->state.rotport.timeout);
        return std::max(std::chrono::milliseconds(5000), 2 * timeout);
    }

    std::string set_conf(const std::string& name, const std::string& value) {
        const token_t token = rot_token_lookup(rot_, name.c_str());
        if (token == RIG_CONF_END) {
            return "no parameter " + name;
        }
        const int set = rot_set_conf(rot_, token, value.c_str());
        return set == RIG_OK ? std::string() : name + "=" + value + ": " + reason(set);
    }

    ROT* rot_ = nullptr;
    bool open_ = false;
    rotator::CallGuard guard_;
    std::string cut_;  // why a call was cut short since the device was opened
};

}  // namespace

extern "C" rotator::Device* talvoren_rotator_device() {
    return std::make_unique<HamlibDevice>().release();
}
