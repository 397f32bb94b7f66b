#include "cluster/telnet.h"

namespace cluster {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;  // WILL, WONT, DO and DONT (251 to 254) take an option

void add(TelnetFilter& filter, unsigned char byte) {
    if (filter.size == filter.line.size()) {
        filter.cut = true;
        return;
    }
    filter.line[filter.size++] = static_cast<char>(byte);
}

void end_line(TelnetFilter& filter, const LineSink& on_line) {
    on_line(pending_text(filter), filter.cut);
    filter.size = 0;
    filter.cut = false;
}

void take_text(TelnetFilter& filter, unsigned char byte, const LineSink& on_line) {
    const bool after_cr = filter.after_cr;
    filter.after_cr = false;
    if (byte == kIac) {
        filter.state = TelnetState::command;
    } else if (byte == '\r') {
        filter.after_cr = true;
        end_line(filter, on_line);
    } else if (byte == '\n' || byte == '\0') {
        if (!after_cr && byte == '\n') {
            end_line(filter, on_line);
        }
    } else {
        add(filter, byte);
    }
}

}  // namespace

void feed_telnet(TelnetFilter& filter, std::string_view bytes, const LineSink& on_line) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (filter.state) {
            case TelnetState::text:
                take_text(filter, byte, on_line);
                break;
            case TelnetState::command:
                // IAC IAC is the data byte; other commands (GA, NOP, ...) stand alone.
                filter.state = byte >= kWill && byte < kIac ? TelnetState::option
                               : byte == kSb                ? TelnetState::subnegotiation
                                                            : TelnetState::text;
                filter.subnegotiation_bytes = 0;
                if (byte == kIac) {
                    add(filter, byte);
                }
                break;
            case TelnetState::option:
                filter.state = TelnetState::text;
                break;
            case TelnetState::subnegotiation:
            case TelnetState::subnegotiation_command:
                if (filter.state == TelnetState::subnegotiation_command && byte == kSe) {
                    filter.state = TelnetState::text;
                } else if (++filter.subnegotiation_bytes > kSubnegotiationBytes) {
                    filter.state = TelnetState::text;
                    take_text(filter, byte, on_line);
                } else {
                    filter.state = byte == kIac && filter.state == TelnetState::subnegotiation
                                       ? TelnetState::subnegotiation_command
                                       : TelnetState::subnegotiation;
                }
                break;
        }
    }
}

}  // namespace cluster
