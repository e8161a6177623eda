/*
 * Checks the record-file module end to end: the header block and mode line built from a
 * RecordHeaderInfo, the fixed column line, data lines formatted from a LiveFrame, creating and
 * appending files by path, the RecordAppender, and reading column names and values back.
 * sample_info and sample_frame feed the formatting tests, and their output is then written and
 * read by the file tests. RecordFileTest gives each test a private temporary directory and removes
 * it afterwards. Reading tests call record_read_columns first, which leaves the stream after the
 * column line, and seek back to that spot before each further record_read_column.
 */
#include "recorder/record_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The expected column line has 25 fields, each ended by ";": the "#" marker, index, timestamp and
// an empty field, then ten channel A columns, an empty separator field, and the same ten columns
// for channel B.
const std::string kColumns =
    "#;index;timestamp;;result A (float);counter A (short);raw A (short);max{raw A} (short);val A (short);"
    "min{val A} (short);max{val A} (short);filtered{val A} (short);derivated{val A} (short);smoothed{val A} "
    "(short);;result B (float);counter B (short);raw B (short);max{raw B} (short);val B (short);min{val B} "
    "(short);max{val B} (short);filtered{val B} (short);derivated{val B} (short);smoothed{val B} (short);\n";

// Every field is non-empty, so each header line appears; later tests change single fields of this
// value.
RecordHeaderInfo sample_info() {
    RecordHeaderInfo info;
    info.date = "12-13-2026";
    info.time = "03:45:07";
    info.port = "COM1";
    info.baud_rate = 115200;
    info.software = "R-OPT-MOD7 Rudaz E4.05";
    info.unit = "R-OPT-MOD7 V4.05 {SIM 2ch}";
    info.panel_id = "Line 3";
    return info;
}

// Channel A carries ordinary readings; channel B carries the 16-bit extremes -32768 and 32767 and
// a counter of -100000. The expected line shows 98304 as 1.500000 and -32768 as -0.500000. It also
// prints the frame's sixth to eighth values after its ninth and tenth, so they come out in column
// order. The last three values of each channel appear nowhere in the line.
LiveFrame sample_frame() {
    LiveFrame f{};
    f.chan[0] = {98304, 17, 2048, 4095, 1000, 990, -5, 995, 1, 1020, 0, 0, 0};
    f.chan[1] = {-32768, -100000, 0, 12, -32768, 32767, 7, 8, -9, 10, 0, 0, 0};
    return f;
}

