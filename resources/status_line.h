#pragma once
// The status line of the live data panel (TEXT_STATUSLINE, NUMR_STATUSLINE, NUMR_STATUSLEFT
// on GRAPH1) and the state that the two mode loops share with the callbacks that run while
// they wait for the unit.
//
// This library sits below the link and the parameter modules: the connection panel, the
// parameter transfer and the file helpers build their texts in str_data and turn result
// codes into messages with switch_status, so it depends on the runtime layer only.

#include <cstddef>

inline constexpr std::size_t STATUS_TEXT_SIZE = 256;

// Mode loop state: 0 no loop (or the loop ends after this iteration), 1 the next iteration
// polls, 2 the next iteration waits for a frame the unit sends on its own. Each iteration
// sets it to 0 and the handler of its result sets it again to go on; STOP sets it to 0.
extern int run;

extern char str_data[STATUS_TEXT_SIZE]; // the status-line text being built
extern char rec_data[STATUS_TEXT_SIZE]; // the recorder's progress text

// Turns a result code into status text: success codes (0, 3, 4, 5) append "Done. ",
// every other code replaces the text with its message. Returns the normalised code (0,
// the error code, -6 for every user request, -1000 for codes without a message). The
// text is always terminated within capacity bytes.
int switch_status(int code, char* text, std::size_t capacity = STATUS_TEXT_SIZE);

// Activity indicator for long file operations: NUMR_STATUSLEFT := 99 − counter (0 once
// negative), then the counter goes up by one.
void prog_bar(int* counter);

// value with six decimals and a decimal point whatever the locale (the "%f" of the texts).
void format_fixed6(double value, char* out, std::size_t capacity);

// TEXT_STATUSLINE := text.
void show_status(const char* text);
// An error that ends an operation: the message, with the progress readouts at "nothing
// done" (NUMR_STATUSLINE 0, NUMR_STATUSLEFT 100).
void show_error(const char* message);

// The message with which a mode loop ends for a link result or stop request; nullptr for
// codes the loops do not end with a message of their own ("Unknown error." is shown
// then, without touching the readouts).
const char* loop_error_message(int code);
// Ends a mode loop's display for code: show_error(message), or "Unknown error." alone.
void show_loop_end(int code);

// Run buttons of MPANEL. While a loop runs, CBTN_GO and CBTN_VIDEO are dimmed and the
// running mode's button is red; idle, both are grey and operable.
void loop_buttons_running(int running_button);
void loop_buttons_idle();

// Frame rate of a mode loop. Every frame counts in the current window; when more than
// 2.0 s have passed the rate (frames / 2.0) goes into str_data and a new window starts,
// otherwise busy_counter turns (0..99) as a sign of life. Either way the status line
// shows str_data and NUMR_STATUSLEFT 100 − busy_counter.
struct LoopRate {
    int frames = 0;
    double window_start = 0.0;
    int busy_counter = 0;

    void restart(double now) {
        frames = 0;
        window_start = now;
    }
    void frame_shown(double now);
};

inline constexpr double RATE_WINDOW_S = 2.0;
