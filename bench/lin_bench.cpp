// Linearisation: how long generating one table takes (reading a 1024-line file, the
// least-squares cubic and 1024 root searches), for a straight and a curved sensor. Prints
// the median, the fastest and the slowest of the runs; asserts nothing.
#include "linearisation/lin_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, fastest, slowest;
};

// Times each call of work in milliseconds on the steady clock and sorts them; for an even count
// the median is the upper of the two middle runs, e.g. 200 runs give element 100.
template <class F> Figures measure(int runs, F&& work) {
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    // An argument that parses to zero, a negative or nothing becomes 1 run; without an argument
    // there are 200.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    struct Sensor {
        const char* name;
        double (*output)(double);
    };
    // Both map a position p in [0, 1) to a reading: the straight one falls from 1024 down to 1,
    // the curved one from 2500 downward with a sine bend.
    const Sensor sensors[] = {
        {"straight", [](double p) { return 1024.0 * (1 - p); }},
        {"curved", [](double p) { return 2500 - 1800 * p - 300 * std::sin(3 * p); }},
    };
    char dir_pattern[] = "/tmp/rivev_lin_bench_XXXXXX";
    const std::string dir = mkdtemp(dir_pattern);
    std::printf("Generating one linearisation table (%d runs each): median [fastest .. slowest] ms\n", runs);
    for (const Sensor& s : sensors) {
        std::vector<int32_t> values(LIN_ENTRIES);
        const std::string path = dir + "/" + s.name + ".txt";
        {
            std::ofstream out(path);
            for (int i = 0; i < LIN_ENTRIES; ++i) {
                // Values are rounded to the nearest integer, so the file and the array hold the
                // same numbers; curved at p = 0 gives 2500.
                values[i] = static_cast<int32_t>(std::lround(s.output(i / 1024.0)));
                out << values[i] << "\n";
            }
        }
        int16_t table[LIN_ENTRIES];
        const Figures from_file = measure(runs, [&] {
            // A result other than 1 aborts, so a failed table is never counted as a fast run.
            if (get_linear_data(path.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table, LIN_ENTRIES) != 1)
                std::abort();
        });
        // The same table from the array alone, without the file reading, so the two medians differ
        // by the reading cost.
        const Figures maths = measure(runs, [&] {
            if (linear_table_from_values(values.data(), LIN_ENTRIES, LIN_FULL_SCALE, table, LIN_ENTRIES) != 1)
                std::abort();
        });
        std::printf("  %-8s  from the file %.3f [%.3f .. %.3f]   fit and roots alone %.3f [%.3f .. %.3f]\n",
                    s.name, from_file.median, from_file.fastest, from_file.slowest, maths.median,
                    maths.fastest, maths.slowest);
        // Each file is removed after its sensor, so rmdir finds the directory empty.
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
    return 0;
}
