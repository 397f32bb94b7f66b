// Cost of the country file behind a failed callsign search: reading the shipped cty.dat
// (once, and again whenever the file changes), and resolving one call to a record of a
// full 700-record table, which every not-found callsign search pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/prefix_record.h"

namespace {

std::string shipped_cty() {
    std::ifstream in(std::string(TALVOREN_SOURCE_DIR) + "/data/sources/cty.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ParseCty(benchmark::State& state) {
    const std::string text = shipped_cty();
    for (auto _ : state) {
        CtyError error{};
        auto table = parse_cty(text, error);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCty)->Unit(benchmark::kMillisecond);

void BM_ResolveCallToRecord(benchmark::State& state) {
    CtyError error{};
    const CtyTable table = parse_cty(shipped_cty(), error).value();
    // 700 prefix-shaped records, none of them Japan's, so every record is examined in full.
    std::vector<locations> records(700);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const char call[4] = {'K', static_cast<char>('0' + k % 10), static_cast<char>('A' + k % 26),
                              '\0'};
        records[k] = locations{};
        std::copy(call, call + 4, records[k].callsign.begin());
    }
    for (auto _ : state) {
        const auto call = cty_find_call(table, "7J1ABC/P");
        benchmark::DoNotOptimize(prefix_record(table, *call, records.data(), 700));
    }
}
BENCHMARK(BM_ResolveCallToRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
