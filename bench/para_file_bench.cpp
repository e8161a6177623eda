// Saving and loading a parameter file: the whole set into an INI document and onto the
// disk (temporary file, flush, rename), and back. Prints the times; asserts nothing.
//
//   build/bench/para_file_bench [--rounds N]

#include "parameters/para_file.h"
#include "parameters/para_record.h"
#include "toolbox/ini_document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Fills each field with a value from its position k: a Condition field gets each word set to
// 0x0155 times (k + w), cut to 16 bits, other kinds get k*37 - 500 (the first field -463), and
// None fields stay zero while k still counts them.
ParaRecord sample_set() {
    ParaRecord r{};
    int k = 1;
    for (const auto& f : para_fields) {
        if (f.kind == ItemKind::Condition) {
            for (int w = 0; w < f.width / 2; ++w)
                para_set_word(r, f.offset + 2 * w, static_cast<uint16_t>(0x0155 * (k + w)));
        } else if (f.kind != ItemKind::None) {
            para_set(r, f, k * 37 - 500);
        }
        ++k;
    }
    return r;
}

struct Stats {
    std::vector<double> ms;
    void print(const char* what) {
        // Sorts ms in place; the median is the upper middle value for an even count, and max is
        // the last.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("%-44s median %7.3f ms   mean %7.3f ms   max %7.3f ms\n", what, ms[ms.size() / 2],
                    sum / static_cast<double>(ms.size()), ms.back());
    }
};

} // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    // Only --rounds followed by a value is read and other arguments are ignored; a value that is
    // no number gives 1 round.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

    char tmpl[] = "/tmp/para_file_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string path = std::string(tmpl) + "/Bench Set.ini";
    const ParaRecord set = sample_set();
    // Zero lower limits and upper limits equal to the set itself are written beside the values.
    const ParaRecord lower{}, upper = set;

    Stats save, load, build, parse;
    std::size_t bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        double t0 = now_ms();
        IniDocument out;
        para_to_ini(out, set, &upper, &lower);
        const double t1 = now_ms();
        // The write is timed with the building as save, while build covers only the part before
        // write_file.
        if (out.write_file(path) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        const double t2 = now_ms();
        build.ms.push_back(t1 - t0);
        save.ms.push_back(t2 - t0);

        t0 = now_ms();
        IniDocument in;
        ParaRecord back{};
        // A failure in reading or in taking the values ends the benchmark with 1 at once.
        if (in.read_file(path) != 0 || para_from_ini(in, back) != 0) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const double t3 = now_ms();
        load.ms.push_back(t3 - t0);
        // The size is taken once, after the first round's file exists.
        if (i == 0) bytes = std::filesystem::file_size(path);

        t0 = now_ms();
        IniDocument again;
        // The text just built is parsed again in memory, so this time has no disk access.
        again.parse(out.to_text());
        ParaRecord back2{};
        para_from_ini(again, back2);
        parse.ms.push_back(now_ms() - t0);
    }
    // Removes the temporary directory together with the file in it.
    std::filesystem::remove_all(tmpl);

    std::printf("parameter file with limits: %zu bytes, %d rounds\n", bytes, rounds);
    save.print("save (sections + write, fsync, rename)");
    build.print("  of which building the sections");
    load.print("load (read + take into the record)");
    parse.print("load from memory (parse + take)");
    return 0;
}
