#pragma once
// The record file: a semicolon-separated text that a spreadsheet opens. Its first line is
// written when the file is chosen; every start of a recording appends a header block that
// ends with the column line, and every data set appends one line of 25 fields. Core code:
// no Qt, no runtime layer.
//
// Every header and data set is checked against the file first: a line is with the system
// when the call returns (no buffer of the program's own holds it), so a crash of the program
// loses nothing already stored, and a file deleted or made read-only meanwhile is noticed at
// the next data set instead of being recreated or skipped silently.

#include "display/live_frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr char RECORD_FIRST_LINE[] = "R-OPT-MOD7 record file:\n";

// Recorder modes (the values of TAB5's EDIT_SELECTRECMODE).
enum RecordMode : int {
    REC_AUTO_LIMITED = 0,
    REC_AUTO_UNLIMITED = 1,
    REC_MANUAL = 2,
    REC_AUTO_TRIGGERED = 3,
};

// What a header block names besides the mode.
struct RecordHeaderInfo {
    std::string date;     // MM-DD-YYYY
    std::string time;     // HH:MM:SS
    std::string port;     // "COM3", or the device path of the link
    long baud_rate = 0;   // bit/s
    std::string software; // the program's version text
    std::string unit;     // the unit's version text
    std::string panel_id; // empty: "No ID entered"
};

// The header block: an empty line, the six description lines, the mode line (none for the
// timed modes at interval 0), an empty line and the column line.
std::string record_header_text(const RecordHeaderInfo& info, int mode, unsigned count, unsigned interval);
// "Recording mode:; ...;" without the line end; empty when the mode writes none.
std::string record_mode_line(int mode, unsigned count, unsigned interval);
// "#;index;timestamp;;result A (float);...;smoothed{val B} (short);" and the line end.
const char* record_column_line();

// One data line ("*;index;HH:MM:SS;;" channel A ";" channel B, each field ending in ";")
// into out; returns its length, or 0 when out is too small. RECORD_LINE_MAX always fits.
// Allocates nothing: it runs for every frame at interval 0.
inline constexpr std::size_t RECORD_LINE_MAX = 512;
std::size_t record_data_line(char* out, std::size_t capacity, uint32_t index, const char* time_of_day,
                             const LiveFrame& frame);

// Appends to the record file like record_file_append, but keeps the file open from one
// data set to the next (a recording at interval 0 stores a set per frame): each append
// still checks that the open file has its name (not deleted or replaced), is a regular file
// and writable, and writes the whole text with the system's append, or fails. A file put in
// place of a deleted one is opened anew by its name.
class RecordAppender {
  public:
    RecordAppender() = default;
    RecordAppender(const RecordAppender&) = delete;
    RecordAppender& operator=(const RecordAppender&) = delete;
    ~RecordAppender() { close(); }
    // verify false: the open file of that path is written without asking about it again
    // (the caller verifies often enough; an unverified write still fails on a write error).
    int append(const char* path, const char* text, std::size_t length, bool verify = true);
    void close();

  private:
    int fd_ = -1;
    std::string path_;
};

// "MM-DD-YYYY" and "HH:MM:SS" of the local time now.
void record_date_text(char* out, std::size_t capacity);
void record_time_text(char* out, std::size_t capacity);

// Creates (or empties) the file with its first line. 0, or -1 when it cannot be written.
int record_file_create(const char* path);
// Appends text to an existing regular file. 0, or -1 when the path is empty, the file does
// not exist (it is not created) or the text could not be written completely (read-only
// file, full disk, ...).
int record_file_append(const char* path, const char* text, std::size_t length);

// ---- reading a record file back (SHOW GRAPH) ---------------------------------------------
// Longest line taken (longer lines are cut, the rest of the line is skipped).
inline constexpr std::size_t RECORD_READ_LINE_MAX = 511;
// Most points a graph takes; further data lines are counted only.
inline constexpr std::size_t RECORD_GRAPH_POINTS_MAX = 32767;

// Reads one line (without its line end) into line; false at the end of the file. NUL and
// other binary bytes are kept as they are.
bool record_read_line(std::FILE* file, std::string& line);
// Fields of a line split at ";", empty fields skipped, line-end characters removed.
std::vector<std::string> record_line_tokens(const std::string& line);
// Reads up to and including the first line whose first field starts with "#" and returns
// its column names without "#", "index" and "timestamp". False when there is none.
bool record_read_columns(std::FILE* file, std::vector<std::string>& columns);

enum class ColumnKind { Float, Short };
// "(short)" in the label: 16-bit integers; anything else is read as a decimal number.
ColumnKind record_column_kind(const std::string& label);

struct RecordColumnData {
    std::vector<double> index;  // x: the data sets' indexes
    std::vector<double> value;  // y: the chosen column
    std::size_t data_lines = 0; // data lines that carried the column, also beyond the cut
    std::size_t skipped = 0;    // data lines without a readable index or value
};
// Reads the remaining lines: every line whose first field starts with "*" gives its index
// and its column-th data field (0 = the first after the time). Lines of any other kind
// (headers of later recordings, foreign text) are passed over. At most max_points points.
RecordColumnData record_read_column(std::FILE* file, int column, ColumnKind kind,
                                    std::size_t max_points = RECORD_GRAPH_POINTS_MAX);