std::string read_all(const fs::path& p) {
    // Binary mode keeps "\r" and every other byte, so comparisons see exactly what was written.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs, and the tests of one run, apart;
        // removing first clears anything left by an aborted earlier run.
        dir_ = fs::temp_directory_path() / ("rivev_record_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overloads keep clean-up failures from throwing out of TearDown; the
        // directory first gets full owner rights so its contents can be removed.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST(RecordHeader, ModeLineFollowsModeAndInterval) {
    const struct {
        int mode;
        unsigned count, interval;
        const char* want;
    } cases[] = {
        {0, 3, 2, "Recording mode:; AUTO LIMITED: one value each 2 sec., 3 values max;"},
        {0, 1000, 1, "Recording mode:; AUTO LIMITED: one value each sec., 1000 values max;"},
        {0, 1000, 0, ""},
        {1, 32767, 3600, "Recording mode:; AUTO UNLIMITED: one value each 3600 sec.;"},
        {1, 32767, 1, "Recording mode:; AUTO UNLIMITED: one value each sec.;"},
        {1, 32767, 0, ""},
        {2, 0, 0, "Recording mode:; MANUAL;"},
        {2, 32767, 5, "Recording mode:; MANUAL;"},
        {3, 32767, 1, "Recording mode:; AUTOTRIGGERED;"},
        {3, 32767, 0, "Recording mode:; AUTOTRIGGERED;"},
    };
    // Modes 0 and 1 print the interval, except that 1 prints as "each sec." and 0 drops the line;
    // mode 0 also prints the count, while modes 2 and 3 ignore both count and interval.
    for (const auto& c : cases)
        EXPECT_EQ(record_mode_line(c.mode, c.count, c.interval), c.want) << c.mode << "/" << c.interval;
}

TEST(RecordHeader, BlockWithEveryLine) {
    EXPECT_EQ(record_header_text(sample_info(), 0, 3, 2),
              "\n"
              "File created:; 12-13-2026; 03:45:07;\n"
              "RS232 connection:; COM1;\n"
              "RS232 format:; b:115200 d:8 s:1 p:None;\n"
              "Recording software:; R-OPT-MOD7 Rudaz E4.05;\n"
              "Control unit version:; R-OPT-MOD7 V4.05 {SIM 2ch};\n"
              "Panel ID:; Line 3;\n"
              "Recording mode:; AUTO LIMITED: one value each 2 sec., 3 values max;\n"
              "\n" +
                  kColumns);
    // Interval 0: no mode line; an empty panel ID is named; a line feed in a text taken from
    // the unit cannot break the block.
    RecordHeaderInfo info = sample_info();
    info.panel_id.clear();
    // The embedded line feed must come out as the space in the expected "V4.05 second".
    info.unit = "V4.05\nsecond";
    const std::string text = record_header_text(info, 1, 32767, 0);
    // Finding the panel-ID line right before the blank line and the column line also shows that,
    // with interval 0, nothing sits between them.
    EXPECT_NE(text.find("Panel ID:; No ID entered;\n\n#;index;"), std::string::npos) << text;
    EXPECT_NE(text.find("Control unit version:; V4.05 second;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Recording mode"), std::string::npos);
    EXPECT_EQ(std::string(record_column_line()), kColumns);
}

TEST(RecordDataLine, TwentyFiveFieldsInTheColumnsOrder) {
    char line[RECORD_LINE_MAX];
    // The returned length counts the trailing line feed, as comparing n with the expected size
    // shows.
    const std::size_t n = record_data_line(line, sizeof line, 7, "03:45:09", sample_frame());
    const std::string want = "*;7;03:45:09;;1.500000;17;2048;4095;1000;1;1020;990;-5;995;;"
                             "-0.500000;-100000;0;12;-32768;-9;10;32767;7;8;\n";
    EXPECT_EQ(std::string(line), want);
    EXPECT_EQ(n, want.size());

    // Split at ";": 25 fields, each ended by ";", the 4th and the 15th empty.
    std::vector<std::string> fields;
    std::string cur;
    // n - 1 drops the line feed; each ";" closes the field collected so far.
    for (char c : std::string(line, n - 1)) {
        if (c == ';') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // An empty remainder means the last field was also closed by ";".
    EXPECT_TRUE(cur.empty());
    ASSERT_EQ(fields.size(), 25u);
    EXPECT_EQ(fields[0], "*");
    EXPECT_EQ(fields[3], "");
    EXPECT_EQ(fields[14], "");

    // The index counts on past 16 bits; a buffer too small gets nothing.
    record_data_line(line, sizeof line, 40000, "00:00:00", sample_frame());
    EXPECT_EQ(std::string(line).rfind("*;40000;00:00:00;;", 0), 0u);
    char small[40];
    // A 40-byte buffer cannot hold the line, so the call returns 0 and leaves an empty string
    // rather than a partial line.
    EXPECT_EQ(record_data_line(small, sizeof small, 1, "00:00:00", sample_frame()), 0u);
    EXPECT_STREQ(small, "");
}

TEST_F(RecordFileTest, ChoosingEmptiesRecordingAppends) {
    const std::string path = (dir_ / "Run.CSV").string();
    // Creating writes only the 24-byte title line, so anything appended starts on a fresh line.
    ASSERT_EQ(record_file_create(path.c_str()), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\n");
    EXPECT_EQ(read_all(path).size(), 24u);

    const std::string header = record_header_text(sample_info(), 3, 32767, 1);
    char line[RECORD_LINE_MAX];
    const std::size_t n = record_data_line(line, sizeof line, 0, "03:45:09", sample_frame());
    // The header goes in twice around a data line, showing that append writes exactly the bytes
    // given and does not check for repeated headers.
    ASSERT_EQ(record_file_append(path.c_str(), header.data(), header.size()), 0);
    ASSERT_EQ(record_file_append(path.c_str(), line, n), 0);
    ASSERT_EQ(record_file_append(path.c_str(), header.data(), header.size()), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\n" + header + line + header);

    // The path is taken as written: another case is another (missing) file.
    const std::string lower = (dir_ / "run.csv").string();
    // Append never creates a file: a path that differs only in letter case names a missing file,
    // returns -1 and leaves nothing behind.
    EXPECT_EQ(record_file_append(lower.c_str(), line, n), -1);
    EXPECT_FALSE(fs::exists(lower));

    ASSERT_EQ(record_file_create(path.c_str()), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\n");
}

TEST_F(RecordFileTest, MissingEmptyOrUnwritableFileIsRefused) {
    const std::string path = (dir_ / "gone.csv").string();
    const char text[] = "x\n";
    // Empty and null paths, a missing file, a directory, and creating inside a missing directory
    // must all return -1.
    EXPECT_EQ(record_file_append("", text, 2), -1);
    EXPECT_EQ(record_file_append(nullptr, text, 2), -1);
    EXPECT_EQ(record_file_append(path.c_str(), text, 2), -1);
    EXPECT_FALSE(fs::exists(path)) << "a deleted record file must not be created again";
    EXPECT_EQ(record_file_append(dir_.string().c_str(), text, 2), -1) << "a directory is no record file";
    EXPECT_EQ(record_file_create(""), -1);
    EXPECT_EQ(record_file_create((dir_ / "no" / "such.csv").string().c_str()), -1);

    // Root ignores permission bits, so the read-only check below could not fail there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(record_file_create(path.c_str()), 0);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(record_file_append(path.c_str(), text, 2), -1);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\n");
}

TEST_F(RecordFileTest, AppenderFollowsTheFileByName) {
    const std::string path = (dir_ / "kept.csv").string();
    ASSERT_EQ(record_file_create(path.c_str()), 0);
    // One appender serves every append below, so each expectation shows it acts on whatever file
    // the path names at that moment.
    RecordAppender appender;
    EXPECT_EQ(appender.append(path.c_str(), "a\n", 2), 0);
    EXPECT_EQ(appender.append(path.c_str(), "b\n", 2), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\na\nb\n");

    // Chosen again (emptied): the next set follows the new first line.
    ASSERT_EQ(record_file_create(path.c_str()), 0);
    EXPECT_EQ(appender.append(path.c_str(), "c\n", 2), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\nc\n");

    // Another file put in its place gets the next set.
    const std::string other = (dir_ / "other.csv").string();
    ASSERT_EQ(record_file_create(other.c_str()), 0);
    // Renaming puts a different file under the same name; the expected content shows the next set
    // went into it.
    fs::rename(other, path);
    EXPECT_EQ(appender.append(path.c_str(), "d\n", 2), 0);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\nd\n");

    // Made read-only (the mode, which binds root too), then deleted: refused, not recreated.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(appender.append(path.c_str(), "e\n", 2), -1);
    EXPECT_EQ(read_all(path), "R-OPT-MOD7 record file:\nd\n");
    fs::permissions(path, fs::perms::owner_all);
    // Once write rights return, the same appender succeeds again, so a refusal is not remembered.
    EXPECT_EQ(appender.append(path.c_str(), "f\n", 2), 0);
    fs::remove(path);
    EXPECT_EQ(appender.append(path.c_str(), "g\n", 2), -1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(appender.append("", "h\n", 2), -1);
}

// A file with two recordings, foreign, truncated and binary lines, and an overlong line.
std::string fixture_file() {
    // Besides good lines, the fixture holds lines each reader must pass over. A second header
    // block makes reading run across recordings, with the index restarting at 0.
    std::string f = "R-OPT-MOD7 record file:\n";
    f += record_header_text(sample_info(), 2, 0, 0);
    f += "*;0;10:00:00;;1.500000;17;100;4095;1000;1020;995;1;-5;990;;-0.5;-1;0;12;-32768;10;-9;7;8;32767;\n";
    // This is the same kind of row with a "\r\n" ending; its values 2.25 and 101 still appear in
    // the expected results.
    f +=
        "*;1;10:00:01;;2.250000;18;101;4095;1000;1020;995;1;-5;990;;-0.5;-1;0;12;-32768;10;-9;7;8;32767;\r\n";
    // This line has a result value but ends before the raw column, so it counts for the result
    // read and is skipped by the raw read.
    f += "*;2;10:00:02;;2.5;18;\n";                 // truncated
    f += "*;3;10:00:03;;x;18;abc;4095;;\n";         // garbage in the column
    f += std::string("*;\x01\xfe;\0;;7;7;7\n", 14); // binary
    f += "some foreign text; with; fields\n";
    f += std::string(600, 'z') + "\n";                   // longer than a line is read
    f += record_header_text(sample_info(), 3, 32767, 1); // a later recording
    f += "*;0;11:00:00;;-3.000000;0;102;0;0;0;0;0;0;0;;0;0;0;0;0;0;0;0;0;0;\n";
    // 70000 does not fit a 16-bit value, so the line is skipped when read as Short. Its result 0.0
    // and index 40000 are still kept when read as Float.
    f += "*;40000;11:00:01;;0.000000;0;70000;0;0;0;0;0;0;0;;0;0;0;0;0;0;0;0;0;0;\n"; // raw beyond 16 bits
    return f;
}

TEST_F(RecordFileTest, ColumnsAndValuesOfARecordedFile) {
    const fs::path path = dir_ / "fixture.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << fixture_file();
    }
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> columns;
    // Reading stops at the first column line, so the value reads meet the later header block
    // again.
    ASSERT_TRUE(record_read_columns(f, columns));
    // 20 names are the 25 fields minus the marker, index, timestamp and the two empty fields;
    // column indexes count from result A.
    ASSERT_EQ(columns.size(), 20u);
    EXPECT_EQ(columns[0], "result A (float)");
    EXPECT_EQ(columns[2], "raw A (short)");
    EXPECT_EQ(columns[10], "result B (float)");
    EXPECT_EQ(columns[19], "smoothed{val B} (short)");
    EXPECT_EQ(record_column_kind(columns[0]), ColumnKind::Float);
    EXPECT_EQ(record_column_kind(columns[2]), ColumnKind::Short);

    // Each value read runs to the end of the file, so this position is saved to restart at the
    // first data line.
    const long after_columns = std::ftell(f);
    const RecordColumnData raw = record_read_column(f, 2, ColumnKind::Short);
    EXPECT_EQ(raw.index, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(raw.value, (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(raw.data_lines, 3u);
    // Only data lines that fail count as skipped; the foreign line, the overlong line and the
    // second header count in neither total.
    EXPECT_EQ(raw.skipped, 4u); // truncated, garbage, binary, and 70000 as a 16-bit value

    std::fseek(f, after_columns, SEEK_SET);
    const RecordColumnData result = record_read_column(f, 0, ColumnKind::Float);
    // Index values come from the lines themselves, so the second recording restarts at 0 and ends
    // at 40000.
    EXPECT_EQ(result.index, (std::vector<double>{0, 1, 2, 0, 40000}));
    EXPECT_EQ(result.value, (std::vector<double>{1.5, 2.25, 2.5, -3.0, 0.0}));

    // More data lines than points: the first ones are kept, all are counted.
    std::fseek(f, after_columns, SEEK_SET);
    // The fourth argument keeps only the first two points, while data_lines still counts all five
    // lines that gave a value.
    const RecordColumnData cut = record_read_column(f, 0, ColumnKind::Float, 2);
    EXPECT_EQ(cut.index.size(), 2u);
    EXPECT_EQ(cut.data_lines, 5u);
    std::fclose(f);
}

TEST_F(RecordFileTest, FileWithoutColumnLine) {
    const fs::path path = dir_ / "foreign.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "just; some; text\n" << std::string("\0\0\x80", 3) << "\n*;1;2;;3;\n";
    }
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> columns;
    // Without a column line the read fails and leaves the vector empty, even though a data-like
    // line follows.
    EXPECT_FALSE(record_read_columns(f, columns));
    EXPECT_TRUE(columns.empty());
    std::fclose(f);
}

} // namespace
