// Record assembly, what the drawing of a record holds, and the oscillograph window's
// geometry (sliders, pretrigger markers, cursor readouts).

#include "display/osci_geometry.h"
#include "display/osci_record.h"
#include "display/record_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Words = std::array<uint16_t, RECORD_SAMPLES>;

// Four-phase blocks A, B, C, D (in reading order) whose interleaving D A C B numbers the
// samples 0..1023.
Words numbered_phases() {
    // Each block is 256 words at offset 256 × its reading position; D supplies samples 4i, A 4i+1,
    // C 4i+2 and B 4i+3, so after interleaving every word equals its own index, e.g. i = 5 puts 20
    // in D, 21 in A, 22 in C, 23 in B.
    Words raw{};
    for (int i = 0; i < RECORD_BLOCK_WORDS; ++i) {
        raw[3 * 256 + i] = uint16_t(4 * i);     // D
        raw[0 * 256 + i] = uint16_t(4 * i + 1); // A
        raw[2 * 256 + i] = uint16_t(4 * i + 2); // C
        raw[1 * 256 + i] = uint16_t(4 * i + 3); // B
    }
    return raw;
}

TEST(InterleaveData, PhaseOrderRotationAndShift) {
    const Words four = numbered_phases();
    // Two blocks: E (read first) holds the odd, F the even delivered samples; one block G.
    Words two{}, one{};
    for (int i = 0; i < 256; ++i) {
        two[i] = uint16_t(2 * i + 1 + 0x8000);   // E, with an end event
        two[256 + i] = uint16_t(2 * i + 0x4000); // F, with a begin event
        one[i] = uint16_t(i + 0xC000);           // G, with both events
    }
    // The output starts one delivered sample after start and wraps around the delivered samples.
    // The sample at start itself is dropped, and the last k entries repeat the sample before it.
    // start counts output entries, so with two blocks start 512 is delivered sample 256 and output
    // begins at 257. With four blocks and start 1000, entry 23 is 1000 + 1 + 23 − 1024 = 0, and
    // entries 1022 and 1023 both hold 999.
    const struct {
        int blocks;
        const Words& raw;
        int start;
        std::vector<std::pair<int, int>> expected; // dest index, word
    } cases[] = {
        // k = 1: everything moves left by one; the last entry repeats the final sample.
        {4, four, 0, {{0, 1}, {1, 2}, {1022, 1023}, {1023, 1023}}},
        {4, four, 1000, {{0, 1001}, {22, 1023}, {23, 0}, {1021, 998}, {1022, 999}, {1023, 999}}},
        {4, four, 1023, {{0, 0}, {1022, 1022}, {1023, 1022}}},
        // k = 2: F F E E per round, each delivered sample's events on its first copy.
        {2,
         two,
         0,
         {{0, 1 + 0x8000}, {1, 1}, {2, 2 + 0x4000}, {3, 2}, {1021, 511}, {1022, 511}, {1023, 511}}},
        {2,
         two,
         512,
         {{0, 257 + 0x8000}, {508, 511 + 0x8000}, {509, 511}, {510, 0x4000}, {512, 1 + 0x8000}, {1023, 255}}},
        // k = 4: G G G G, the events on the first copy only.
        {1,
         one,
         0,
         {{0, 1 + 0xC000}, {1, 1}, {3, 1}, {4, 2 + 0xC000}, {1019, 255}, {1020, 255}, {1023, 255}}},
        {1, one, 4, {{0, 2 + 0xC000}, {1016, 0 + 0xC000}, {1019, 0}, {1020, 0}, {1023, 0}}},
    };
    for (const auto& c : cases) {
        Words dest{};
        // interleave_data returns how many entries it wrote: the whole record here, 0 for rejected
        // input.
        ASSERT_EQ(interleave_data(c.blocks, c.raw.data(), dest.data(), RECORD_SAMPLES, c.start),
                  RECORD_SAMPLES)
            << c.blocks << " blocks, start " << c.start;
        for (auto [index, word] : c.expected)
            EXPECT_EQ(dest[index], word) << c.blocks << " blocks, start " << c.start << ", entry " << index;
    }
}

TEST(InterleaveData, EachDeliveredEventAppearsOnce) {
    for (int blocks : {1, 2, 4}) {
        Words raw{};
        std::fill(raw.begin(), raw.begin() + 256 * blocks, uint16_t(0x8000 | 100));
        Words dest{};
        ASSERT_EQ(interleave_data(blocks, raw.data(), dest.data(), RECORD_SAMPLES, 0), RECORD_SAMPLES);
        const int k = 4 / blocks;
        // Away from the repeated tail every delivered sample has its event exactly once.
        for (int first = 0; first + k <= RECORD_SAMPLES - k; first += k) {
            int events = 0;
            for (int j = first; j < first + k; ++j) events += (dest[j] & SAMPLE_END) ? 1 : 0;
            EXPECT_EQ(events, 1) << blocks << " blocks, entries from " << first;
        }
    }
}

