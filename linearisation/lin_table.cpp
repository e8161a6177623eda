/*
 * Reads a linearisation file of falling 16-bit sample values, fits a cubic to them by GSL least
 * squares and inverts that cubic into a rising lookup table. It also reads the file's description
 * lines and plot points, and packs text into a two-half info block. get_linear_data parses and
 * validates the file, then passes the values to linear_table_from_values. That function fits,
 * checks that the curve rises, and solves the cubic for each table entry with cubic_real_roots,
 * picking a root with choose_table_root and carrying the previous root along. Failures are
 * reported through LinFit with a LinError and a line number.
 */
#include "linearisation/lin_table.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit.h>
#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>

// Labels of the description lines in file order; linear_info_lines and default_info_lines append
// text to them.
const char linfile_descr[LIN_DESCR_LINES][32] = {
    "Range [mm]:    ", "Ser.No.:       ", "Sensortype:    ", "Linearized by: ", "Linearized at: ",
};

const char* lin_error_text(LinError error) {
    switch (error) {
    case LinError::None:
        return "no error";
    case LinError::CannotOpen:
        return "file cannot be opened";
    case LinError::LineTooLong:
        return "line longer than 255 characters";
    case LinError::NotANumber:
        return "line is not one integer";
    case LinError::OutOfRange:
        return "value outside 16 bits";
    case LinError::TooFewValues:
        return "fewer values than needed";
    case LinError::MaxNotPositive:
        return "largest value not positive";
    case LinError::FitFailed:
        return "fit failed";
    case LinError::NotRising:
        return "fitted curve does not rise";
    }
    return "unknown";
}

