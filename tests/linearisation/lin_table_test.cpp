/*
 * Checks the linearisation table builder against an independent reference, plus the file reader's
 * error reporting, root finding and the sensor-description block. A values file holds falling
 * sensor readings one per line, optionally followed by description lines starting with 'x';
 * get_linear_data fits a cubic to the reversed, normalised readings and fills a table with the
 * curve's inverse, writing nothing when it fails. reference_table repeats that fit with normal
 * equations in long double and inverts it by bisection, so the tests compare coefficients,
 * residuals and every entry. Files live in a per-test temporary directory that is deleted with its
 * TempDir.
 */
#include "linearisation/lin_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir {
  public:
    TempDir() {
        // mkdtemp rewrites the X characters in place, so the pattern must be a writable array, not
        // a string literal.
        char pattern[] = "/tmp/rivev_lin_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string p = path_ + "/" + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is returned; binary mode writes \r\n and zero bytes exactly as
        // given.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// One value per line, each newline-terminated: {3, 2} gives "3\n2\n".
std::string lines_of(const std::vector<int>& values) {
    std::string s;
    for (int v : values) s += std::to_string(v) + "\n";
    return s;
}

// The ideal sensor: 1024 down to 1.
std::vector<int> ideal_values(int count = LIN_ENTRIES) {
    std::vector<int> v;
    // A smaller count gives the leading part of the same sequence: count 10 yields 1024..1015.
    for (int i = 0; i < count; ++i) v.push_back(LIN_ENTRIES - i);
    return v;
}

// Five description lines; the reader strips the leading 'x' and pairs them with its five labels in
// order.
const std::string DESCR = "x0..10\nx4711\nxOPT-7\nxtester\nx2026-12-13\n";

// Filled with −7 so any write by a failing call shows when the table is compared with a fresh
// sentinel.
std::array<int16_t, LIN_ENTRIES> sentinel_table() {
    std::array<int16_t, LIN_ENTRIES> t;
    t.fill(-7);
    return t;
}

// ---- an independent reference: normal equations in long double, inverse by bisection ----
struct Reference {
    // Coefficients of c0 + c1·t + c2·t² + c3·t³ in ascending powers, the order fit.coeff is
    // compared in.
    long double c[4] = {};
    // Largest and root-mean-square residual, in percent, since the fit works on readings divided
    // by their maximum.
    double residual_max = 0, residual_rms = 0;
    std::vector<int16_t> table;
};

Reference reference_table(const std::vector<int>& values) {
    const int n = static_cast<int>(values.size());
    // The maximum, not the last reading, normalises the curve, so a single spike shrinks every
    // other point.
    int vmax = values[0];
    for (int v : values) vmax = std::max(vmax, v);
    std::vector<long double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = static_cast<long double>(i) / n;
        // Readings are stored falling, so reversing them makes a rising curve over position i/n:
        // the ideal file's 1024..1 becomes y = (i + 1)/1024.
        y[i] = static_cast<long double>(values[n - 1 - i]) / vmax;
    }
    // Augmented 4×5 matrix of the normal equations: sums of p_r·p_k on the left, sums of p_r·y in
    // the last column.
    long double a[4][5] = {};
    for (int i = 0; i < n; ++i) {
        long double p[4] = {1, x[i], x[i] * x[i], x[i] * x[i] * x[i]};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) a[r][k] += p[r] * p[k];
            a[r][4] += p[r] * y[i];
        }
    }
    // Gauss–Jordan with partial pivoting: the row with the largest entry in the column is swapped
    // up, then that column is cleared in every other row, leaving a diagonal system.
    for (int col = 0; col < 4; ++col) {
        int piv = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
        for (int k = 0; k < 5; ++k) std::swap(a[col][k], a[piv][k]);
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const long double f = a[r][col] / a[col][col];
            for (int k = 0; k < 5; ++k) a[r][k] -= f * a[col][k];
        }
    }
    Reference ref;
    // With only the diagonal left, each coefficient is its right-hand side over its pivot.
    for (int k = 0; k < 4; ++k) ref.c[k] = a[k][4] / a[k][k];
    auto f = [&](long double t) { return ((ref.c[3] * t + ref.c[2]) * t + ref.c[1]) * t + ref.c[0]; };
    long double sum2 = 0, dmax = 0;
    for (int i = 0; i < n; ++i) {
        const long double d = f(x[i]) - y[i];
        dmax = std::max(dmax, std::fabs(d));
        sum2 += d * d;
    }
    ref.residual_max = static_cast<double>(100 * dmax);
    ref.residual_rms = static_cast<double>(100 * std::sqrt(sum2 / n));
    // The curve rises on 0..1 here, so its inverse is found by bisection.
    for (int j = 0; j < LIN_ENTRIES; ++j) {
        const long double t = static_cast<long double>(j) / LIN_ENTRIES;
        int16_t e;
        // Outside the curve's range the entry clips: 0 when the curve starts above the target,
        // LIN_FULL_SCALE when it ends below.
        if (f(0) > t)
            e = 0;
        else if (f(1) < t)
            e = LIN_FULL_SCALE;
        else {
            long double lo = 0, hi = 1;
            // 80 halvings of 0..1 go well below long double resolution; lo always stays where the
            // curve is still under t.
            for (int it = 0; it < 80; ++it) {
                const long double mid = (lo + hi) / 2;
                (f(mid) < t ? lo : hi) = mid;
            }
            // Truncated, not rounded; the comparison with the builder allows one code of
            // difference.
            e = static_cast<int16_t>(std::trunc(static_cast<double>(lo) * LIN_FULL_SCALE));
        }
        ref.table.push_back(e);
    }
    return ref;
}

} // namespace

