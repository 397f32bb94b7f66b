#include "platform/terminal/picture_decoding.h"

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform::terminal {

std::string inflate_all(std::string_view packed) {
    std::string out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return out;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::array<char, 65536> buffer{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = buffer.size();
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string{};
}

std::string base64_decode(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        if (c == '+')
            v = 62;
        if (c == '/')
            v = 63;
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

namespace {

std::uint32_t be32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                      static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                      static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                      static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::optional<RgbImage> read_rgb_png(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), {});
    if (data.size() < 33 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return std::nullopt;
    }
    RgbImage image;
    std::string packed;
    for (std::size_t at = 8; at + 12 <= data.size();) {
        const std::uint32_t length = be32(data, at);
        const std::string_view type(data.data() + at + 4, 4);
        if (at + 12 + length > data.size()) {
            return std::nullopt;
        }
        if (type == "IHDR") {
            image.width = static_cast<int>(be32(data, at + 8));
            image.height = static_cast<int>(be32(data, at + 12));
            if (data[at + 16] != 8 || data[at + 17] != 2 || data[at + 20] != 0) {
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            packed.append(data, at + 8, length);
        }
        at += 12 + length;
    }
    const std::string raw = inflate_all(packed);
    const auto stride = static_cast<std::size_t>(image.width) * 3;
    if (raw.size() != (stride + 1) * static_cast<std::size_t>(image.height)) {
        return std::nullopt;
    }
    image.rgb.assign(stride * static_cast<std::size_t>(image.height), '\0');
    const auto px = [&](std::size_t row, std::size_t i) -> int {
        return static_cast<unsigned char>(image.rgb[row * stride + i]);
    };
    for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
        const auto filter = static_cast<unsigned char>(raw[row * (stride + 1)]);
        for (std::size_t i = 0; i < stride; ++i) {
            const int x = static_cast<unsigned char>(raw[row * (stride + 1) + 1 + i]);
            const int a = i >= 3 ? px(row, i - 3) : 0;
            const int b = row > 0 ? px(row - 1, i) : 0;
            const int c = i >= 3 && row > 0 ? px(row - 1, i - 3) : 0;
            int predicted = 0;
            if (filter == 1)
                predicted = a;
            if (filter == 2)
                predicted = b;
            if (filter == 3)
                predicted = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            image.rgb[row * stride + i] = static_cast<char>((x + predicted) & 0xFF);
        }
    }
    return image;
}

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path dir(std::string(rest.substr(0, colon)));
        if (::access((dir / program).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

std::optional<RgbImage> decode_sixel(const std::string& sixel, const std::filesystem::path& dir) {
    const auto in = dir / "picture.six";
    const auto out = dir / "picture.png";
    std::ofstream(in, std::ios::binary) << sixel;
    const std::string command = "sixel2png -i '" + in.string() + "' -o '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    return read_rgb_png(out.string());
}

}  // namespace platform::terminal