namespace {

// GSL's default handler aborts the program; every call here checks its result instead.
struct GslQuiet {
    gsl_error_handler_t* old;
    // The destructor restores the previous handler, which covers every return path after the guard
    // is created.
    GslQuiet() : old(gsl_set_error_handler_off()) {}
    ~GslQuiet() { gsl_set_error_handler(old); }
};

// One line of a text file, whatever its length or bytes. False at the file's end.
bool read_line(std::FILE* f, std::string& line) {
    // Reads byte by byte, so neither length nor a NUL byte cuts a line short, and a trailing CR is
    // dropped for CRLF files. A blank line returns true with an empty string; get_linear_data
    // stops there, while read_linear_info goes on.
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

enum class Scan { Ok, NotANumber, OutOfRange };

// The whole line as one decimal integer, blanks around it allowed.
Scan scan_int16(const std::string& line, int32_t& value) {
    std::size_t i = 0, n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(line[i])) ++i;
    bool negative = false;
    if (i < n && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    bool big = false;
    while (i < n && line[i] >= '0' && line[i] <= '9') {
        // Digits past 1 000 000 are no longer accumulated but mark the value as too big, so v
        // cannot overflow and a long number still reports OutOfRange.
        if (v < 1'000'000)
            v = v * 10 + (line[i] - '0');
        else
            big = true;
        ++i;
    }
    // No digit after the blanks and sign, as in "-" or an empty line, is NotANumber.
    if (i == digits) return Scan::NotANumber;
    while (i < n && blank(line[i])) ++i;
    // Anything but blanks after the digits, as in "12 13" or "1.5", makes the line NotANumber.
    if (i != n) return Scan::NotANumber;
    if (negative) v = -v;
    // The range is tested after applying the sign, so −32768 is accepted and 32768 is not.
    if (big || v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return Scan::OutOfRange;
    value = static_cast<int32_t>(v);
    return Scan::Ok;
}

// c[0] is the constant term; poly evaluates in Horner form, and poly_slope gives the derivative.
double poly(const double c[4], double x) {
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}
double poly_slope(const double c[4], double x) {
    return (3.0 * c[3] * x + 2.0 * c[2]) * x + c[1];
}

// Always returns false so callers can return it directly; report may be null.
bool fail(LinFit* report, LinError error, int line = 0) {
    if (report) {
        report->error = error;
        report->line = line;
    }
    return false;
}

// exists: the path names something (a file that cannot be read included). Returns whether
// it can be read as a file.
bool readable_file(const char* file, bool& exists) {
    struct stat st {};
    if (::stat(file, &st) != 0) {
        // ENOENT and ENOTDIR mean nothing is there; any other stat failure counts as existing but
        // not readable.
        exists = errno != ENOENT && errno != ENOTDIR;
        return false;
    }
    exists = true;
    return !S_ISDIR(st.st_mode);
}

} // namespace

int cubic_real_roots(const double c[4], double roots[3]) {
    // Terms whose whole contribution on 0..1 is below rounding noise of the others are
    // dropped: dividing by a leading coefficient of 1e-15 would blow the others up.
    const double scale = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]) + std::fabs(c[3]);
    // Example: c = (−0.5, 1, 1e−16, 1e−16): both upper terms are below 1e−13 · scale, so the root
    // 0.5 comes from the linear term.
    const double tiny = 1e-13 * scale;
    int found = 0;
    // All-zero coefficients make every x a root, reported as none.
    if (scale == 0.0) return 0;
    if (std::fabs(c[3]) > tiny) {
        // gsl_poly_solve_cubic takes a monic cubic, hence the division by c[3], and gives one or
        // three real roots.
        found = gsl_poly_solve_cubic(c[2] / c[3], c[1] / c[3], c[0] / c[3], &roots[0], &roots[1], &roots[2]);
    } else if (std::fabs(c[2]) > tiny) {
        found = gsl_poly_solve_quadratic(c[2], c[1], c[0], &roots[0], &roots[1]);
    } else if (std::fabs(c[1]) > tiny) {
        roots[0] = -c[0] / c[1];
        found = 1;
    }
    for (int k = 0; k < found; ++k) {
        // Newton on the full cubic; kept only while it brings the value closer to 0.
        double r = roots[k];
        // At most four Newton steps polish each root against the full cubic, including the terms
        // dropped above.
        for (int it = 0; it < 4; ++it) {
            const double d = poly_slope(c, r);
            if (d == 0.0 || !std::isfinite(d)) break;
            const double next = r - poly(c, r) / d;
            if (!std::isfinite(next) || std::fabs(poly(c, next)) >= std::fabs(poly(c, r))) break;
            r = next;
        }
        roots[k] = r;
    }
    std::sort(roots, roots + found);
    return found;
}

double choose_table_root(const double* roots, int count, double prev, int side) {
    if (count <= 0) return prev;
    int best = -1;
    for (int k = 0; k < count; ++k) {
        // Only roots in 0..1 are positions on the fitted curve. Of those, the one nearest the
        // previous entry's root wins, which keeps the table on one branch where the cubic has
        // several roots.
        if (roots[k] < 0.0 || roots[k] > 1.0) continue;
        if (best < 0 || std::fabs(roots[k] - prev) < std::fabs(roots[best] - prev)) best = k;
    }
    if (best >= 0) return roots[best];
    // No root inside: the entry lies before the curve's start or beyond its end. The only
    // real root may sit far out on the other side (a fitted cubic turns back there), so the
    // side is taken from the curve itself where it is known.
    if (side < 0) return -1.0;
    if (side > 0) return 2.0;
    // Side 0 with no root inside takes the root nearest the 0..1 interval, measured by how far it
    // lies outside.
    auto outside = [](double r) { return r < 0.0 ? -r : r - 1.0; };
    best = 0;
    for (int k = 1; k < count; ++k)
        if (outside(roots[k]) < outside(roots[best])) best = k;
    return roots[best];
}

