/*
 * Drives the connection tab. Callbacks registered by name read the tab's controls and turn a port,
 * device path or host into an open link through init_rs232 or init_tcp. From there they pair with
 * the unit, read its limits and parameters, or change its baud rate. Every outcome goes through
 * connect_update_gui, which appends to the connection log, sets the status line and dims or undims
 * the eight link-dependent controls. The global connect record carries the link state between
 * these steps, and exch_active keeps pairing, acceptance and baud change from running under a
 * transaction. register_tab1_callbacks must run first, since it sets the program title used for
 * pairing and window titles.
 */
#include "link/tab1_ctrl.h"

#include "link/identification.h"
#include "link/orders.h"
#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "runtime/runtime.h"
#include "resources/status_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

// Empty until apply_panel_id stores a text, which that function always cuts to fit and terminates
// within PANEL_ID_SIZE bytes.
char panel_id[PANEL_ID_SIZE] = "";

namespace {

// Typed into the panel ID field, it opens the service password field instead of becoming
// the panel ID. Eight lower-case letters, compared with the whole text.
constexpr const char* SERVICE_KEYWORD = "techmode";

// The port and host combo boxes keep this many entries, and history_to_top trims anything past it.
constexpr int HISTORY_MAX = 8;
// Values of the RING_COMMODE ring; for any other value open_link opens nothing.
constexpr int MODE_RS232 = 0;
constexpr int MODE_TCP = 1;
// A device path takes serial slot 0, which no COM number uses.
constexpr int DEVICE_PATH_SLOT = 0;

// Empty until register_tab1_callbacks stores the caller's pointer; only the pointer is kept, so
// the text must outlive every use here.
const char* g_program_title = "";

// Goes through the shared str_data buffer, so a text longer than that buffer is cut before
// show_status sees it.
void status_line(const char* text) {
    std::snprintf(str_data, sizeof str_data, "%s", text);
    show_status(str_data);
}

// Strips spaces, tabs, CR and LF at both ends, so "  COM3 \n" gives "COM3"; an all-blank text
// gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A whole text of decimal digits with a value in [lo, hi]; -1 otherwise.
int decimal_in_range(std::string_view s, int lo, int hi) {
    // The digit check comes first because from_chars would accept a leading minus sign. A value
    // too large for int makes from_chars fail, which also gives -1. Example: "007" in [0, 255]
    // gives 7, and "300" gives -1.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return -1;
    int n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) return -1;
    return n;
}

// Moves entry to the top of a combo box's list (no duplicate), selects it, and keeps at
// most HISTORY_MAX entries.
void history_to_top(int control, const std::string& entry) {
    // Deleting an equal entry before inserting keeps the list free of duplicates, so committing
    // "COM3" again moves it to the top rather than adding a second copy.
    const int n = rt::ring_count(tab1, control);
    for (int i = 0; i < n; ++i) {
        if (rt::ring_label(tab1, control, i) == entry) {
            rt::ring_delete(tab1, control, i);
            break;
        }
    }
    rt::ring_insert(tab1, control, 0, entry, 0);
    rt::ring_set_index(tab1, control, 0);
    // Trimming after the insert means the entries dropped are the oldest ones at the bottom.
    if (rt::ring_count(tab1, control) > HISTORY_MAX) rt::ring_delete(tab1, control, HISTORY_MAX, -1);
}

// The field shows the list's first entry again.
void history_revert(int control) {
    // A refused text is thrown away: selecting index 0 puts the current top entry back into the
    // field, and an empty list leaves the field blank.
    if (rt::ring_count(tab1, control) > 0)
        rt::ring_set_index(tab1, control, 0);
    else
        rt::set_text(tab1, control, "");
}

// Bundles the status and confirm callbacks that the pairing and acceptance routines use, so their
// messages and questions appear on this panel.
LinkDialog panel_dialog() {
    LinkDialog d;
    d.status = [](const char* text) { status_line(text); };
    d.confirm = [](const char* title, const char* text) { return rt::popups().confirm(title, text); };
    return d;
}

// A failed pairing or acceptance: the message on the status line, the short text in the
// log's protocol-error block, and the link marked lost.
void sequence_failed(int code) {
    // Passing protocol_error 1 makes connect_update_gui clear the identification and mark a
    // connected record as not connected.
    status_line(sequence_result_message(code));
    std::snprintf(connect.status_text, sizeof connect.status_text, "%s", sequence_result_short_text(code));
    connect_update_gui(connect, 1);
}

} // namespace

