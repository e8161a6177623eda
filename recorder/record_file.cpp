/*
 * Writes and reads the recorder's text files, in which every field ends with ';'. The header is
 * built from RecordHeaderInfo and a mode line, followed by a '#' column line. Each data set
 * becomes one '*' line: its index, the time of day, then ten fields of channel A and ten of
 * channel B, with an empty field before each channel block. Writing goes through
 * record_file_create (which truncates), record_file_append (which opens the file per call) or
 * RecordAppender (which keeps a descriptor open). The reading side splits lines into non-empty
 * tokens, so the column labels from record_read_columns and the column numbers of
 * record_read_column both count the twenty channel fields from 0.
 */
#include "recorder/record_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The labels follow the order that put_channel writes: result first, then the nine integer fields.
// The "(short)" marker decides how record_column_kind parses a column.
const char* const kChannelColumns[2][10] = {
    {"result A (float);", "counter A (short);", "raw A (short);", "max{raw A} (short);", "val A (short);",
     "min{val A} (short);", "max{val A} (short);", "filtered{val A} (short);", "derivated{val A} (short);",
     "smoothed{val A} (short);"},
    {"result B (float);", "counter B (short);", "raw B (short);", "max{raw B} (short);", "val B (short);",
     "min{val B} (short);", "max{val B} (short);", "filtered{val B} (short);", "derivated{val B} (short);",
     "smoothed{val B} (short);"},
};

// The empty field after timestamp, and the ';' between the two blocks, match the ";;" and ";" that
// record_data_line writes. Both are dropped on reading.
std::string build_column_line() {
    std::string line = "#;index;timestamp;;";
    for (const char* name : kChannelColumns[0]) line += name;
    line += ";";
    for (const char* name : kChannelColumns[1]) line += name;
    line += "\n";
    return line;
}