TEST(InterleaveData, BadInputKeepsThePreviousRecord) {
    const Words raw = numbered_phases();
    // Block counts 3 and 0, starts below 0 or at 1024 and beyond, and counts of 512 or 1000 are
    // each rejected even where the other fields are valid.
    const struct {
        int blocks, count, start;
    } cases[] = {
        {3, 1024, 0},     {0, 1024, 0}, {4, 1024, -1}, {4, 1024, 1024},
        {4, 1024, 40000}, {4, 512, 0},  {2, 1000, 0},
    };
    for (const auto& c : cases) {
        Words dest;
        // The fill reveals any write: a rejected call must return 0 and leave dest exactly as it
        // was.
        dest.fill(0xABCD);
        EXPECT_EQ(interleave_data(c.blocks, raw.data(), dest.data(), c.count, c.start), 0) << c.blocks;
        EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint16_t w) { return w == 0xABCD; }))
            << c.blocks << " blocks, count " << c.count << ", start " << c.start;
    }
    Words dest{};
    EXPECT_EQ(interleave_data(4, nullptr, dest.data(), 1024, 0), 0);
}

TEST(InterleaveData, BlockCountFollowsTheHorizontalSpan) {
    // 512 gives two blocks, 256 and 128 give four, and 1024, 0 and 333 all give one.
    const std::pair<int, int> cases[] = {{1024, 1}, {512, 2}, {256, 4}, {128, 4}, {0, 1}, {333, 1}};
    for (auto [span, blocks] : cases) EXPECT_EQ(video_block_count(span), blocks) << span;
}

// ---- drawing a record ----------------------------------------------------------------
Words record_with_events(int ends, int begins) {
    // The analog part steps by 4 (sample 1023 holds 4092); end flags mark the first samples and
    // begin flags the last, so they meet only when ends + begins exceeds 1024.
    Words w{};
    for (int i = 0; i < RECORD_SAMPLES; ++i) w[i] = uint16_t(i * 4 % 4096);
    for (int i = 0; i < ends; ++i) w[i] |= SAMPLE_END;
    for (int i = 0; i < begins; ++i) w[RECORD_SAMPLES - 1 - i] |= SAMPLE_BEGIN;
    return w;
}

TEST(RecordPlot, EventLinesLabelsAndTheContinuousText) {
    // Below 64 end events each event gets a line and labels stop at eight per kind (63 + 63 give
    // 126 lines); from 64 on nothing is drawn, from 256 on one Continuous evaluation text stands
    // at x 0, y 4095; end_events counts every end flag.
    const struct {
        int ends, begins;
        int lines, end_texts, begin_texts;
        bool continuous;
    } cases[] = {
        {0, 0, 0, 0, 0, false},   {3, 2, 5, 3, 2, false},     {10, 0, 10, 8, 0, false},
        {0, 20, 20, 0, 8, false}, {63, 63, 126, 8, 8, false}, {64, 5, 0, 0, 0, false},
        {255, 0, 0, 0, 0, false}, {256, 0, 0, 0, 0, true},    {1024, 1024, 0, 0, 0, true},
    };
    RecordPlot plot;
    for (const auto& c : cases) {
        const Words w = record_with_events(c.ends, c.begins);
        plan_record_plot(w.data(), RECORD_SAMPLES, plot);
        int lines = 0, ends = 0, begins = 0, continuous = 0;
        for (const RecordMark& m : plot.marks) {
            if (m.kind == RecordMark::Line)
                ++lines;
            else if (std::string(m.text) == "Eval. end")
                ++ends;
            else if (std::string(m.text) == "Eval. begin")
                ++begins;
            else if (std::string(m.text) == "Continuous evaluation" && m.x == 0 && m.y == 4095)
                ++continuous;
        }
        EXPECT_EQ(plot.end_events, c.ends);
        EXPECT_EQ(lines, c.lines) << c.ends << " ends, " << c.begins << " begins";
        EXPECT_EQ(ends, c.end_texts) << c.ends << " ends";
        EXPECT_EQ(begins, c.begin_texts) << c.begins << " begins";
        EXPECT_EQ(continuous, c.continuous ? 1 : 0) << c.ends << " ends";
    }
}