// Acts on three controls of tab1 and five of the main panel; connect_update_gui calls it with the
// link state after every report.
void set_link_controls_dimmed(bool dimmed) {
    for (int control : {CMDB_COMACCEPT, CMDB_CHANGEBAUD, CMDB_EXPORT_HWFILE})
        rt::set_dimmed(tab1, control, dimmed);
    for (int control : {CBTN_SEND, CBTN_GET, CBTN_GO, CBTN_VIDEO, CBTN_STOP})
        rt::set_dimmed(mpanel, control, dimmed);
}

namespace {

// Opens the link the panel describes. Returns the open's result (1 connected), or -1 when
// the port or TCP port field does not name one (nothing is opened then).
int open_link() {
    // The mode decides which inputs count: the baud ring and port history for RS232, and the port
    // field and host history for TCP.
    const int mode = static_cast<int>(rt::get_value(tab1, RING_COMMODE));
    if (mode == MODE_RS232) {
        const int index = static_cast<int>(rt::get_value(tab1, RING_SELBAUD));
        // The port is read from the combo's first entry, not from the field text, so a typed text
        // that CC_COMB_SELPORT refused never reaches the open.
        const std::string entry = port_history_entry(rt::ring_label(tab1, COMB_SELPORT, 0));
        if (entry.empty()) {
            status_line("Invalid port.");
            return -1;
        }
        // A device path is copied into connect.device and opened through the fixed slot instead of
        // a COM number.
        if (entry[0] == '/') {
            std::snprintf(connect.device, sizeof connect.device, "%s", entry.c_str());
            return init_rs232(connect, DEVICE_PATH_SLOT, index, 1);
        }
        // Clearing the device field keeps an earlier path from being reused. Here the entry is
        // "COM" plus digits, so "COM7" opens slot 7.
        connect.device[0] = '\0';
        return init_rs232(connect, decimal_in_range(std::string_view(entry).substr(3), 0, 255), index, 1);
    }
    if (mode == MODE_TCP) {
        // The port field is trimmed and must be a whole number from 1 to 65535: " 502 " gives 502,
        // and "0" is refused with a message.
        const int port = decimal_in_range(trimmed(rt::get_text(tab1, TEXT_PORTNUM)), 1, 65535);
        if (port < 0) {
            status_line("Invalid port number.");
            return -1;
        }
        // The host is the first history entry, passed on as typed.
        return init_tcp(connect, port, rt::ring_label(tab1, COMB_IPADDRESS, 0).c_str(), 1);
    }
    return -1;
}

void pair() {
    // A result of -1 means nothing was opened and a message is already shown, so the log is left
    // alone.
    const int opened = open_link();
    if (opened < 0) return;
    // The log is updated for every attempt that reached the open, successful or not; only a result
    // of 1 goes on to pairing.
    connect_update_gui(connect, 0);
    if (opened != 1) return;
    const int rc = pair_with_unit(connect, g_program_title, panel_dialog());
    if (rc != LINK_OK) {
        sequence_failed(rc);
        return;
    }
    // Only a successful pairing makes the accept button usable here.
    rt::set_dimmed(tab1, CMDB_COMACCEPT, false);
}

// Example: title "T" and panel ID "X" give "T - X - Main"; with no ID the result is "T - Main".
std::string window_title(const char* suffix) {
    std::string title = g_program_title;
    if (panel_id[0] != '\0') title += std::string(" - ") + panel_id;
    return title + suffix;
}

} // namespace

// ---- log and link-dependent controls ---------------------------------------------------------

void connect_update_gui(Connect& c, int protocol_error) {
    // State 0 means the record is not connected (connected is 0 or below), -1 means a connected
    // record with a protocol error, and 1 covers all other cases.
    const int state = c.connected <= 0 ? 0 : (protocol_error != 0 ? -1 : 1);
    // An empty line separates this report from the previous one in the log.
    rt::textbox_append(tab1, TEXT_CONNECTSTAT, "");
    if (state == -1) {
        // The protocol error ends the link in the record itself, so later callers see it as not
        // connected.
        c.connected = 0;
        c.ident_text[0] = '\0';
        rt::textbox_append(tab1, TEXT_CONNECTSTAT, "CONNECT PROTOCOL ERROR:");
    }
    rt::textbox_append(tab1, TEXT_CONNECTSTAT, c.status_text);
    // A good link with an empty identification leaves the status line as it was.
    if (state != 1)
        status_line("No connection");
    else if (c.ident_text[0] != '\0')
        status_line(c.ident_text);

    const int lines = rt::textbox_line_count(tab1, TEXT_CONNECTSTAT);
    const int visible = rt::get_attr(tab1, TEXT_CONNECTSTAT, rt::Attr::VisibleLines);
    rt::set_attr(tab1, TEXT_CONNECTSTAT, rt::Attr::FirstVisibleLine, std::max(0, lines - visible));

    // The link-dependent controls are usable only in state 1.
    set_link_controls_dimmed(state != 1);
}

