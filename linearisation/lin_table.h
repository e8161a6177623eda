#pragma once
// Linearisation tables and their measurement files. Core code: no Qt, no runtime layer.
//
// A measurement file holds, one integer per line, the sensor's output at 1024 equally
// spaced positions (an ideal sensor falls linearly from 1024 to 1), then up to five
// description lines that start with "x" (range, serial number, sensor type, who linearised,
// when). A table has 1024 entries 0..32767: entry j is the position (scaled to 0..32767) at
// which the normalised output equals j / 1024; the unit looks its linearised value up there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int LIN_ENTRIES = 1024;         // values read from a file, entries of a table
inline constexpr int LIN_FULL_SCALE = 32767;     // a table's largest entry
inline constexpr int LIN_LINE_MAX = 255;         // characters of a file line
inline constexpr int LIN_DESCR_LINES = 5;        // description lines of a file
inline constexpr int LIN_INFO_HALF = 256;        // bytes of one channel's description in the unit
inline constexpr int LIN_INFO_BLOCK = 512;       // the info block: channel A, then channel B
inline constexpr int LIN_PLOT_FULL_SCALE = 4096; // measured curves are drawn on 0..4096

// The labels of the five description lines, each padded to 15 characters.
extern const char linfile_descr[LIN_DESCR_LINES][32];

// Why a table could not be generated.
enum class LinError {
    None,
    CannotOpen,
    LineTooLong,    // a line among the values has more than 255 characters
    NotANumber,     // a line among the values is not one integer (a description, text, binary)
    OutOfRange,     // a value outside the 16-bit range −32768..32767
    TooFewValues,   // the values end (file end or an empty line) before 1024 were read
    MaxNotPositive, // the largest value is 0 or negative: nothing to normalise with
    FitFailed,      // the least-squares fit reported an error
    NotRising,      // the fitted curve does not rise over the measured range
};
const char* lin_error_text(LinError error); // short English text for notes and tests

// What generating a table found out. The residual is the deviation of the fitted cubic from
// the normalised measured points, in percent of full scale (the largest measured value).
struct LinFit {
    LinError error = LinError::None;
    int line = 0;         // 1-based line at fault (0: none or not a line's fault)
    int values = 0;       // values read
    int32_t vmax = 0;     // largest value
    double coeff[4] = {}; // normalised output ≈ c0 + c1·x + c2·x² + c3·x³, x = position / n
    double residual_max = 0.0;
    double residual_rms = 0.0;
};

// Builds one channel's table from a measurement file: the first n values (lines of one
// integer, at most 255 characters each; reading stops at an empty line or the file's end),
// reversed and normalised by their largest value, fitted with a least-squares cubic; entry
// j of the m entries is the fitted curve's inverse at j / m, scaled to 0..full_scale and
// clipped there. Returns 1 on success, 0 on any failure (report says why); the table is
// written only on success. n must be at least 4, m at least 1.
int get_linear_data(const char* file, int n, int full_scale, int16_t* table, int m, LinFit* report = nullptr);
// The same from values already read (values[i] = value of line i, count = n).
int linear_table_from_values(const int32_t* values, int n, int full_scale, int16_t* table, int m,
                             LinFit* report = nullptr);

// The straight table: entry j = trunc(full_scale × (j / m)). Returns 1.
int get_default_linear_data(int full_scale, int16_t* table, int m);

// Real roots of c3·x³ + c2·x² + c1·x + c0 = 0 (c[0] = c0), ascending, into roots[0..2];
// returns how many. Leading coefficients too small to matter on 0..1 are dropped, so a
// nearly straight fit is solved as the line it is; each root is polished on the full cubic.
int cubic_real_roots(const double c[4], double roots[3]);

// The root a table entry takes: the real root inside [0, 1] (the one nearest prev when there
// are several); prev when there is no real root. With none inside, side says where the
// entry lies: −1 before the curve's start (−1.0 is returned, which clips to 0), +1 beyond
// its end (2.0, which clips to full scale), 0 unknown (the real root nearest to [0, 1]).
double choose_table_root(const double* roots, int count, double prev, int side = 0);

// ---- file information (what the panel shows of a file) ----------------------------------
enum class LinInfoStatus { Ok, Missing, CannotOpen };

// The measured curve on 0..4096 (x[k] = 4096 − 4k, y[k] = 4 × value k) for the lines that
// read as a 16-bit integer, up to 1024, and the texts of up to five description lines (after
// the "x"); reading stops after the fifth description line.
struct LinFileInfo {
    int count = 0;
    int16_t x[LIN_ENTRIES] = {};
    int16_t y[LIN_ENTRIES] = {};
    std::vector<std::string> descr;
};
LinInfoStatus read_linear_info(const char* file, LinFileInfo& info);

// The five lines the panel shows for a file: label + description text (label alone for a
// missing description, so that a file without descriptions still shows the labels).
std::vector<std::string> linear_info_lines(const LinFileInfo& info);
// The five lines shown for the default table: each label followed by "*****".
std::vector<std::string> default_info_lines();
// The straight curve of the default table: x[k] = y[k] = 4096 − 4k.
void default_linear_curve(int16_t* x, int16_t* y);

// Largest |y[k] − x[k]| / 40.96 over count points: percent of the full scale 4096, at least 0.
double linearity_error(const int16_t* x, const int16_t* y, int count);

// ---- the info block ----------------------------------------------------------------------
// Channel A's lines in bytes 0..255, channel B's in 256..511, each line followed by "\n",
// zero-filled. A channel's text keeps whole lines only and at most 255 bytes, so that its
// half always ends with a zero byte; lines that do not fit are left out from the first that
// does not fit on.
void build_info_block(const std::vector<std::string>& lines_a, const std::vector<std::string>& lines_b,
                      uint8_t block[LIN_INFO_BLOCK]);
// Bytes of one channel's half up to the first zero byte (or all of them) as lines; a line
// feed ends a line, an unterminated last line counts too.
std::vector<std::string> info_text_lines(const char* text, std::size_t capacity);
// The 256 words of the info block as the unit receives them (byte 2i low in word i).
void info_block_words(const uint8_t block[LIN_INFO_BLOCK], uint16_t words[LIN_INFO_BLOCK / 2]);