TEST(RecordPlot, LabelsStepFromTheEdgesAndLinesStandAtTheirSample) {
    Words w{};
    w[10] = SAMPLE_END;
    w[20] = SAMPLE_END | SAMPLE_BEGIN; // end first, then begin
    w[30] = SAMPLE_BEGIN;
    RecordPlot plot;
    plan_record_plot(w.data(), RECORD_SAMPLES, plot);
    // End labels start at 4095 and step down 512 per label (3583 next), begin labels start at 0
    // and step up 512; only Text marks have their y checked.
    const std::vector<std::tuple<RecordMark::Kind, double, double>> expected = {
        {RecordMark::Line, 10, 0},    {RecordMark::Text, 10, 4095}, {RecordMark::Line, 20, 0},
        {RecordMark::Text, 20, 3583}, {RecordMark::Line, 20, 0},    {RecordMark::Text, 20, 0},
        {RecordMark::Line, 30, 0},    {RecordMark::Text, 30, 512},
    };
    ASSERT_EQ(plot.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plot.marks[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(plot.marks[i].x, std::get<1>(expected[i])) << i;
        if (plot.marks[i].kind == RecordMark::Text) {
            EXPECT_EQ(plot.marks[i].y, std::get<2>(expected[i])) << i;
        }
    }
}

TEST(RecordPlot, AnalogValueAndInputLevels) {
    Words w{};
    w[0] = 0x0FFF;
    w[1] = SAMPLE_IN0 | 7;
    w[2] = SAMPLE_IN1 | SAMPLE_END | 4000;
    RecordPlot plot;
    plan_record_plot(w.data(), RECORD_SAMPLES, plot);
    // Each row is analog, in0, in1: the analog trace keeps only the value (4000 stays 4000 with
    // IN1 and END set), IN0 lies at 2866 when set and 409 when clear, IN1 at 3686 and 1229.
    const double expected[3][3] = {{4095, 409, 1229}, {7, 2866, 1229}, {4000, 409, 3686}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plot.analog[i], expected[i][0]) << i;
        EXPECT_EQ(plot.in0[i], expected[i][1]) << i;
        EXPECT_EQ(plot.in1[i], expected[i][2]) << i;
    }
}

TEST(RecordPlot, HandleListOverflowsToAllItems) {
    PlotHandleList list{};
    // list[0] counts the handles, which follow from index 1, so the last is list[63] = 163; the
    // next add fails and leaves one entry, -1.
    for (int h = 1; h <= HANDLE_LIST_CAPACITY; ++h) ASSERT_TRUE(handle_list_add(list, 100 + h));
    EXPECT_EQ(list[0], 63);
    EXPECT_EQ(list[63], 163);
    EXPECT_FALSE(handle_list_add(list, 999));
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], -1);
}

// ---- geometry --------------------------------------------------------------------------
TEST(OsciGeometry, SliderWindowKeepsItsWidthAndClampsAtTheEnd) {
    // The width is span / full × 100 percent and front is kept unless the window would pass 100,
    // when it is pulled back to end there: 512 of 1024 from 80 gives 50..100, and 32 of 4096 from
    // 99.5 gives width 0.78125, so 99.21875..100.
    const struct {
        double front, span, full, want_front, want_back;
    } cases[] = {
        {0, 1024, 1024, 0, 100},  {30, 1024, 1024, 0, 100},        {0, 512, 1024, 0, 50},
        {20, 512, 1024, 20, 70},  {80, 512, 1024, 50, 100},        {100, 128, 1024, 87.5, 100},
        {10, 1024, 4096, 10, 35}, {99.5, 32, 4096, 99.21875, 100},
    };
    for (const auto& c : cases) {
        const ZoomWindow w = zoom_window(c.front, c.span, c.full);
        EXPECT_DOUBLE_EQ(w.front, c.want_front) << c.front << " " << c.span;
        EXPECT_DOUBLE_EQ(w.back, c.want_back) << c.front << " " << c.span;
    }
}

TEST(OsciGeometry, PretriggerMarkers) {
    // The marker stands at 1023 − pretrigger (100 gives 923) and is shown only inside xmin..xmax;
    // otherwise it is hidden at the middle of the range, as 600 against 0..255 gives 423, hidden
    // at 127.5.
    const struct {
        int pretrigger;
        double xmin, xmax, x;
        bool shown;
    } cases[] = {
        {0, 0, 1023, 1023, true},      {512, 0, 1023, 511, true}, {600, 0, 255, 127.5, false},
        {0, 0, 1022, 511, false},      {1023, 0, 1023, 0, true},  {100, 900, 1023, 923, true},
        {2000, 0, 1023, 511.5, false},
    };
    for (const auto& c : cases) {
        const MarkerPlace m = pretrigger_marker(c.pretrigger, c.xmin, c.xmax);
        EXPECT_DOUBLE_EQ(m.x, c.x) << c.pretrigger;
        EXPECT_EQ(m.shown, c.shown) << c.pretrigger;
    }
    // pretrigger_at returns 1023 minus the truncated x: 1000.7 gives 1023 − 1000 = 23.
    EXPECT_EQ(pretrigger_at(1000.7), 23);
    EXPECT_EQ(pretrigger_at(0.0), 1023);
    EXPECT_EQ(pretrigger_at(-0.5), 1023); // truncation toward zero
}