// ---- panel ID ------------------------------------------------------------------------------

void apply_panel_id(const char* text) {
    // A null text sets an empty ID.
    std::size_t n = text ? std::strlen(text) : 0;
    // Texts longer than 63 bytes are cut. Example: 62 ASCII bytes followed by a two-byte character
    // put n at 63, on that character's second byte, so the loop backs off to 62 and drops the
    // whole character.
    if (n > PANEL_ID_SIZE - 1) {
        n = PANEL_ID_SIZE - 1;
        // Never keep half of a multi-byte character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    // Copies exactly n bytes and terminates them, then pushes the same ID to both fields and both
    // window titles.
    std::memcpy(panel_id, text ? text : "", n);
    panel_id[n] = '\0';
    rt::set_text(tab5, EDIT_IDENTIFIER, panel_id);
    rt::set_text(tab1, TEXT_PANELID, panel_id);
    rt::set_panel_title(mpanel, window_title(" - Main"));
    rt::set_panel_title(osci1, window_title(" - Oscillograph"));
}

// ---- port history --------------------------------------------------------------------------

std::string port_history_entry(const std::string& typed) {
    // Whitespace at the ends is ignored before the entry is judged.
    const std::string_view t = trimmed(typed);
    if (t.empty()) return {};
    if (t[0] == '/') {
        // A path is refused if it holds a control character or DEL, or if it would not fit in
        // connect.device with its terminator.
        const bool printable = std::none_of(
            t.begin(), t.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
        if (!printable || t.size() >= sizeof connect.device) return {};
        return std::string(t);
    }
    std::string_view digits = t;
    // Only the all-upper or all-lower prefix is stripped, so "Com7" keeps its letters and is
    // refused as not decimal.
    if (t.size() >= 3 && (t.substr(0, 3) == "COM" || t.substr(0, 3) == "com")) digits = t.substr(3);
    const int port = decimal_in_range(digits, 0, 255);
    if (port < 0) return {};
    // The number is written back without leading zeros, so "com007" and " 7" both become "COM7";
    // "256" is refused.
    return "COM" + std::to_string(port);
}

// ---- callbacks -----------------------------------------------------------------------------

int CC_RING_COMMODE(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // Any mode value other than TCP shows the RS232 controls.
    const bool tcp = static_cast<int>(rt::get_value(tab1, RING_COMMODE)) == MODE_TCP;
    rt::set_visible(tab1, COMB_SELPORT, !tcp);
    rt::set_visible(tab1, RING_SELBAUD, !tcp);
    rt::set_visible(tab1, COMB_IPADDRESS, tcp);
    rt::set_visible(tab1, TEXT_PORTNUM, tcp);
    return 0;
}

int CC_COMB_SELPORT(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // The typed text is normalized before it enters the history, so "com3" is stored as "COM3".
    const std::string entry = port_history_entry(rt::get_text(tab1, COMB_SELPORT));
    if (entry.empty())
        history_revert(COMB_SELPORT);
    else
        history_to_top(COMB_SELPORT, entry);
    return 0;
}

int CC_COMB_IPADDRESS(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // Names and addresses are taken as typed; only an empty field names no server.
    const std::string host = rt::get_text(tab1, COMB_IPADDRESS);
    if (trimmed(host).empty())
        history_revert(COMB_IPADDRESS);
    else
        history_to_top(COMB_IPADDRESS, host);
    return 0;
}

int CC_CMDB_TRYCONNECT(int, int, int event, void*, int d1, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Only a key that operates the button pairs; Tab and the arrows move the focus on.
    const bool key = event == rt::EVT_KEYPRESS && rt::key_operates_button(d1);
    if (event != rt::EVT_COMMIT && !key) return 0;
    // Reopening the port under a running transaction would pull the link from under it.
    if (exch_active == 0) pair();
    // A key that paired is not also handed to the button (a space would press it again).
    return key ? 1 : 0;
}

int CC_CMDB_COMACCEPT(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Like pairing and the baud change, acceptance is skipped while an exchange is running.
    if (event != rt::EVT_COMMIT || exch_active != 0) return 0;
    // Reads limits and parameters over the paired link; any result other than LINK_OK is reported
    // and the link is marked lost.
    const int rc = read_limits_and_parameters(connect, panel_dialog());
    if (rc != LINK_OK) {
        sequence_failed(rc);
        return 0;
    }
    // The optional hook receives the two values now held in unit_lin_info.
    if (lin_info_read_hook) lin_info_read_hook(unit_lin_info[0], unit_lin_info[1]);
    // The found text replaces the record's status text before the log is written.
    compose_found_text(connect, connect.status_text, sizeof connect.status_text);
    connect_update_gui(connect, 0);
    return 0;
}

int CC_CMDB_CHANGEBAUD(int, int, int event, void*, int, int) {
    // Indexed by the baud ring's index; an index outside the five texts shows "Failure!" instead.
    static const char* const reset_texts[] = {
        "Connection reset: b:9600, d:8, s:1, p:None",   "Connection reset: b:19200, d:8, s:1, p:None",
        "Connection reset: b:38400, d:8, s:1, p:None",  "Connection reset: b:57600, d:8, s:1, p:None",
        "Connection reset: b:115200, d:8, s:1, p:None",
    };
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || exch_active != 0) return 0;
    const int index = static_cast<int>(rt::get_value(tab1, RING_SELBAUD));
    // Sends ORD_BAUD with the ring index as its argument and no data buffers.
    const int rc = exchange_frame(connect, ORD_BAUD, index, nullptr, 0, nullptr, 0, nullptr);
    if (link_step_ok(rc)) {
        status_line(index >= 0 && index < 5 ? reset_texts[index] : "Failure!");
    } else {
        // A failed exchange only sets the messages; the link state is not changed here.
        status_line(sequence_result_message(rc));
        std::snprintf(connect.status_text, sizeof connect.status_text, "%s", sequence_result_short_text(rc));
    }
    // Pair again at once, at the ring's rate, which the unit now expects.
    rt::set_active_control(tab1, CMDB_TRYCONNECT);
    // The synthetic key goes to the pair button because that button was just made the active
    // control.
    rt::fake_keystroke(rt::KEY_VIRTUAL);
    return 0;
}

int CC_CMDB_DISCONNECT(int, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    // Calls init_rs232 with -1 as its last argument, whichever mode is selected, and then rewrites
    // the log.
    init_rs232(connect, 0, 0, -1);
    connect_update_gui(connect, 0);
    return 0;
}

int CC_TEXT_PANELID(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    const std::string text = rt::get_text(tab1, TEXT_PANELID);
    // Only the exact lower-case text matches, so "TechMode" becomes the panel ID.
    if (text == SERVICE_KEYWORD) {
        rt::set_visible(tab1, TEXT_PANELID, false);
        rt::set_visible(tab1, DECO3, false);
        rt::set_visible(tab1, DECO4, true);
        rt::set_text(tab1, PWDC_PASSWORD, "");
        rt::set_visible(tab1, PWDC_PASSWORD, true);
        rt::set_active_control(tab1, PWDC_PASSWORD);
        // The field is refilled with the current ID, so the keyword is neither kept in the field
        // nor applied.
        rt::set_text(tab1, TEXT_PANELID, panel_id);
        return 0;
    }
    apply_panel_id(text.c_str());
    return 0;
}

int CC_TEXT_CONNECTSTAT(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // A double click empties the log.
    if (event == rt::EVT_LEFT_DOUBLE_CLICK) rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
    return 0;
}

void register_tab1_callbacks(const char* program_title) {
    // A null title is kept as an empty string.
    g_program_title = program_title ? program_title : "";
    rt::register_callback("CC_RING_COMMODE", CC_RING_COMMODE);
    rt::register_callback("CC_COMB_SELPORT", CC_COMB_SELPORT);
    rt::register_callback("CC_COMB_IPADDRESS", CC_COMB_IPADDRESS);
    rt::register_callback("CC_CMDB_TRYCONNECT", CC_CMDB_TRYCONNECT);
    rt::register_callback("CC_CMDB_COMACCEPT", CC_CMDB_COMACCEPT);
    rt::register_callback("CC_CMDB_CHANGEBAUD", CC_CMDB_CHANGEBAUD);
    rt::register_callback("CC_CMDB_DISCONNECT", CC_CMDB_DISCONNECT);
    rt::register_callback("CC_TEXT_PANELID", CC_TEXT_PANELID);
    rt::register_callback("CC_TEXT_CONNECTSTAT", CC_TEXT_CONNECTSTAT);
    // From here on the link code reports connection changes through connect_update_gui.
    connection_changed_hook = connect_update_gui;
}