int linear_table_from_values(const int32_t* values, int n, int full_scale, int16_t* table, int m,
                             LinFit* report) {
    // The report is reset first, so no field of an earlier call survives.
    if (report) *report = LinFit{};
    // Fewer than four values cannot determine the four cubic coefficients.
    if (values == nullptr || table == nullptr || n < 4 || m < 1) return fail(report, LinError::TooFewValues);
    if (report) report->values = n;
    int32_t vmax = values[0];
    for (int i = 1; i < n; ++i) vmax = std::max(vmax, values[i]);
    if (report) report->vmax = vmax;
    // vmax normalises the values to at most 1; zero would divide by zero and a negative maximum
    // would flip the curve.
    if (vmax <= 0) return fail(report, LinError::MaxNotPositive);

    GslQuiet quiet;
    gsl_matrix* X = gsl_matrix_alloc(n, 4);
    gsl_vector* y = gsl_vector_alloc(n);
    gsl_vector* c = gsl_vector_alloc(4);
    gsl_matrix* cov = gsl_matrix_alloc(4, 4);
    gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(n, 4);
    double coeff[4] = {};
    // GSL_ENOMEM stays set when any allocation fails, so the fit is then reported as failed.
    int status = GSL_ENOMEM;
    if (X && y && c && cov && work) {
        for (int i = 0; i < n; ++i) {
            // Positions i / n run from 0 to (n − 1) / n.
            const double x = static_cast<double>(i) / n;
            gsl_matrix_set(X, i, 0, 1.0);
            gsl_matrix_set(X, i, 1, x);
            gsl_matrix_set(X, i, 2, x * x);
            gsl_matrix_set(X, i, 3, x * x * x);
            // The values come in falling; reversed they rise with the position.
            gsl_vector_set(y, i, static_cast<double>(values[n - 1 - i]) / vmax);
        }
        double chisq = 0.0;
        status = gsl_multifit_linear(X, y, c, cov, &chisq, work);
        for (int k = 0; k < 4; ++k) coeff[k] = gsl_vector_get(c, k);
    }
    // Residuals against the normalised values, reported below in percent of vmax.
    double sum2 = 0.0, dmax = 0.0;
    if (status == GSL_SUCCESS) {
        for (int i = 0; i < n; ++i) {
            const double d = poly(coeff, static_cast<double>(i) / n) - gsl_vector_get(y, i);
            dmax = std::max(dmax, std::fabs(d));
            sum2 += d * d;
        }
    }
    gsl_multifit_linear_free(work);
    gsl_matrix_free(cov);
    gsl_vector_free(c);
    gsl_vector_free(y);
    gsl_matrix_free(X);
    if (status != GSL_SUCCESS || !std::all_of(coeff, coeff + 4, [](double v) { return std::isfinite(v); }))
        return fail(report, LinError::FitFailed);
    if (report) {
        std::copy(coeff, coeff + 4, report->coeff);
        report->residual_max = 100.0 * dmax;
        report->residual_rms = 100.0 * std::sqrt(sum2 / n);
    }
    // A table must rise: a curve that falls or stands still somewhere has no single inverse.
    // A flat file fits a slope of rounding noise, which must not count as rising.
    constexpr double MIN_SLOPE = 1e-9;
    // The slope is checked only at the n sample positions, not between them.
    for (int i = 0; i < n; ++i)
        if (!(poly_slope(coeff, static_cast<double>(i) / n) > MIN_SLOPE))
            return fail(report, LinError::NotRising);

    std::vector<int16_t> result(m);
    double prev = 0.0;
    for (int j = 0; j < m; ++j) {
        // Entry j inverts the curve at level t = j / m: the root of poly(x) − t is the position
        // where the normalised value reaches t.
        const double t = static_cast<double>(j) / m;
        const double shifted[4] = {coeff[0] - t, coeff[1], coeff[2], coeff[3]};
        double roots[3];
        const int count = cubic_real_roots(shifted, roots);
        // Side −1 means t lies below the curve's start value coeff[0], side 1 means above poly(1),
        // and 0 means between them.
        const int side = t < coeff[0] ? -1 : t > poly(coeff, 1.0) ? 1 : 0;
        // prev starts at 0 and carries each root to the next entry.
        const double u = choose_table_root(roots, count, prev, side);
        prev = u;
        // Example: full_scale 1000 and root 0.4567 give 456; a result of −1 gives 0 and 2 gives
        // 1000.
        if (u < 0.0)
            result[j] = 0;
        else if (u <= 1.0)
            result[j] = static_cast<int16_t>(std::trunc(u * full_scale));
        else
            result[j] = static_cast<int16_t>(full_scale);
    }
    // The table is written only after every entry is computed, so on any failure the caller's
    // table keeps its contents.
    std::copy(result.begin(), result.end(), table);
    return 1;
}

