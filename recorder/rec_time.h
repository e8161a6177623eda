#pragma once
// Time records of the data recorder: the total and the remaining (or elapsed) time of a
// recording, and the waiting time of "AUTO TRIGGERED". Core code: no Qt, no runtime layer.

#include <cstddef>
#include <cstdint>

// Seconds 0..59, minutes 0..59, hours 0..23, days (unbounded, never below 0).
struct TimeRecord {
    int32_t sec;
    int32_t min;
    int32_t hour;
    int32_t day;
};
static_assert(sizeof(TimeRecord) == 16, "four int32 fields in this order");

// t := interval × count seconds, split into days, hours, minutes and seconds.
void recset_to_struct(TimeRecord& t, uint16_t interval, uint16_t count);
// One second more, with the carries into minutes, hours and days.
void inc_sec_on_struct(TimeRecord& t);
// One second less; a field below 0 becomes its maximum and borrows from the next. Days
// never go below 0, so 0 d 00:00:00 becomes 0 d 23:59:59.
void dec_sec_on_struct(TimeRecord& t);
// The whole record in seconds.
int64_t time_record_seconds(const TimeRecord& t);

// "D Days, H Hours, M Min., S Sec., ": each part is appended only while more than 9 bytes
// of size are free, so a short buffer gets the leading parts; size 9 or less gets an empty
// text (size 0: nothing is written).
void rem_time_to_str(const TimeRecord& t, char* text, std::size_t size);
// 100 − remaining × 100 / total (in seconds); 100.0 when the total is 0.
double rem_time_to_perc(const TimeRecord& remaining, const TimeRecord& total);
