#include "follow/datagram.h"

#include <algorithm>
#include <cstring>

namespace follow {

namespace {

constexpr std::uint32_t kNullLength = 0xffffffff;

// Reads fields one after another. A read at the very end finds the field missing, and so
// every later one; a read that finds part of a field only makes the datagram bad. Either
// way later reads read nothing.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Fault fault() const { return fault_; }

    // Whether the next `size` bytes are there; false at the end or past it.
    bool take(std::size_t size) {
        if (fault_ != Fault::none || ended_) {
            return false;
        }
        if (at_ == bytes_.size()) {
            ended_ = true;
            return false;
        }
        if (bytes_.size() - at_ < size) {
            fault_ = Fault::cut_field;
            return false;
        }
        return true;
    }

    template <class Number>
    bool number(Number* value) {
        if (!take(sizeof(Number))) {
            return false;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(Number); ++i) {
            v = v << 8 | bytes_[at_ + i];
        }
        at_ += sizeof(Number);
        *value = static_cast<Number>(v);
        return true;
    }

    bool skip(std::size_t size) {
        if (!take(size)) {
            return false;
        }
        at_ += size;
        return true;
    }

    template <std::size_t N>
    bool text(Text<N>* field) {
        std::string_view bytes;
        const TextState state = read_text(&bytes);
        if (state == TextState::missing) {
            return false;
        }
        field->state = state;
        if (state == TextState::value) {
            if (bytes.size() >= N || bytes.find('\0') != std::string_view::npos) {
                field->state = TextState::unfit;
            } else {
                std::copy(bytes.begin(), bytes.end(), field->text.begin());
            }
        }
        return true;
    }

    bool skip_text() {
        std::string_view ignored;
        return read_text(&ignored) != TextState::missing;
    }

    // A QDateTime: Julian day, milliseconds, time spec, and an offset for spec 2. Spec 3
    // carries a time zone of its own length, which nothing here can skip.
    bool date_time() {
        std::uint8_t spec = 0;
        if (!skip(8 + 4) || !number(&spec)) {
            return false;
        }
        if (spec == 2) {
            return skip(4);
        }
        if (spec > 2) {
            fault_ = Fault::time_spec;
            return false;
        }
        return true;
    }

  private:
    // `missing` also for a fault.
    TextState read_text(std::string_view* bytes) {
        std::uint32_t length = 0;
        if (!number(&length)) {
            return TextState::missing;
        }
        if (length == kNullLength) {
            return TextState::null;
        }
        if (length > bytes_.size() - at_) {
            fault_ = Fault::text_too_long;
            return TextState::missing;
        }
        *bytes = {reinterpret_cast<const char*>(bytes_.data() + at_), length};
        at_ += length;
        return TextState::value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ended_ = false;
    Fault fault_ = Fault::none;
};

void heartbeat(Reader& r, Datagram& d) {
    d.has_max_schema = r.number(&d.max_schema);
    r.text(&d.version);
    r.text(&d.revision);
}

// Id, dial frequency, mode, DX call, report, Tx mode, Tx enabled, transmitting, decoding,
// Rx DF, Tx DF, DE call, DE grid, DX grid; what follows is not read.
void status(Reader& r, Datagram& d) {
    d.has_frequency = r.number(&d.frequency_hz);
    r.text(&d.mode);
    r.text(&d.dx_call);
    r.skip_text();
    r.skip_text();
    for (int i = 0; i < 3; ++i) {
        r.skip(1);
    }
    r.skip(4);
    r.skip(4);
    r.text(&d.de_call);
    r.text(&d.de_grid);
    r.text(&d.dx_grid);
}

// Id, time off, DX call, DX grid, Tx frequency, mode, reports sent and received, Tx power,
// comments, name, time on, operator call, my call, my grid; what follows is not read.
void qso_logged(Reader& r, Datagram& d) {
    r.date_time();
    r.text(&d.dx_call);
    r.text(&d.dx_grid);
    d.has_frequency = r.number(&d.frequency_hz);
    r.text(&d.mode);
    for (int i = 0; i < 5; ++i) {
        r.skip_text();
    }
    r.date_time();
    r.skip_text();
    r.text(&d.de_call);
    r.text(&d.de_grid);
}

Datagram bad(Fault why, Fault* fault) {
    if (fault != nullptr) {
        *fault = why;
    }
    Datagram d{};
    d.kind = Kind::bad;
    return d;
}

}  // namespace

Datagram parse_datagram(std::span<const std::uint8_t> bytes, Fault* fault) {
    Datagram d{};
    Reader r(bytes);
    std::uint32_t magic = 0;
    // The header, the id's length included, must be whole.
    if (bytes.size() < 16) {
        return bad(Fault::short_header, fault);
    }
    r.number(&magic);
    if (magic != kMagic) {
        return bad(Fault::wrong_magic, fault);
    }
    r.number(&d.schema);
    r.number(&d.type);
    r.text(&d.id);
    switch (d.type) {
        case 0:
            d.kind = Kind::heartbeat;
            heartbeat(r, d);
            break;
        case 1:
            d.kind = Kind::status;
            status(r, d);
            break;
        case 5:
            d.kind = Kind::qso_logged;
            qso_logged(r, d);
            break;
        case 6:
            d.kind = Kind::close;
            break;
        default:
            d.kind = Kind::ignored;
            break;
    }
    if (r.fault() != Fault::none) {
        return bad(r.fault(), fault);
    }
    if (fault != nullptr) {
        *fault = Fault::none;
    }
    return d;
}

}  // namespace follow
