// A DX cluster node's bytes as the client reads them: through the telnet filter in the
// chunks the first byte chooses, each line then read as a spot, a prompt and a refusal, and
// the whole input as a HOST:PORT setting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "cluster/client.h"
#include "cluster/login.h"
#include "cluster/spot.h"
#include "cluster/telnet.h"
#include "text_input.h"

namespace {

bool shaped_time(const std::array<char, 6>& time) {
    return terminated(time) && std::strlen(time.data()) == 5 && time[4] == 'Z';
}

bool printable_call(const std::array<char, cluster::kCallBytes>& call) {
    const std::string_view text = call.data();
    return terminated(call) && !text.empty() &&
           std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void check_line(std::string_view line, bool cut) {
    check(line.size() <= cluster::kLineBytes && (!cut || line.size() == cluster::kLineBytes));
    cluster::is_login_prompt(line);
    cluster::is_login_refusal(line);
    cluster::is_password_prompt(line);
    const auto spot = cluster::parse_spot(line);
    if (!spot) {
        return;
    }
    const std::string_view comment = spot->comment.data();
    check(printable_call(spot->spotter) && printable_call(spot->dx_call) &&
          std::isfinite(spot->frequency_khz) && spot->frequency_khz > 0 &&
          shaped_time(spot->time) && terminated(spot->comment) && terminated(spot->dx_grid) &&
          terminated(spot->spotter_grid) &&
          std::none_of(comment.begin(), comment.end(),
                       [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7f; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = input_text(data, size);
    if (const auto address = cluster::parse_host_port(text)) {
        check(!address->host.empty() && !address->port.empty());
    }
    const std::size_t chunk = size > 0 ? data[0] % 64 + 1 : 1;
    cluster::TelnetFilter filter;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        cluster::feed_telnet(filter, text.substr(at, chunk), check_line);
        check(cluster::pending_text(filter).size() <= cluster::kLineBytes);
    }
    check_line(cluster::pending_text(filter), false);
    return 0;
}
