/*
 * Arithmetic and text for the recorder's day, hour, minute and second records. It covers building
 * a record from interval × count, stepping it by one second, converting it to plain seconds, and
 * formatting it as text and as a percentage.
 */
#include "recorder/rec_time.h"

#include <cstdio>
#include <cstring>

void recset_to_struct(TimeRecord& t, uint16_t interval, uint16_t count) {
    // The product is taken in 32 bits. The largest case, 65535 × 65535 = 4294836225, still fits.
    // Example: 3 × 30000 = 90000 s gives 1 d 1 h 0 min 0 s.
    const uint32_t total = uint32_t{interval} * uint32_t{count};
    t.sec = static_cast<int32_t>(total % 60);
    t.min = static_cast<int32_t>((total / 60) % 60);
    t.hour = static_cast<int32_t>((total / 3600) % 24);
    t.day = static_cast<int32_t>(total / 86400);
}

void inc_sec_on_struct(TimeRecord& t) {
    if (++t.sec < 60) return;
    t.sec = 0;
    if (++t.min < 60) return;
    t.min = 0;
    if (++t.hour < 24) return;
    t.hour = 0;
    ++t.day;
}

void dec_sec_on_struct(TimeRecord& t) {
    if (--t.sec >= 0) return;
    t.sec = 59;
    if (--t.min >= 0) return;
    t.min = 59;
    if (--t.hour >= 0) return;
    t.hour = 23;
    // Hours, minutes and seconds have already wrapped to 23:59:59, so at day 0 only the day stays
    // unchanged.
    if (t.day > 0) --t.day;
}

int64_t time_record_seconds(const TimeRecord& t) {
    // Computed in 64 bits so that a large day count times 86400 does not overflow.
    return int64_t{t.day} * 86400 + int64_t{t.hour} * 3600 + int64_t{t.min} * 60 + t.sec;
}

void rem_time_to_str(const TimeRecord& t, char* text, std::size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    constexpr std::size_t kRoom = 9; // a part needs more than this many free bytes
    // The days part is only written once more than 9 bytes are free. snprintf then cuts the text
    // to fit and always ends it with a NUL.
    if (size <= kRoom) return;
    std::snprintf(text, size, "%i Days, ", static_cast<int>(t.day));
    const struct {
        const char* format;
        int32_t value;
    } parts[] = {{"%i Hours, ", t.hour}, {"%i Min., ", t.min}, {"%i Sec., ", t.sec}};
    for (const auto& part : parts) {
        const std::size_t used = std::strlen(text);
        // used is the length written so far. For example, with size 20 and "0 Days, " taking 8
        // bytes, 12 are free, so the hours part follows. After that only 2 bytes are left, so the
        // loop stops.
        if (size - used <= kRoom) break;
        std::snprintf(text + used, size - used, part.format, static_cast<int>(part.value));
    }
}

double rem_time_to_perc(const TimeRecord& remaining, const TimeRecord& total) {
    const int64_t t = time_record_seconds(total);
    if (t == 0) return 100.0;
    // Example: 125 s remaining of 500 s gives 100 − 25 = 75.0 percent done.
    return 100.0 - static_cast<double>(time_record_seconds(remaining)) * 100.0 / static_cast<double>(t);
}