TEST(OsciGeometry, CursorReadoutsInSamplesAndMilliseconds) {
    // Mode 0 reports the cursors unchanged; mode 1 multiplies the x values and dx by gain (100 ×
    // 0.25 = 25, dx 200 × 0.25 = 50) and leaves y and dy alone.
    const struct {
        int mode;
        double gain;
        CursorReadouts want;
    } cases[] = {
        {0, 0.25, {100, 500, 300, 1500, 200, 1000}},
        {1, 0.25, {25, 500, 75, 1500, 50, 1000}},
        {1, 1.0, {100, 500, 300, 1500, 200, 1000}},
    };
    for (const auto& c : cases) {
        const CursorReadouts r = cursor_readouts(100, 500, 300, 1500, c.mode, c.gain);
        EXPECT_DOUBLE_EQ(r.x1, c.want.x1);
        EXPECT_DOUBLE_EQ(r.y1, c.want.y1);
        EXPECT_DOUBLE_EQ(r.x2, c.want.x2);
        EXPECT_DOUBLE_EQ(r.y2, c.want.y2);
        EXPECT_DOUBLE_EQ(r.dx, c.want.dx) << c.mode;
        EXPECT_DOUBLE_EQ(r.dy, c.want.dy);
    }
}

} // namespace

#include "display/record_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(RecordFile, ColumnsForTheShownChannelsWithAndWithoutTime) {
    std::array<uint16_t, RECORD_SAMPLES> a{}, b{};
    a[0] = 4095 | SAMPLE_IN0 | SAMPLE_END;
    a[1] = 12 | SAMPLE_IN1 | SAMPLE_BEGIN;
    b[0] = 7;
    b[1] = 300 | SAMPLE_IN0 | SAMPLE_IN1;
    // Each shown channel adds five columns (value without flag bits, IN0, IN1, EVAL BEGIN, EVAL
    // END) and a null channel is left out; a nonzero ms adds a TIME column of sample × ms with six
    // decimals.
    const struct {
        const uint16_t *a, *b;
        double ms;
        const char* header;
        const char* line0;
        const char* line1;
    } cases[] = {
        {a.data(), b.data(), 0.0,
         "SAMPLE;A;A IN0;A IN1;A EVAL BEGIN;A EVAL END;B;B IN0;B IN1;B EVAL BEGIN;B EVAL END",
         "0;4095;1;0;0;1;7;0;0;0;0", "1;12;0;1;1;0;300;1;1;0;0"},
        {nullptr, b.data(), 0.25, "SAMPLE;TIME [ms];B;B IN0;B IN1;B EVAL BEGIN;B EVAL END",
         "0;0.000000;7;0;0;0;0", "1;0.250000;300;1;1;0;0"},
        {a.data(), nullptr, 0.0, "SAMPLE;A;A IN0;A IN1;A EVAL BEGIN;A EVAL END", "0;4095;1;0;0;1",
         "1;12;0;1;1;0"},
    };
    for (const auto& c : cases) {
        std::istringstream in(records_text(c.a, c.b, c.ms));
        std::string header, l0, l1, line;
        std::getline(in, header);
        std::getline(in, l0);
        std::getline(in, l1);
        // The header and the two lines already read count as three; in all the text holds a header
        // plus one line per sample.
        int lines = 3;
        while (std::getline(in, line)) ++lines;
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(l0, c.line0);
        EXPECT_EQ(l1, c.line1);
        EXPECT_EQ(lines, 1 + RECORD_SAMPLES);
    }
}

TEST(RecordFile, ReplacesTheFileWholeAndReportsAWriteThatFails) {
    const auto dir = std::filesystem::temp_directory_path() / "rivev_record_file_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "records.csv").string();
    ASSERT_EQ(write_text_file(path, "old\n"), 0);
    // A write into a missing directory returns -1 and leaves the earlier file untouched; a
    // successful write replaces the content rather than appending.
    EXPECT_EQ(write_text_file((dir / "missing" / "x.csv").string(), "new\n"), -1);
    std::ifstream f(path);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(text, "old\n");
    ASSERT_EQ(write_text_file(path, "new\n"), 0);
    std::ifstream g(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(g)), {}), "new\n");
    std::filesystem::remove_all(dir);
}

} // namespace
