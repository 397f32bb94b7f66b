// follow_probe WORD SETTLE_MS SILENCE_MS SECONDS: the follower as a program's loop runs it,
// waiting on its socket beside standard input as the program waits on keys, for tests
// against a real WSJT-X. Prints "listening ADDRESS:PORT", then each event as "ID<TAB>EVENT"
// (with "<TAB>followed" for the station followed) as it happens, and at the end of standard
// input or after SECONDS "datagrams N bad M". Exits 1 with the reason when it cannot listen.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "follow/follower.h"
#include "follow/source.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: follow_probe WORD SETTLE_MS SILENCE_MS SECONDS\n");
        return 2;
    }
    std::string error;
    const auto source = follow::parse_wsjtx_source(argv[1], &error);
    if (!source) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    follow::Timing timing;
    timing.settle = std::chrono::milliseconds(std::atoi(argv[2]));
    timing.silence = std::chrono::milliseconds(std::atoi(argv[3]));
    auto follower = follow::Follower::open(*source, timing, &error);
    if (!follower) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("listening %s\n", follow::source_text(*source).c_str());
    std::fflush(stdout);
    const auto end = follow::Clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    std::vector<follow::Event> events;
    for (auto now = follow::Clock::now(); now < end; now = follow::Clock::now()) {
        const auto wake = std::min(end, follower->next_due());
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        pollfd waiting[] = {{follower->fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        ::poll(waiting, 2, static_cast<int>(std::clamp<long long>(left, 0, 1000)));
        char input[64];
        if (waiting[1].revents != 0 && ::read(STDIN_FILENO, input, sizeof input) <= 0) {
            break;
        }
        events.clear();
        follower->poll(follow::Clock::now(), events);
        for (const follow::Event& e : events) {
            std::printf("%s\t%s%s\n", e.id.data(), follow::event_text(e).c_str(),
                        e.followed ? "\tfollowed" : "");
        }
        std::fflush(stdout);
    }
    std::printf("datagrams %llu bad %llu\n",
                static_cast<unsigned long long>(follower->counts().datagrams),
                static_cast<unsigned long long>(follower->counts().bad));
    return 0;
}