int get_linear_data(const char* file, int n, int full_scale, int16_t* table, int m, LinFit* report) {
    if (report) *report = LinFit{};
    if (n < 4 || m < 1 || table == nullptr) return fail(report, LinError::TooFewValues);
    bool exists = false;
    // The stat check rejects a directory before fopen.
    if (file == nullptr || !readable_file(file, exists)) return fail(report, LinError::CannotOpen);
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return fail(report, LinError::CannotOpen);
    std::vector<int32_t> values;
    values.reserve(n);
    std::string line;
    int line_no = 0;
    LinError error = LinError::None;
    // Reading stops at n values, at the file's end or at the first empty line; line numbers count
    // from 1.
    while (static_cast<int>(values.size()) < n && read_line(f, line) && !line.empty()) {
        ++line_no;
        if (line.size() > static_cast<std::size_t>(LIN_LINE_MAX)) {
            error = LinError::LineTooLong;
            break;
        }
        int32_t v = 0;
        const Scan s = scan_int16(line, v);
        if (s != Scan::Ok) {
            error = s == Scan::OutOfRange ? LinError::OutOfRange : LinError::NotANumber;
            break;
        }
        values.push_back(v);
    }
    std::fclose(f);
    if (error != LinError::None) {
        fail(report, error, line_no);
        if (report) report->values = static_cast<int>(values.size());
        return 0;
    }
    if (static_cast<int>(values.size()) < n) {
        // The line reported is the one after the last value read, where the blank line or the end
        // was met.
        fail(report, LinError::TooFewValues, line_no + 1);
        if (report) report->values = static_cast<int>(values.size());
        return 0;
    }
    return linear_table_from_values(values.data(), n, full_scale, table, m, report);
}

int get_default_linear_data(int full_scale, int16_t* table, int m) {
    // Identity table: entry j is trunc(full_scale · j / m). Example: full_scale 1000 and m 4 give
    // 0, 250, 500, 750.
    for (int j = 0; j < m; ++j)
        table[j] = static_cast<int16_t>(std::trunc(full_scale * (static_cast<double>(j) / m)));
    return 1;
}

LinInfoStatus read_linear_info(const char* file, LinFileInfo& info) {
    info = LinFileInfo{};
    bool exists = false;
    // A null or empty name counts as missing rather than unopenable.
    if (file == nullptr || file[0] == '\0') return LinInfoStatus::Missing;
    const bool openable = readable_file(file, exists);
    if (!exists) return LinInfoStatus::Missing;
    if (!openable) return LinInfoStatus::CannotOpen;
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return LinInfoStatus::CannotOpen;
    std::string line;
    // Reading stops once LIN_DESCR_LINES descriptions are found, even if values follow; values
    // past LIN_ENTRIES are ignored.
    while (static_cast<int>(info.descr.size()) < LIN_DESCR_LINES && read_line(f, line)) {
        if (line.size() > static_cast<std::size_t>(LIN_LINE_MAX)) line.resize(LIN_LINE_MAX);
        int32_t v = 0;
        // A line that scans as a value is a point; otherwise a line starting with 'x' is a
        // description with the 'x' removed, and any other line is skipped.
        if (info.count < LIN_ENTRIES && scan_int16(line, v) == Scan::Ok) {
            // The x positions count down from LIN_PLOT_FULL_SCALE in steps of 4, one per value.
            info.x[info.count] = static_cast<int16_t>(LIN_PLOT_FULL_SCALE - 4 * info.count);
            // 4 × a 16-bit value does not fit 16 bits; it is kept within them.
            info.y[info.count] = static_cast<int16_t>(std::clamp(4 * v, -32768, 32767));
            ++info.count;
        } else if (!line.empty() && line[0] == 'x') {
            info.descr.push_back(line.substr(1));
        }
    }
    std::fclose(f);
    // A file without values or descriptions still returns Ok, with count 0.
    return LinInfoStatus::Ok;
}

