// The status line: result codes to texts, the activity indicator and the rate window.
#include "resources/status_line.h"

#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Codes 0, 3 and 5 count as success: switch_status appends "Done. " and returns 0. Any other code
// replaces the text with its message. -8, -12 and -16 share the "Stopped." of -6 and return -6.
// Codes without a message, such as -14, 2 or -1000, give "Unknown error." and -1000.
TEST(SwitchStatus, AppendsOnSuccessAndWritesTheMessageOtherwise) {
    struct Case {
        int code;
        const char* text;
        int normalised;
    };
    const Case cases[] = {
        {0, "Sending data ... Done. ", 0},
        {3, "Sending data ... Done. ", 0},
        {5, "Sending data ... Done. ", 0},
        {1, "Transmit busy.", 1},
        {-1, "Function call error.", -1},
        {-2, "Error while sending.", -2},
        {-3, "Timeout while sending.", -3},
        {-4, "Timeout while receiving.", -4},
        {-5, "CRC8 error on received frame.", -5},
        {-6, "Stopped.", -6},
        {-8, "Stopped.", -6},
        {-12, "Stopped.", -6},
        {-16, "Stopped.", -6},
        {-7, "Wrong baudrate.", -7},
        {-13, "Insufficient number of bytes.", -13},
        {-17, "No connection established with control unit.", -17},
        {-14, "Unknown error.", -1000},
        {-19, "Received frame too long.", -19},
        {-15, "Unknown error.", -1000},
        {-18, "Unknown error.", -1000},
        {-1000, "Unknown error.", -1000},
        {2, "Unknown error.", -1000},
    };
    for (const Case& c : cases) {
        // Each case starts from the same prefix, so a success shows as the prefix followed by
        // "Done. ".
        char text[STATUS_TEXT_SIZE] = "Sending data ... ";
        EXPECT_EQ(switch_status(c.code, text), c.normalised) << c.code;
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

// Only two characters fit before the terminator of a STATUS_TEXT_SIZE text. Of "Done. " just "Do"
// is kept, and the byte past the buffer's end keeps its 'x'.
TEST(SwitchStatus, AppendingStaysWithinTheText) {
    char text[STATUS_TEXT_SIZE + 1];
    std::memset(text, 'x', sizeof text);
    text[STATUS_TEXT_SIZE - 3] = '\0';
    EXPECT_EQ(switch_status(0, text), 0);
    EXPECT_EQ(std::strlen(text), STATUS_TEXT_SIZE - 1);
    EXPECT_EQ(text[STATUS_TEXT_SIZE], 'x');
    EXPECT_EQ(std::string(text + STATUS_TEXT_SIZE - 3), "Do");
}

class StatusLine : public ::testing::Test {
  protected:
    void SetUp() override { load_live_panels(); }
};

// prog_bar raises the counter by one and shows 100 minus it: 0 becomes 1 and shows 99, 99 becomes
// 100 and shows 0, and 150 becomes 151 and still shows 0.
TEST_F(StatusLine, ProgressBarCountsDownToZero) {
    int counter = 0;
    prog_bar(&counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 99.0);
    counter = 99;
    prog_bar(&counter);
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 0.0);
    counter = 150;
    prog_bar(&counter);
    EXPECT_EQ(counter, 151);
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 0.0);
}

// Frames at 10.05 to 11.95 s stay inside the two-second window, so the text keeps its old rate and
// the busy counter reaches 39, shown as 100 − 39 = 61. The 40th frame at 12.7 s closes the window,
// and the rate is 40 / 2 = 20 although 2.7 s have passed.
TEST_F(StatusLine, RateWindowDividesByTwoSecondsAlways) {
    std::snprintf(str_data, sizeof str_data, "Reading 0 frames per second.");
    LoopRate rate;
    rate.restart(10.0);
    for (int i = 1; i < 40; ++i) rate.frame_shown(10.0 + i * 0.05); // up to 11.95 s: still the window
    EXPECT_EQ(rate.busy_counter, 39);
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Reading 0 frames per second.");
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 61.0);
    rate.frame_shown(12.7); // the 40th frame closes a window of 2.7 s
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Reading 20.000000 frames per second.");
    EXPECT_EQ(rate.frames, 0);
    EXPECT_EQ(rate.window_start, 12.7);
    EXPECT_EQ(rate.busy_counter, 39); // not turned by the frame that closed the window
    // 61 more frames inside the new window take the busy counter from 39 to 100, where it wraps to
    // 0 and the readout shows 100.
    for (int i = 0; i < 61; ++i) rate.frame_shown(12.8);
    EXPECT_EQ(rate.busy_counter, 0); // wraps at 100
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 100.0);
}

TEST_F(StatusLine, LoopEndMessages) {
    show_loop_end(-15);
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Unknown order number.");
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLINE), 0.0);
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 100.0);
    // Codes without a message of their own leave the readouts as they were.
    rt::set_value(graph1, NUMR_STATUSLEFT, 42.0);
    show_loop_end(-13);
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Unknown error.");
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 42.0);
}

} // namespace
