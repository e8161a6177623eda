/*
 * Turns one or two assembled oscillograph records into semicolon-separated text and stores that
 * text on disk through a temporary file. records_text builds the header from the channels and time
 * column that are present. It then emits one line per sample, with each channel's five columns
 * produced by channel_columns. write_text_file does not depend on the record format.
 */
#include "display/record_file.h"

#include "display/osci_record.h"

#include <charconv>
#include <cstdio>
#include <unistd.h>

namespace {

void channel_columns(std::string& out, uint16_t w) {
    out += ';';
    char digits[8];
    // The masked analog value is at most 4095, so it has four digits and always fits the
    // eight-character buffer.
    const auto end = std::to_chars(digits, digits + sizeof digits, w & SAMPLE_ANALOG).ptr;
    out.append(digits, end);
    for (uint16_t bit : {SAMPLE_IN0, SAMPLE_IN1, SAMPLE_BEGIN, SAMPLE_END}) {
        out += ';';
        out += (w & bit) ? '1' : '0';
    }
}

} // namespace

std::string records_text(const uint16_t* a, const uint16_t* b, double ms_per_sample) {
    std::string out = "SAMPLE";
    if (ms_per_sample > 0) out += ";TIME [ms]";
    if (a) out += ";A;A IN0;A IN1;A EVAL BEGIN;A EVAL END";
    if (b) out += ";B;B IN0;B IN1;B EVAL BEGIN;B EVAL END";
    out += '\n';
    // Reserves about 48 characters per sample line, so the 1024 appends seldom reallocate.
    out.reserve(out.size() + RECORD_SAMPLES * 48);
    char number[32];
    for (int i = 0; i < RECORD_SAMPLES; ++i) {
        out.append(number, std::to_chars(number, number + sizeof number, i).ptr);
        if (ms_per_sample > 0) {
            out += ';';
            // Example: sample 3 at 0.5 ms per sample prints 1.500000.
            out.append(number, std::to_chars(number, number + sizeof number, i * ms_per_sample,
                                             std::chars_format::fixed, 6)
                                   .ptr);
        }
        if (a) channel_columns(out, a[i]);
        if (b) channel_columns(out, b[i]);
        out += '\n';
    }
    return out;
}

int write_text_file(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return -1;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // fsync runs before the rename so the data reaches storage first. Any failed step leaves ok
    // false, and the temporary file is removed instead of renamed.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return 0;
    std::remove(tmp.c_str());
    return -1;
}
