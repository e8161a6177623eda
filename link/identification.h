#pragma once
// The two order sequences of the connection panel, callable without it: pairing (search,
// version text, version check, password query) right after a link was opened, and the
// read of the unit's limits, parameter set and linearisation descriptions that accepting
// the connection performs. Progress texts and the operator's answers go through a
// LinkDialog, so that tests and other front ends can run the sequences on their own.

#include "link/serial_com.h"

#include <cstddef>
#include <functional>
#include <string>

// The unit's firmware version, read from the four characters after the first "V" of its
// version text at each pairing; a text without "V" keeps the previous value. 0 until a
// unit named one. The lock functions need 4.05 or later.
extern double uc_version;
// The program's own version, read the same way from its title (set at each pairing).
extern double pc_version;

// Firmware from which the unit knows the password orders.
inline constexpr double PASSWORD_MIN_FIRMWARE = 4.05;

// The linearisation info block as accepting the connection last read it (order 184 at
// 0x1300): channel A's description lines in [0], channel B's in [1], each plain 8-bit
// text ending at a zero byte, or filling its 256 bytes without one. Zero until read.
// The linearisation panel shows them.
inline constexpr int LIN_INFO_BYTES = 256;
extern char unit_lin_info[2][LIN_INFO_BYTES];
// Called by the connection panel when accepting read the info block (the linearisation
// panel sets it to show both descriptions); nullptr = nothing.
extern void (*lin_info_read_hook)(const char* info_a, const char* info_b);

// How a sequence talks to the operator. Either member may be empty: no progress texts, and
// every question answered no.
struct LinkDialog {
    std::function<void(const char* text)> status;
    std::function<bool(const char* title, const char* text)> confirm;
};

// Besides the link's result codes: the operator declined to go on with a unit whose
// firmware version differs from the program's.
inline constexpr int SEQ_VERSION_DECLINED = -1001;

// A link result that lets a sequence go on: 0, and the "new record" variants 3, 4, 5 of an
// order-8 reply, which every caller but the video loop takes as 0.
inline bool link_step_ok(int code) {
    return code == LINK_OK || code == LINK_VIDEO_A || code == LINK_VIDEO_B || code == LINK_VIDEO_AB;
}

// Status-line message and short log text of a sequence's failure. Unlike the link's own
// tables these never come back empty: a press that a transaction took as a user request
// reads as a stop, and a code without a text of its own as an unknown error.
const char* sequence_result_message(int code);
const char* sequence_result_short_text(int code);

// ---- version check ----------------------------------------------------------------------
// The program's title names its version after an "E" ("... E4.05"), a unit's version text
// after a "V". The program pairs as "V" followed by the four characters of its version.
std::string program_version_tag(const char* program_title); // "V4.05"; "" without a version

struct VersionCheck {
    bool unit_has_v = false;   // false: no comparison, uc_version stays
    bool same = false;         // the five characters at the unit's first "V" equal the tag
    bool unit_number = false;  // the four characters after the "V" read as a number
    double unit_version = 0.0; // that number
};
VersionCheck check_versions(const char* unit_text, const char* program_title);

// ---- sequences --------------------------------------------------------------------------
// Pairing, on an open link: order 5 (sensor_number := reply value), order 7 (the version
// text), the version check (question "Mismatch of versions" when it differs), ident_text,
// then, for firmware 4.05 and later, the password query (order 128, value 0). After
// success password_lock_status is -1 (no protection: older firmware or reply 1001) or 1
// (reply 1000); other replies leave it. Returns 0, the failing step's link result, or
// SEQ_VERSION_DECLINED. Each step runs only after the previous one succeeded.
int pair_with_unit(Connect& c, const char* program_title, const LinkDialog& dialog);

// Accepting: lower limits (order 104, value 1) into para_min, upper limits (value 2) into
// para_max, the unit's RAM set (order 2) into para_rd — and into para_pc only when the
// operator answers yes to "Load parameter from RAM" —, then the linearisation info block
// into unit_lin_info. Returns 0 or the failing step's link result; nothing after a failed
// step is read or changed.
int read_limits_and_parameters(Connect& c, const LinkDialog& dialog);
// Called when para_pc has taken the unit's RAM set, so that the parameter panels show it
// (the parameter module sets it to update_PARA(para_pc)). Null: nothing is shown.
extern void (*para_pc_loaded_hook)();

// The text the log shows for an accepted connection, e.g.
//   FOUND SENSOR #00042
//   "R-OPT-MOD7 V4.05
//   {SIM 2ch}"
//   ON COM1, LINKED TO SENSOR
// (a TCP link: ON (AND LINKED TO) SERVER and the host in double quotes). Cut to fit cap.
void compose_found_text(const Connect& c, char* out, std::size_t cap);
// The identification line(s) of that text, without the quotes: an identification
// "name{detail}" becomes "name\n{detail}"; otherwise the text up to its first brace.
std::string split_identification(const char* ident);
