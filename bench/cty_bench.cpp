// Cost of the country file behind a failed callsign search: reading the shipped cty.dat
// (once, and again whenever the file changes), and resolving one call to a record of a
// full 700-record table, which every not-found callsign search pays; and the same with the
// largest file still read (just under 4 MB), once read and searched again and again. The
// lookup row prints its ratio to a plain Python dict resolver (bench/cty_dict.py) run
// beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/cty_file.h"
#include "db/prefix_record.h"
#include "ui/country_file.h"
#include "ui/state.h"

namespace {

std::string shipped_cty() {
    std::ifstream in(std::string(TALVOREN_SOURCE_DIR) + "/data/sources/cty.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ParseCty(benchmark::State& state) {
    const std::string text = shipped_cty();
    for (auto _ : state) {
        CtyError error{};
        auto table = parse_cty(text, &error);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCty)->Unit(benchmark::kMillisecond);

void BM_ResolveCallToRecord(benchmark::State& state) {
    CtyError error{};
    const CtyTable table = parse_cty(shipped_cty(), &error).value();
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

// The same calls for both sides of the lookup row: plain calls of many entities, call-area
// and region records, alias prefixes and a WAE-only entity.
constexpr std::array kLookupCalls = {"JA1ABC", "UA0ABC", "K4ABC",  "DL1ABC", "VE2ABC", "KH7XYZ",
                                     "7J1ABC", "IT9ABC", "G4ABC",  "VK2ABC", "ZS6ABC", "PY2ABC",
                                     "LU1ABC", "OH2ABC", "SM5ABC", "9M8AB"};

// A plain Python dict resolver over the same files (bench/cty_dict.py), in microseconds
// per call; 0 when python3 cannot run it.
double python_dict_us() {
    std::string command = "python3 " + std::string(TALVOREN_SOURCE_DIR) + "/bench/cty_dict.py " +
                          TALVOREN_SOURCE_DIR + "/data/sources/cty.dat " + TALVOREN_SOURCE_DIR +
                          "/data/location.dat";
    for (const char* call : kLookupCalls) {
        command += std::string(" ") + call;
    }
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0.0;
    }
    double us = 0.0;
    if (std::fscanf(pipe, "%lf", &us) != 1) {
        us = 0.0;
    }
    ::pclose(pipe);
    return us;
}

// A callsign to its prefix record among the shipped location.dat, as talvoren-qrb and the
// search resolve it (goal: no slower than the dict resolver, ratio at most 1); and the same
// examining every record, as it was resolved before the index.
template <auto lookup>
void BM_CallToPrefixRecord(benchmark::State& state) {
    CtyError error{};
    const CtyTable table = parse_cty(shipped_cty(), &error).value();
    std::ifstream in(std::string(TALVOREN_SOURCE_DIR) + "/data/location.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<locations> records(bytes.size() / sizeof(locations));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(locations));
    const int count = static_cast<int>(records.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const char* typed : kLookupCalls) {
            const auto call = cty_find_call(table, typed);
            benchmark::DoNotOptimize(lookup(table, *call, records.data(), count));
        }
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    const double us = spent.count() / static_cast<double>(std::max<std::int64_t>(
                                          1, state.iterations() * std::ssize(kLookupCalls)));
    const double anchor_us = python_dict_us();
    state.counters["us_per_call"] = us;
    state.counters["python_dict_us"] = anchor_us;
    state.counters["ratio"] = anchor_us > 0.0 ? us / anchor_us : 0.0;
    state.counters["goal_ratio"] = 1.0;
}
BENCHMARK(BM_CallToPrefixRecord<prefix_record>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallToPrefixRecord<prefix_record_by_scan>)->Unit(benchmark::kMicrosecond);

// A folder of its own holding the shipped file grown with exact calls to just under the
// limit, the current directory while it lives.
class LargestCountryFile {
  public:
    LargestCountryFile()
        : folder_(std::filesystem::temp_directory_path() / "talvoren-cty-bench"),
          previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        std::string text = shipped_cty();
        text += "Testland: 05: 08: NA: 37.60: 91.87: 5.0: ZZ0:\n";
        char line[32];
        for (int k = 0; text.size() + 2 * sizeof line < kMaxCtyFileBytes; ++k) {
            std::snprintf(line, sizeof line, "    =ZZ0X%06d,\n", k);
            text += line;
        }
        text += "    ZZ0;\n";
        std::ofstream("cty.dat", std::ios::binary) << text;
    }
    ~LargestCountryFile() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    LargestCountryFile(const LargestCountryFile&) = delete;
    LargestCountryFile& operator=(const LargestCountryFile&) = delete;

  private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

// What the first search after a change pays.
void BM_ReadLargestCountryFile(benchmark::State& state) {
    const LargestCountryFile file;
    for (auto _ : state) {
        std::optional<CtyTable> table;
        CtyError error{};
        benchmark::DoNotOptimize(read_cty_file("cty.dat", table, &error));
    }
}
BENCHMARK(BM_ReadLargestCountryFile)->Unit(benchmark::kMillisecond);

// What every later search pays: a look at the file, and the call resolved.
void BM_SearchAgainWithLargestCountryFile(benchmark::State& state) {
    const LargestCountryFile file;
    records = 700;
    for (int k = 0; k < records; ++k) {
        destination[static_cast<std::size_t>(k)] = locations{};
        std::snprintf(destination[static_cast<std::size_t>(k)].callsign.data(), 7, "K%d%c", k % 10,
                      'A' + k % 26);
    }
    input.fill('\0');
    std::strcpy(input.data(), "7J1ABC/P");
    country_file_record();
    for (auto _ : state) {
        benchmark::DoNotOptimize(country_file_record());
    }
    records = 0;
}
BENCHMARK(BM_SearchAgainWithLargestCountryFile)->Unit(benchmark::kMicrosecond);

}  // namespace
