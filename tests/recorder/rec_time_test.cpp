/*
 * Checks the recorder's time helpers on fixed tables. recset_to_struct splits interval × count
 * seconds into seconds, minutes, hours and days. inc_sec_on_struct and dec_sec_on_struct step that
 * record by one second, carrying and borrowing. rem_time_to_str writes the remaining-time text
 * within a buffer size, and rem_time_to_perc turns remaining and total time into the percent
 * passed. The tables write a TimeRecord as {sec, min, hour, day}.
 */
#include "recorder/rec_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool same(const TimeRecord& a, const TimeRecord& b) {
    return a.sec == b.sec && a.min == b.min && a.hour == b.hour && a.day == b.day;
}

std::string str(const TimeRecord& t) {
    return std::to_string(t.day) + "d " + std::to_string(t.hour) + ":" + std::to_string(t.min) + ":" +
           std::to_string(t.sec);
}

// For example, 1 × 1000 = 1000 s = 16 min 40 s, and 61 × 61 = 3721 s = 1 h 2 min 1 s. Likewise,
// 3600 × 32767 = 117961200 s = 1365 days and 7 h.
TEST(RecTime, IntervalTimesCountSplitsIntoTheFields) {
    const struct {
        uint16_t interval, count;
        TimeRecord want;
    } cases[] = {
        {2, 3, {6, 0, 0, 0}},
        {0, 1000, {0, 0, 0, 0}},
        {1, 1000, {40, 16, 0, 0}},
        {61, 61, {1, 2, 1, 0}},
        {3600, 24, {0, 0, 0, 1}},
        {3600, 32767, {0, 0, 7, 1365}},
        // Both factors at their 16-bit maximum: the product needs all 32 bits.
        {65535, 65535, {45, 3, 18, 49708}},
    };
    for (const auto& c : cases) {
        // The fields start at 9, so any field the call leaves unwritten shows up as a mismatch.
        TimeRecord t{9, 9, 9, 9};
        recset_to_struct(t, c.interval, c.count);
        EXPECT_TRUE(same(t, c.want)) << c.interval << " x " << c.count << " gave " << str(t);
    }
}

// Each case steps the same start once up and once down. The carries reach from seconds through
// minutes and hours into days, and the borrows run back down.
TEST(RecTime, OneSecondUpAndDownCarriesAndBorrows) {
    const struct {
        TimeRecord from, up, down;
    } cases[] = {
        {{5, 5, 5, 5}, {6, 5, 5, 5}, {4, 5, 5, 5}},
        {{59, 0, 0, 0}, {0, 1, 0, 0}, {58, 0, 0, 0}},
        {{59, 59, 0, 0}, {0, 0, 1, 0}, {58, 59, 0, 0}},
        {{59, 59, 23, 0}, {0, 0, 0, 1}, {58, 59, 23, 0}},
        {{0, 1, 0, 0}, {1, 1, 0, 0}, {59, 0, 0, 0}},
        {{0, 0, 1, 0}, {1, 0, 1, 0}, {59, 59, 0, 0}},
        {{0, 0, 0, 2}, {1, 0, 0, 2}, {59, 59, 23, 1}},
        // Days never go below 0: the borrow from day 0 is lost.
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {59, 59, 23, 0}},
    };
    for (const auto& c : cases) {
        TimeRecord up = c.from, down = c.from;
        inc_sec_on_struct(up);
        dec_sec_on_struct(down);
        EXPECT_TRUE(same(up, c.up)) << str(c.from) << " + 1 s gave " << str(up);
        EXPECT_TRUE(same(down, c.down)) << str(c.from) << " - 1 s gave " << str(down);
    }
}

TEST(RecTime, TextTakesThePartsThatFit) {
    const TimeRecord t{4, 3, 2, 1};
    const struct {
        std::size_t size;
        const char* want;
    } cases[] = {
        {63, "1 Days, 2 Hours, 3 Min., 4 Sec., "},
        {256, "1 Days, 2 Hours, 3 Min., 4 Sec., "},
        {10, "1 Days, "},
        // "1 Days, " leaves 10 bytes: room for the hours, then no more.
        {18, "1 Days, 2 Hours, "},
        {9, ""},
        {1, ""},
    };
    for (const auto& c : cases) {
        char text[300];
        // Filling with 'x' lets the check at text[size] catch any write past the given size.
        std::fill(std::begin(text), std::end(text), 'x');
        // A size of 10 holds only the days part, and a size of 9 already gives an empty text.
        rem_time_to_str(t, text, c.size);
        EXPECT_STREQ(text, c.want) << "size " << c.size;
        EXPECT_EQ(text[c.size], 'x') << "wrote beyond size " << c.size;
    }
    char text[63];
    // The days field is printed in full, with no cap on its width.
    rem_time_to_str(TimeRecord{0, 0, 0, 123456789}, text, sizeof text);
    EXPECT_STREQ(text, "123456789 Days, 0 Hours, 0 Min., 0 Sec., ");
}

// For example, 3 s left of 6 s gives 50, and 12 h left of one day also gives 50. A zero total
// gives 100 whatever remains.
TEST(RecTime, PercentOfTheTotalThatHasPassed) {
    const struct {
        TimeRecord remaining, total;
        double want;
    } cases[] = {
        {{6, 0, 0, 0}, {6, 0, 0, 0}, 0.0},   {{3, 0, 0, 0}, {6, 0, 0, 0}, 50.0},
        {{0, 0, 0, 0}, {6, 0, 0, 0}, 100.0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, 100.0},
        {{5, 0, 0, 0}, {0, 0, 0, 0}, 100.0}, {{0, 0, 12, 0}, {0, 0, 0, 1}, 50.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rem_time_to_perc(c.remaining, c.total), c.want)
            << str(c.remaining) << " of " << str(c.total);
}

} // namespace
