/*
 * Turns link result codes into status texts and shows them, with a countdown value, on graph1; it
 * also colours and dims the two loop buttons on mpanel. switch_status writes its message into a
 * caller's buffer, while loop_error_message returns fixed strings that show_loop_end passes to
 * show_error or show_status. prog_bar and LoopRate::frame_shown both drive NUMR_STATUSLEFT, and
 * frame_shown keeps its last rate text in str_data, reshowing it on every frame.
 */
#include "resources/status_line.h"

#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "runtime/runtime.h"

#include <charconv>
#include <cstdio>
#include <cstring>

int run = 0;
char str_data[STATUS_TEXT_SIZE] = "";
char rec_data[STATUS_TEXT_SIZE] = "";

namespace {

void write_text(char* text, std::size_t capacity, const char* message) {
    if (text == nullptr || capacity == 0) return;
    // Through "%s", so the message is never read as a format. Longer text is cut to capacity - 1
    // characters plus the terminator.
    std::snprintf(text, capacity, "%s", message);
}

// Appends within the buffer; a text that has lost its terminator is cut at the end first.
void append_text(char* text, std::size_t capacity, const char* more) {
    if (text == nullptr || capacity == 0) return;
    // strnlen stops at capacity, so an unterminated buffer is not read past its end. used ==
    // capacity means no terminator was found; the last byte is overwritten and nothing is
    // appended.
    const std::size_t used = strnlen(text, capacity);
    if (used == capacity) {
        text[capacity - 1] = '\0';
        return;
    }
    std::snprintf(text + used, capacity - used, "%s", more);
}

} // namespace

void format_fixed6(double value, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return;
    // to_chars ignores the process locale, which Qt sets from the environment: the
    // status texts keep their decimal point everywhere.
    const auto [end, ec] = std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed, 6);
    *(ec == std::errc() ? end : out) = '\0';
}

int switch_status(int code, char* text, std::size_t capacity) {
    const char* message = nullptr;
    int normalised = code;
    // Codes 0, 3, 4 and 5 append "Done. " to the existing text and return 0. Codes -6, -8 to -12
    // and -16 all become "Stopped." and return -6, and any unlisted code returns -1000.
    switch (code) {
    case 0:
    case 3:
    case 4:
    case 5:
        append_text(text, capacity, "Done. ");
        return 0;
    case 1:
        message = "Transmit busy.";
        break;
    case -1:
        message = "Function call error.";
        break;
    case -2:
        message = "Error while sending.";
        break;
    case -3:
        message = "Timeout while sending.";
        break;
    case -4:
        message = "Timeout while receiving.";
        break;
    case -5:
        message = "CRC8 error on received frame.";
        break;
    case -6:
    case -8:
    case -9:
    case -10:
    case -11:
    case -12:
    case -16:
        message = "Stopped.";
        normalised = -6;
        break;
    case -7:
        message = "Wrong baudrate.";
        break;
    case -13:
        message = "Insufficient number of bytes.";
        break;
    case -17:
        message = "No connection established with control unit.";
        break;
    case -19: // a reply longer than the link takes (the link's own code)
        message = "Received frame too long.";
        break;
    default:
        message = "Unknown error.";
        normalised = -1000;
        break;
    }
    write_text(text, capacity, message);
    return normalised;
}

void prog_bar(int* counter) {
    if (counter == nullptr) return;
    // Counter 0 shows 99, counter 99 shows 0, and every later call stays clamped at 0. The counter
    // is advanced before the value is shown.
    const int left = 99 - *counter;
    ++*counter;
    rt::set_value(graph1, NUMR_STATUSLEFT, left < 0 ? 0.0 : static_cast<double>(left));
}

void show_status(const char* text) {
    rt::set_text(graph1, TEXT_STATUSLINE, text);
}

void show_error(const char* message) {
    rt::set_text(graph1, TEXT_STATUSLINE, message);
    // Sets NUMR_STATUSLINE to 0 and the countdown to full (100), in addition to the text.
    rt::set_value(graph1, NUMR_STATUSLINE, 0.0);
    rt::set_value(graph1, NUMR_STATUSLEFT, 100.0);
}

const char* loop_error_message(int code) {
    switch (code) {
    case 1:
        return "Transmit busy.";
    case -1:
        return "Function call error.";
    case -2:
        return "Error while sending.";
    case -3:
        return "Timeout while sending.";
    case -4:
        return "Timeout while receiving.";
    case -5:
        return "CRC8 error on received frame.";
    case -6:
        return "Stopped.";
    case -7:
        return "Wrong baudrate.";
    case -15:
        return "Unknown order number.";
    case -17:
        return "No connection established with control unit.";
    case -19:
        return "Received frame too long.";
    default:
        return nullptr;
    }
}

void show_loop_end(int code) {
    // Codes without a message (including 0) show "Unknown error." through show_status, which
    // leaves both numeric values unchanged.
    if (const char* message = loop_error_message(code))
        show_error(message);
    else
        show_status("Unknown error.");
}

void loop_buttons_running(int running_button) {
    // Both buttons are dimmed; the running one turns red and the other light grey.
    // loop_buttons_idle restores grey and undims them.
    for (int b : {CBTN_GO, CBTN_VIDEO}) {
        rt::set_dimmed(mpanel, b, true);
        rt::set_color(mpanel, b, rt::Attr::Color,
                      b == running_button ? rt::rgb(255, 0, 0) : rt::rgb(224, 224, 224));
    }
}

void loop_buttons_idle() {
    for (int b : {CBTN_VIDEO, CBTN_GO}) {
        rt::set_color(mpanel, b, rt::Attr::Color, rt::rgb(224, 224, 224));
        rt::set_dimmed(mpanel, b, false);
    }
}

void LoopRate::frame_shown(double now) {
    ++frames;
    // Between windows busy_counter cycles 1..99 then 0, so the value shown counts down 99..1 and
    // then jumps back to 100.
    if (now - window_start > RATE_WINDOW_S) {
        // Always divided by the nominal window: a window that closed late still reports
        // frames / 2.0.
        char rate[64];
        format_fixed6(frames / RATE_WINDOW_S, rate, sizeof rate);
        std::snprintf(str_data, sizeof str_data, "Reading %s frames per second.", rate);
        restart(now);
    } else {
        busy_counter = (busy_counter + 1) % 100;
    }
    show_status(str_data);
    rt::set_value(graph1, NUMR_STATUSLEFT, 100.0 - busy_counter);
}
