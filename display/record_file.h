#pragma once
// The records shown in the oscillograph window as a semicolon-separated file.

#include <cstdint>
#include <string>

// One line per sample: the sample index, the time in milliseconds when `ms_per_sample` is
// given (> 0), then for each given channel (a or b may be null) its analog value, IN0,
// IN1, evaluation begin and end (0/1). A header line names the columns.
std::string records_text(const uint16_t* a, const uint16_t* b, double ms_per_sample);

// Writes text into a temporary file beside path and renames it over path, so that a
// failed write leaves the old file. Returns 0, or -1 when the file could not be written.
int write_text_file(const std::string& path, const std::string& text);