TEST(LinTable, IdealFileGivesTheStraightInverse) {
    TempDir dir;
    const std::string file = dir.file("ideal.txt", lines_of(ideal_values()) + DESCR);
    auto table = sentinel_table();
    LinFit fit;
    // Returns 1 on success; fit receives the diagnostics besides the table.
    ASSERT_EQ(get_linear_data(file.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES, &fit), 1);
    EXPECT_EQ(fit.error, LinError::None);
    EXPECT_EQ(fit.vmax, 1024);
    EXPECT_LT(fit.residual_max, 1e-9);
    EXPECT_LT(fit.residual_rms, 1e-9);
    // normalised output (k + 1) / 1024 at position k / 1024: entry j sits at (j − 1) / 1024.
    EXPECT_EQ(table[0], 0); // −1/1024 clipped at 0
    // One code of tolerance absorbs floating-point error before truncation: entry 512 is about
    // trunc(511/1024 · 32767) = 16351.
    for (int j = 1; j < LIN_ENTRIES; ++j)
        ASSERT_NEAR(table[j], std::trunc((j - 1) / 1024.0 * LIN_FULL_SCALE), 1) << "entry " << j;
}

TEST(LinTable, CurvedFileMatchesAnIndependentFitAndInverse) {
    // Curved characteristics. For the wavy one the fitted cubic has three real roots at most
    // entries, one below 0 and one far beyond 1, so a choice that takes the wrong root fails;
    // for its first entries the only real root lies far beyond 1 while the entry belongs
    // before the curve's start (0).
    struct Case {
        const char* name;
        // Each sensor falls across 0..1, the order the reader expects; the wavy one has slope
        // −1800 − 900·cos(3p), negative throughout.
        std::function<double(double)> sensor; // position 0..1 → output
    };
    const Case cases[] = {
        {"exponential", [](double p) { return 100 + 3000 * std::exp(-1.5 * p); }},
        {"saturating", [](double p) { return 4000 * (1 - p) * (1 - p) * (1 - p) + 1200 * (1 - p) + 5; }},
        {"wavy", [](double p) { return 2500 - 1800 * p - 300 * std::sin(3 * p); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<int> values;
        // Sampled at position i/1024 and rounded to whole codes, as a file would hold them.
        for (int i = 0; i < LIN_ENTRIES; ++i)
            values.push_back(static_cast<int>(std::lround(c.sensor(i / 1024.0))));
        const std::string file = dir.file(std::string(c.name) + ".txt", lines_of(values));
        auto table = sentinel_table();
        LinFit fit;
        ASSERT_EQ(get_linear_data(file.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES, &fit),
                  1)
            << c.name << ": " << lin_error_text(fit.error);
        const Reference ref = reference_table(values);
        // The builder's coefficients must match the long-double fit to 1e-9, so a change in
        // fitting method or normalisation shows here.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(fit.coeff[k], static_cast<double>(ref.c[k]), 1e-9) << c.name;
        EXPECT_NEAR(fit.residual_max, ref.residual_max, 1e-7) << c.name;
        EXPECT_NEAR(fit.residual_rms, ref.residual_rms, 1e-7) << c.name;
        // A curved fit cannot be exact, so its worst residual must exceed its RMS.
        EXPECT_GT(fit.residual_max, fit.residual_rms) << c.name;
        int worst = 0;
        for (int j = 0; j < LIN_ENTRIES; ++j) worst = std::max(worst, std::abs(table[j] - ref.table[j]));
        EXPECT_LE(worst, 1) << c.name;
        // Mid-table entries must be above 0, which catches a table that fell back to the lower
        // clip everywhere.
        EXPECT_GT(table[LIN_ENTRIES / 2], 0) << c.name;
    }
}

TEST(LinTable, InverseIsClippedAtBothEnds) {
    // A spike doubles the largest value, so the rest only reaches half of full scale: the
    // upper half of the table lies beyond the curve's end and clips at 32767. (The ideal
    // file's first entry, at −1/1024, shows the clipping at 0.)
    std::vector<int> values = ideal_values();
    // Doubling the maximum halves every normalised value, so targets above 0.5, like entry 900 at
    // about 0.88, lie past the curve's end.
    values[512] = 2048;
    TempDir dir;
    const std::string file = dir.file("spike.txt", lines_of(values));
    auto table = sentinel_table();
    ASSERT_EQ(get_linear_data(file.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES), 1);
    EXPECT_EQ(table[LIN_ENTRIES - 1], LIN_FULL_SCALE);
    EXPECT_EQ(table[900], LIN_FULL_SCALE);
    EXPECT_GT(table[200], 0);
    EXPECT_LT(table[200], LIN_FULL_SCALE);
}

TEST(LinTable, ValuesAfterTheFirst1024AreNotRead) {
    TempDir dir;
    std::vector<int> more = ideal_values();
    // Six extra values and a non-number line follow the first 1024; the table must equal the one
    // from the plain file, so reading stops after 1024 values.
    for (int i = 0; i < 6; ++i) more.push_back(5000 + i);
    const std::string a = dir.file("a.txt", lines_of(ideal_values()));
    const std::string b = dir.file("b.txt", lines_of(more) + "not a number\n");
    auto ta = sentinel_table(), tb = sentinel_table();
    ASSERT_EQ(get_linear_data(a.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, ta.data(), LIN_ENTRIES), 1);
    ASSERT_EQ(get_linear_data(b.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, tb.data(), LIN_ENTRIES), 1);
    EXPECT_EQ(ta, tb);
}

TEST(LinTable, BadFilesFailAndLeaveTheTable) {
    std::vector<int> ideal = ideal_values();
    auto with_line = [&](int at, const std::string& line) {
        std::string s;
        // Replaces the value on line at + 1 with the given text, keeping 1024 lines in all.
        for (int i = 0; i < LIN_ENTRIES; ++i) s += (i == at ? line : std::to_string(ideal[i])) + "\n";
        return s;
    };
    std::string binary = lines_of(ideal_values(10));
    // The literal is split after \x7f because a hex escape would otherwise go on to swallow the
    // following hex-digit letter; the explicit length keeps the embedded zero bytes, where the
    // const char* constructor would stop.
    binary += std::string("\x7f"
                          "ELF\x02\x01\x00\x00\x00\x11\xff\n",
                          13);
    binary += lines_of(ideal_values(1020));
    std::vector<int> rising;
    // Values 1..1024 in file order reverse into a falling curve, hence NotRising.
    for (int i = 0; i < LIN_ENTRIES; ++i) rising.push_back(i + 1);
    struct Case {
        const char* name;
        std::string content;
        LinError error;
        int line;
    };
    const Case cases[] = {
        {"1023 values", lines_of(ideal_values(1023)), LinError::TooFewValues, 1024},
        {"1023 values then descriptions", lines_of(ideal_values(1023)) + DESCR, LinError::NotANumber, 1024},
        {"description among the values", with_line(300, "x4711"), LinError::NotANumber, 301},
        {"text line", with_line(5, "twelve"), LinError::NotANumber, 6},
        {"number with trailing text", with_line(7, "12abc"), LinError::NotANumber, 8},
        {"decimal fraction", with_line(8, "12.5"), LinError::NotANumber, 9},
        {"binary file", binary, LinError::NotANumber, 11},
        {"empty file", "", LinError::TooFewValues, 1},
        {"empty line among the values", with_line(100, ""), LinError::TooFewValues, 101},
        {"line over 255 characters", with_line(2, std::string(300, '7')), LinError::LineTooLong, 3},
        {"padded line over 255 characters", with_line(2, std::string(254, ' ') + "12"), LinError::LineTooLong,
         3},
        {"value beyond 16 bits", with_line(3, "40000"), LinError::OutOfRange, 4},
        {"negative value beyond 16 bits", with_line(3, "-32769"), LinError::OutOfRange, 4},
        {"huge value", with_line(3, "123456789012345678901234"), LinError::OutOfRange, 4},
        {"all zero", lines_of(std::vector<int>(LIN_ENTRIES, 0)), LinError::MaxNotPositive, 0},
        {"all negative", lines_of(std::vector<int>(LIN_ENTRIES, -5)), LinError::MaxNotPositive, 0},
        {"falling curve", lines_of(rising), LinError::NotRising, 0},
        {"flat curve", lines_of(std::vector<int>(LIN_ENTRIES, 700)), LinError::NotRising, 0},
    };
    TempDir dir;
    int k = 0;
    for (const Case& c : cases) {
        const std::string file = dir.file("bad" + std::to_string(k++) + ".txt", c.content);
        auto table = sentinel_table();
        LinFit fit;
        EXPECT_EQ(get_linear_data(file.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES, &fit),
                  0)
            << c.name;
        EXPECT_EQ(fit.error, c.error) << c.name << ": " << lin_error_text(fit.error);
        EXPECT_EQ(fit.line, c.line) << c.name;
        // Failing reads must leave the table untouched.
        EXPECT_EQ(table, sentinel_table()) << c.name;
    }
    auto table = sentinel_table();
    LinFit fit;
    // A missing file and a directory both report CannotOpen.
    EXPECT_EQ(get_linear_data((dir.path() + "/missing.txt").c_str(), LIN_ENTRIES, LIN_FULL_SCALE,
                              table.data(), LIN_ENTRIES, &fit),
              0);
    EXPECT_EQ(fit.error, LinError::CannotOpen);
    EXPECT_EQ(
        get_linear_data(dir.path().c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES, &fit), 0);
    EXPECT_EQ(fit.error, LinError::CannotOpen);
    EXPECT_EQ(table, sentinel_table());
}

TEST(LinTable, CrLfAndBlanksAroundValuesAreRead) {
    std::string s;
    // Leading blanks and tabs and a trailing space with \r before each newline must be accepted.
    for (int v : ideal_values()) s += " \t" + std::to_string(v) + " \r\n";
    TempDir dir;
    const std::string file = dir.file("crlf.txt", s);
    auto table = sentinel_table();
    EXPECT_EQ(get_linear_data(file.c_str(), LIN_ENTRIES, LIN_FULL_SCALE, table.data(), LIN_ENTRIES), 1);
}

TEST(LinTable, DefaultTableIsStraight) {
    auto table = sentinel_table();
    // The default table is the straight line trunc(32767 · j/1024): entry 512 is trunc(16383.5) =
    // 16383.
    EXPECT_EQ(get_default_linear_data(LIN_FULL_SCALE, table.data(), LIN_ENTRIES), 1);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[512], 16383);
    EXPECT_EQ(table[1023], static_cast<int16_t>(std::trunc(32767 * (1023.0 / 1024.0))));
    EXPECT_EQ(table[1023], 32735);
}

TEST(LinTable, RootChoice) {
    struct Case {
        std::vector<double> roots;
        double prev;
        int side;
        double chosen;
    };
    // The expected choices: any root within 0..1 wins, 1.0 included; among several inside, the one
    // nearest prev; with none inside and side 0, the root nearest the interval; side −1 or 1 gives
    // −1.0 or 2.0, markers outside 0..1; no roots returns prev unchanged.
    const Case cases[] = {
        {{-0.2, 0.5}, 0.0, 0, 0.5},        // the root inside wins over a negative first one
        {{-0.001, 0.7, 3.0}, 0.0, 0, 0.7}, // a root just below 0 does not beat the right one
        {{0.2, 0.8}, 0.75, 0, 0.8},        // several inside: nearest the previous entry
        {{0.2, 0.8}, 0.3, 0, 0.2},
        {{-0.5, 1.2}, 0.9, 0, 1.2}, // none inside, side unknown: nearest to 0..1
        {{-0.05, 1.5}, 0.0, 0, -0.05},
        {{15.3}, 0.0, -1, -1.0}, // before the curve's start, whatever the far root
        {{-9.0}, 0.0, 1, 2.0},   // beyond its end
        {{0.4}, 0.0, -1, 0.4},   // a root inside always wins
        {{}, 0.3, 0, 0.3},       // no real root: the previous entry's result
        {{1.0}, 0.0, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(choose_table_root(c.roots.data(), static_cast<int>(c.roots.size()), c.prev, c.side),
                         c.chosen);
}

TEST(LinTable, CubicRoots) {
    struct Case {
        std::array<double, 4> c; // c0..c3
        std::vector<double> roots;
    };
    // Coefficients run c0..c3 in ascending powers and roots come back in ascending order, which
    // the element-wise comparison relies on; a cubic term of −1e-18 must be treated as absent so
    // the case still yields the single root 0.5.
    const Case cases[] = {
        {{-0.5, 1, 0, 0}, {0.5}},                   // a line
        {{-0.5, 1, 1e-17, -1e-18}, {0.5}},          // a line with rounding noise on top
        {{0.02, -0.3, 1, 0}, {0.1, 0.2}},           // a parabola
        {{-0.006, 0.11, -0.6, 1}, {0.1, 0.2, 0.3}}, // three real roots
        {{1, 0, 0, 1}, {-1}},                       // one real root
        {{1, 0, 0, 0}, {}},                         // no root at all
    };
    for (const Case& c : cases) {
        double roots[3];
        const int n = cubic_real_roots(c.c.data(), roots);
        ASSERT_EQ(n, static_cast<int>(c.roots.size()));
        for (int k = 0; k < n; ++k) EXPECT_NEAR(roots[k], c.roots[k], 1e-12);
    }
}

TEST(LinInfo, FileCurveAndDescriptions) {
    TempDir dir;
    // A line without a leading 'x' ("comment") is skipped, and a sixth description beyond the five
    // labels is not shown.
    const std::string file =
        dir.file("ideal.txt", lines_of(ideal_values()) + "comment\n" + DESCR + "xsixth description\n");
    LinFileInfo info;
    ASSERT_EQ(read_linear_info(file.c_str(), info), LinInfoStatus::Ok);
    EXPECT_EQ(info.count, LIN_ENTRIES);
    // Readings are scaled by 4 into 0..4096: 1024 becomes 4096 and 1 becomes 4.
    EXPECT_EQ(info.x[0], 4096);
    EXPECT_EQ(info.y[0], 4096);
    EXPECT_EQ(info.x[1023], 4);
    EXPECT_EQ(info.y[1023], 4);
    EXPECT_DOUBLE_EQ(linearity_error(info.x, info.y, info.count), 0.0);
    const std::vector<std::string> want = {"Range [mm]:    0..10", "Ser.No.:       4711",
                                           "Sensortype:    OPT-7", "Linearized by: tester",
                                           "Linearized at: 2026-12-13"};
    EXPECT_EQ(linear_info_lines(info), want);

    // Without descriptions the labels stand alone; a curve off the ideal line by 41 codes
    // somewhere is 4 % off.
    std::vector<int> values = ideal_values();
    values[10] += 41;
    const std::string bare = dir.file("bare.txt", lines_of(values));
    ASSERT_EQ(read_linear_info(bare.c_str(), info), LinInfoStatus::Ok);
    // One reading off by 41 codes is 164 after scaling by 4, which is 164/40.96 ≈ 4.0 % of 4096.
    EXPECT_NEAR(linearity_error(info.x, info.y, info.count), 164 / 40.96, 1e-12);
    // Labels are padded to 15 characters and keep their place with an empty value.
    EXPECT_EQ(linear_info_lines(info)[0], "Range [mm]:    ");

    EXPECT_EQ(read_linear_info((dir.path() + "/none.txt").c_str(), info), LinInfoStatus::Missing);
    // A nonexistent path is Missing; a directory, which exists but cannot be read as a file, is
    // CannotOpen.
    EXPECT_EQ(read_linear_info(dir.path().c_str(), info), LinInfoStatus::CannotOpen);
}

TEST(LinInfo, DefaultLines) {
    const std::vector<std::string> lines = default_info_lines();
    ASSERT_EQ(lines.size(), 5u);
    // Every default value is the placeholder *****.
    EXPECT_EQ(lines[3], "Linearized by: *****");
    int16_t x[LIN_ENTRIES], y[LIN_ENTRIES];
    default_linear_curve(x, y);
    EXPECT_EQ(x[0], 4096);
    EXPECT_EQ(y[1023], 4);
}

TEST(LinInfo, InfoBlockKeepsWholeLinesAndStaysTerminated) {
    const std::vector<std::string> a = {"Range [mm]:    0..10", "Ser.No.:       4711"};
    std::vector<std::string> b;
    // Each line is 15 + 80 characters, so 96 bytes with its newline.
    for (int k = 0; k < 5; ++k)
        b.push_back(std::string(15, 'L') + std::string(80, static_cast<char>('a' + k)));
    uint8_t block[LIN_INFO_BLOCK];
    // Lines of a go to the first half of the block, lines of b to the second half starting at
    // LIN_INFO_HALF.
    build_info_block(a, b, block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block)), "Range [mm]:    0..10\nSer.No.:       4711\n");
    // 96 bytes a line: two fit in 255 bytes, the third would not.
    const std::string half_b(reinterpret_cast<char*>(block + LIN_INFO_HALF));
    EXPECT_EQ(half_b, b[0] + "\n" + b[1] + "\n");
    EXPECT_EQ(block[LIN_INFO_BLOCK - 1], 0);
    EXPECT_EQ(info_text_lines(reinterpret_cast<char*>(block), LIN_INFO_HALF), a);
    EXPECT_EQ(info_text_lines(reinterpret_cast<char*>(block + LIN_INFO_HALF), LIN_INFO_HALF),
              (std::vector<std::string>{b[0], b[1]}));

    // A single line too long for the half is left out, not cut mid-line.
    build_info_block({std::string(300, 'z')}, {}, block);
    // The 300-character line is longer than a half, so nothing is written and the first byte is
    // the terminating zero.
    EXPECT_EQ(block[0], 0);

    // A half read from the unit without a zero byte still gives its lines.
    char raw[LIN_INFO_HALF];
    std::fill(raw, raw + LIN_INFO_HALF, 'q');
    raw[10] = '\n';
    const std::vector<std::string> lines = info_text_lines(raw, LIN_INFO_HALF);
    ASSERT_EQ(lines.size(), 2u);
    // The text after the newline is the second line, LIN_INFO_HALF − 11 characters, ending at the
    // buffer's size.
    EXPECT_EQ(lines[1].size(), static_cast<std::size_t>(LIN_INFO_HALF - 11));

    uint16_t words[LIN_INFO_BLOCK / 2];
    build_info_block({"AB"}, {"C"}, block);
    // Words pack two bytes, the first in the low half; word 128 starts the second half, so each
    // half is 256 bytes.
    info_block_words(block, words);
    EXPECT_EQ(words[0], 'A' | ('B' << 8));
    EXPECT_EQ(words[1], '\n');
    EXPECT_EQ(words[128], 'C' | ('\n' << 8));
}