// A text taken from the unit or the operator stays on its header line.
std::string one_line(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// Appends an integer and ";" at p; returns the new end, or nullptr when it does not fit.
char* put_int(char* p, char* end, long long value) {
    // Stops when the digits fill the space up to end, leaving no room for ';'. end already
    // excludes the NUL byte, so a full line still fits its terminator.
    auto [q, ec] = std::to_chars(p, end, value);
    if (ec != std::errc() || q >= end) return nullptr;
    *q = ';';
    return q + 1;
}

char* put_text(char* p, char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    // Copies without a terminator; record_data_line adds the NUL once all parts fit.
    if (static_cast<std::size_t>(end - p) < n) return nullptr;
    std::memcpy(p, text, n);
    return p + n;
}

char* put_channel(char* p, char* end, const LiveChannel& c) {
    // "%f": six places and a decimal point, whatever the locale.
    auto [q, ec] = std::to_chars(p, end, c.result / 65536.0, std::chars_format::fixed, 6);
    if (ec != std::errc() || q >= end) return nullptr;
    *q = ';';
    p = q + 1;
    // Nine integer fields follow the result, so each channel writes ten fields in total.
    const long long fields[] = {c.counter, c.raw, c.max_raw, c.val, c.min, c.max, c.filt, c.deriv, c.smooth};
    for (long long v : fields)
        if (!(p = put_int(p, end, v))) return nullptr;
    return p;
}

bool regular_file(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void local_time_text(char* out, std::size_t capacity, const char* format) {
    if (capacity == 0) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // When the text does not fit, strftime returns 0 and the contents are undefined, so the output
    // is set to an empty text.
    if (std::strftime(out, capacity, format, &tm) == 0) out[0] = '\0';
}

} // namespace

std::string record_mode_line(int mode, unsigned count, unsigned interval) {
    const std::string lead = "Recording mode:; ";
    switch (mode) {
    case REC_AUTO_LIMITED:
        // The AUTO modes write no mode line for interval 0, and record_header_text then leaves the
        // line out. Example: interval 5 and count 100 give "Recording mode:; AUTO LIMITED: one
        // value each 5 sec., 100 values max;".
        if (interval == 0) return {};
        if (interval == 1)
            return lead + "AUTO LIMITED: one value each sec., " + std::to_string(count) + " values max;";
        return lead + "AUTO LIMITED: one value each " + std::to_string(interval) + " sec., " +
               std::to_string(count) + " values max;";
    case REC_AUTO_UNLIMITED:
        if (interval == 0) return {};
        if (interval == 1) return lead + "AUTO UNLIMITED: one value each sec.;";
        return lead + "AUTO UNLIMITED: one value each " + std::to_string(interval) + " sec.;";
    case REC_MANUAL:
        return lead + "MANUAL;";
    case REC_AUTO_TRIGGERED:
        return lead + "AUTOTRIGGERED;";
    default:
        return {};
    }
}

const char* record_column_line() {
    // Built once on the first call. The returned pointer stays valid for the whole program run.
    static const std::string line = build_column_line();
    return line.c_str();
}

std::string record_header_text(const RecordHeaderInfo& info, int mode, unsigned count, unsigned interval) {
    // The header starts with an empty line, so it follows RECORD_FIRST_LINE from
    // record_file_create on a line of its own.
    std::string text = "\n";
    text += "File created:; " + one_line(info.date) + "; " + one_line(info.time) + ";\n";
    text += "RS232 connection:; " + one_line(info.port) + ";\n";
    text += "RS232 format:; b:" + std::to_string(info.baud_rate) + " d:8 s:1 p:None;\n";
    text += "Recording software:; " + one_line(info.software) + ";\n";
    text += "Control unit version:; " + one_line(info.unit) + ";\n";
    // An empty panel ID is written as "No ID entered", not left as an empty field.
    text += "Panel ID:; " + (info.panel_id.empty() ? std::string("No ID entered") : one_line(info.panel_id)) +
            ";\n";
    const std::string mode_line = record_mode_line(mode, count, interval);
    if (!mode_line.empty()) text += mode_line + "\n";
    text += "\n";
    text += record_column_line();
    return text;
}

std::size_t record_data_line(char* out, std::size_t capacity, uint32_t index, const char* time_of_day,
                             const LiveFrame& frame) {
    if (capacity == 0) return 0;
    char* p = out;
    // Every put_ helper stops at end, so the last byte of out is kept for the NUL. The chain stops
    // at the first part that does not fit.
    char* const end = out + capacity - 1; // room for the terminating NUL
    if (!(p = put_text(p, end, "*;")) || !(p = put_int(p, end, index)) ||
        !(p = put_text(p, end, time_of_day)) || !(p = put_text(p, end, ";;")) ||
        !(p = put_channel(p, end, frame.chan[0])) || !(p = put_text(p, end, ";")) ||
        !(p = put_channel(p, end, frame.chan[1])) || !(p = put_text(p, end, "\n"))) {
        // If any part does not fit, the result is an empty text with length 0, never a cut-off
        // line.
        out[0] = '\0';
        return 0;
    }
    *p = '\0';
    return static_cast<std::size_t>(p - out);
}

void record_date_text(char* out, std::size_t capacity) {
    local_time_text(out, capacity, "%m-%d-%Y");
}

void record_time_text(char* out, std::size_t capacity) {
    local_time_text(out, capacity, "%H:%M:%S");
}

int record_file_create(const char* path) {
    if (path == nullptr || path[0] == '\0') return -1;
    // Mode "w" creates the file or empties an existing one. The result is 0 only when the first
    // line was written and the close succeeded.
    std::FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    const bool written = std::fputs(RECORD_FIRST_LINE, f) >= 0;
    const bool closed = std::fclose(f) == 0;
    return written && closed ? 0 : -1;
}

int record_file_append(const char* path, const char* text, std::size_t length) {
    // Appending needs an existing regular file; a missing path is never created here.
    if (path == nullptr || path[0] == '\0' || !regular_file(path)) return -1;
    std::FILE* f = std::fopen(path, "a");
    if (!f) return -1;
    const bool written = std::fwrite(text, 1, length, f) == length;
    // fclose hands the buffered line to the system; a full disk shows here at the latest.
    const bool closed = std::fclose(f) == 0;
    return written && closed ? 0 : -1;
}

namespace {

bool writable_regular(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

// Keeps one descriptor open between calls and reuses it while the path is the same. With verify
// set, the open file is also checked for still having a name and being a writable regular file.
// Otherwise it is closed and the path is opened again. Any failure closes the descriptor and
// returns -1, and the next call opens the file again.
int RecordAppender::append(const char* path, const char* text, std::size_t length, bool verify) {
    if (path == nullptr || path[0] == '\0') {
        close();
        return -1;
    }
    struct stat st {};
    // The open file is still the one of that name when it has a name at all (not deleted or
    // replaced) and nobody made it read-only: asked of the open file, without a path lookup.
    const bool same = fd_ >= 0 && path_ == path &&
                      (!verify || (fstat(fd_, &st) == 0 && st.st_nlink > 0 && writable_regular(st)));
    if (!same) {
        close();
        if (stat(path, &st) != 0 || !writable_regular(st)) return -1;
        fd_ = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd_ < 0) return -1;
        struct stat opened {};
        // The file actually opened is checked again, because the name looked up by stat could
        // refer to another file by the time open runs.
        if (fstat(fd_, &opened) != 0 || !writable_regular(opened)) {
            close();
            return -1;
        }
        path_ = path;
    }
    // write may store less than asked, so the loop keeps going until all bytes are written. An
    // EINTR is retried, while a write of 0 or an error ends the call with -1 and a closed
    // descriptor.
    while (length > 0) {
        const ssize_t n = ::write(fd_, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close();
            return -1;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
    return 0;
}

void RecordAppender::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool record_read_line(std::FILE* file, std::string& line) {
    line.clear();
    int c = getc_unlocked(file);
    if (c == EOF) return false;
    // A line longer than RECORD_READ_LINE_MAX is cut, but its remaining bytes are still consumed
    // up to the newline. A last line without a newline is still returned; only reaching end of
    // file at the start of a line returns false.
    for (; c != EOF && c != '\n'; c = getc_unlocked(file))
        if (line.size() < RECORD_READ_LINE_MAX) line.push_back(static_cast<char>(c));
    return true;
}

std::vector<std::string> record_line_tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    // The <= also handles the text after the last ';'. Empty fields are dropped, so
    // "*;7;12:00:00;;1.5" gives the tokens "*", "7", "12:00:00" and "1.5". Trailing CR and LF
    // bytes are removed from each token.
    while (start <= line.size()) {
        std::size_t stop = line.find(';', start);
        if (stop == std::string::npos) stop = line.size();
        std::string token = line.substr(start, stop - start);
        while (!token.empty() && (token.back() == '\r' || token.back() == '\n')) token.pop_back();
        if (!token.empty()) tokens.push_back(std::move(token));
        start = stop + 1;
    }
    return tokens;
}

bool record_read_columns(std::FILE* file, std::vector<std::string>& columns) {
    columns.clear();
    std::string line;
    while (record_read_line(file, line)) {
        std::vector<std::string> tokens = record_line_tokens(line);
        // Lines before the first line whose first token starts with '#' are skipped, and only that
        // first such line is read. A false result means no such line was found.
        if (tokens.empty() || tokens[0][0] != '#') continue;
        for (std::string& t : tokens)
            if (t != "#" && t != "index" && t != "timestamp") columns.push_back(std::move(t));
        return true;
    }
    return false;
}

ColumnKind record_column_kind(const std::string& label) {
    // Any label without "(short)" is read as a floating-point column, including labels that are
    // not known.
    return label.find("(short)") != std::string::npos ? ColumnKind::Short : ColumnKind::Float;
}

namespace {

// The whole token as a number; blanks around it are allowed.
bool parse_number(const std::string& token, ColumnKind kind, double& value) {
    std::size_t b = token.find_first_not_of(' ');
    std::size_t e = token.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    const char* first = token.data() + b;
    const char* last = token.data() + e + 1;
    // A Short column must be a whole number in the range of int16_t. For example, "40000" or "1.5"
    // fails, and its line is counted as skipped.
    if (kind == ColumnKind::Short) {
        int16_t v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last) return false;
        value = v;
        return true;
    }
    double v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || p != last) return false;
    value = v;
    return true;
}

} // namespace

RecordColumnData record_read_column(std::FILE* file, int column, ColumnKind kind, std::size_t max_points) {
    RecordColumnData data;
    std::string line;
    while (record_read_line(file, line)) {
        const std::vector<std::string> tokens = record_line_tokens(line);
        if (tokens.empty() || tokens[0][0] != '*') continue;
        // Tokens 0 to 2 are "*", the index and the time, so column 0 is result A at token 3 and
        // column 10 is result B at token 13. A line that is too short or whose field will not
        // parse is counted in skipped, not in data_lines.
        const std::size_t at = 3 + static_cast<std::size_t>(column);
        double index = 0, value = 0;
        // The index is counted upward without wrapping (manual recording may pass 32767).
        if (column < 0 || tokens.size() <= at || !parse_number(tokens[1], ColumnKind::Float, index) ||
            !parse_number(tokens[at], kind, value)) {
            ++data.skipped;
            continue;
        }
        ++data.data_lines;
        // data_lines counts every parsed line, while only the first max_points are kept. The gap
        // between the two shows how many points were left out.
        if (data.index.size() < max_points) {
            data.index.push_back(index);
            data.value.push_back(value);
        }
    }
    return data;
}