std::vector<std::string> linear_info_lines(const LinFileInfo& info) {
    std::vector<std::string> lines;
    // Always LIN_DESCR_LINES lines; a description missing from the file leaves its label with no
    // text.
    for (int k = 0; k < LIN_DESCR_LINES; ++k)
        lines.push_back(std::string(linfile_descr[k]) +
                        (k < static_cast<int>(info.descr.size()) ? info.descr[k] : std::string()));
    return lines;
}

std::vector<std::string> default_info_lines() {
    std::vector<std::string> lines;
    for (const auto& label : linfile_descr) lines.push_back(std::string(label) + "*****");
    return lines;
}

void default_linear_curve(int16_t* x, int16_t* y) {
    // Both coordinates are equal, giving the diagonal with zero linearity error.
    for (int k = 0; k < LIN_ENTRIES; ++k) x[k] = y[k] = static_cast<int16_t>(LIN_PLOT_FULL_SCALE - 4 * k);
}

double linearity_error(const int16_t* x, const int16_t* y, int count) {
    double worst = 0.0;
    for (int k = 0; k < count; ++k)
        worst = std::max(worst, std::fabs(static_cast<double>(y[k]) - x[k]) / 40.96);
    return worst;
}

void build_info_block(const std::vector<std::string>& lines_a, const std::vector<std::string>& lines_b,
                      uint8_t block[LIN_INFO_BLOCK]) {
    // Zeroing first leaves each half's unused bytes at 0.
    std::memset(block, 0, LIN_INFO_BLOCK);
    auto put = [](const std::vector<std::string>& lines, uint8_t* half) {
        std::size_t used = 0;
        for (const std::string& l : lines) {
            // A line's text ends at a zero byte; what follows it would never be read.
            const std::size_t len = std::min(l.size(), std::strlen(l.c_str()));
            // A line that would not fit whole with its newline in LIN_INFO_HALF − 1 bytes ends the
            // half. The last byte of each half therefore stays 0, so each half reads as a
            // terminated string.
            if (used + len + 1 > static_cast<std::size_t>(LIN_INFO_HALF - 1)) break;
            std::memcpy(half + used, l.data(), len);
            used += len;
            half[used++] = '\n';
        }
    };
    put(lines_a, block);
    // Side A fills the first half and side B the second.
    put(lines_b, block + LIN_INFO_HALF);
}

std::vector<std::string> info_text_lines(const char* text, std::size_t capacity) {
    std::vector<std::string> lines;
    if (text == nullptr) return lines;
    std::string cur;
    bool open = false;
    // Stops at a zero byte or after capacity bytes, so an unterminated buffer is not read past
    // capacity.
    for (std::size_t i = 0; i < capacity && text[i] != '\0'; ++i) {
        if (text[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
            open = false;
        } else {
            cur.push_back(text[i]);
            open = true;
        }
    }
    // A final line without a newline is kept, and a trailing newline adds no empty line.
    if (open) lines.push_back(cur);
    return lines;
}

void info_block_words(const uint8_t block[LIN_INFO_BLOCK], uint16_t words[LIN_INFO_BLOCK / 2]) {
    // Byte 2i is the low byte of word i. Example: bytes 0x41, 0x42 give 0x4241.
    for (int i = 0; i < LIN_INFO_BLOCK / 2; ++i)
        words[i] = static_cast<uint16_t>(block[2 * i] | (block[2 * i + 1] << 8));
}
