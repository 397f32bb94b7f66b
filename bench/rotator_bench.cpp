// ---- Rotator: the time from a key to the next frame, with the rotator in each state ----
// A map result hands the bearing to the rotator and waits for the next key; that must cost
// the same whether there is no rotator, a working one, or a peer that never answers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/screen.h"
#include "rotator/link.h"
#include "rotator/module_device.h"
#include "rotator/setting.h"
#include "support/rotator_peers.h"

namespace {

// Presents nothing and has a key ready at once, so the loop measures the program's side.
class InstantDisplay final : public platform::Display {
  public:
    void present(platform::ScreenMode, const platform::TextConsole&,
                 const platform::GraphicsSurface&) override {}
    platform::Key wait_key() override { return platform::Key::plain(' '); }
    void set_title(const std::string& title) override { benchmark::DoNotOptimize(title.data()); }
};

std::unique_ptr<rotator::Link> link_to(const std::string& address) {
    rotator::ParsedSetting parsed = rotator::parse_setting("-m 2 -r " + address);
    return std::make_unique<rotator::Link>(
        *parsed.device,
        [](std::string* error) {
            return rotator::load_module_device(TALVOREN_ROTATOR_MODULE, error);
        },
        [](const std::string& status) { platform::post_title_status("rotator", status); });
}

// One key of the map: the bearing to the rotator (when there is one), then the next key.
void key_loop(benchmark::State& state, rotator::Link* link) {
    platform::use_display(std::make_unique<InstantDisplay>());
    double bearing_deg = 0;
    for (auto _ : state) {
        if (link != nullptr) {
            link->point(bearing_deg);
        }
        benchmark::DoNotOptimize(platform::read_key());
        bearing_deg = bearing_deg >= 359 ? 0 : bearing_deg + 1;
    }
    if (link != nullptr) {
        link->stop(std::chrono::milliseconds(0));
    }
}

void BM_KeyToFrameWithoutRotator(benchmark::State& state) {
    key_loop(state, nullptr);
}
BENCHMARK(BM_KeyToFrameWithoutRotator);

void BM_KeyToFrameWithRotctld(benchmark::State& state) {
    testing_support::Rotctld rotctld(testing_support::free_port());
    auto link = link_to(rotctld.address());
    key_loop(state, link.get());
}
BENCHMARK(BM_KeyToFrameWithRotctld);

void BM_KeyToFrameWithRefusedPort(benchmark::State& state) {
    testing_support::RefusedPort refused;
    auto link = link_to(refused.address());
    key_loop(state, link.get());
}
BENCHMARK(BM_KeyToFrameWithRefusedPort);

void BM_KeyToFrameWithPeerThatNeverAnswers(benchmark::State& state) {
    testing_support::SilentListener silent;
    auto link = link_to(silent.address());
    key_loop(state, link.get());
}
BENCHMARK(BM_KeyToFrameWithPeerThatNeverAnswers);

}  // namespace
