/*
 * Runs the connection panel's two order sequences, pairing and reading the unit's data, and builds
 * the texts shown for their results. pair_with_unit sends the search, version and password orders
 * through exchange_frame. It reads version numbers from the unit's text and the program title and
 * compares them. It keeps the results in the globals uc_version, pc_version and
 * password_lock_status and in Connect. read_limits_and_parameters runs afterwards on the same
 * link, filling the parameter records and unit_lin_info. Questions and progress go through
 * LinkDialog, so an empty confirm answers every question no.
 */
#include "link/identification.h"

#include "access/lock_state.h"
#include "link/orders.h"
#include "parameters/para_record.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

// Written only by pair_with_unit, and only when the unit's text yields a number.
double uc_version = 0.0;
double pc_version = 0.0;
char unit_lin_info[2][LIN_INFO_BYTES] = {};
void (*lin_info_read_hook)(const char* info_a, const char* info_b) = nullptr;

namespace {

// The tag is "V" plus four characters, five in all; check_versions compares exactly that many.
constexpr int VERSION_TAG_CHARS = 5; // "V" and four characters: "V4.05"
// Order 7 is read as every word of the reply into a 256-byte buffer.
constexpr int VERSION_REPLY_WORDS = 128;

void say(const LinkDialog& d, const char* text) {
    if (d.status) d.status(text);
}

bool ask(const LinkDialog& d, const char* title, const char* text) {
    return d.confirm && d.confirm(title, text);
}

// The four characters after position `at` read as a decimal number. std::from_chars
// ignores the process locale, which Qt sets from the environment: "4.05" stays 4.05 under
// a locale with a decimal comma.
bool read_version_number(const char* text, double* out) {
    // At most four characters are copied and the copy stops at a NUL, so "4.05xyz" reads as 4.05.
    // Parsing fails when the first character is not part of a number.
    char digits[5] = {};
    std::size_t n = 0;
    while (n < 4 && text[n] != '\0') {
        digits[n] = text[n];
        ++n;
    }
    const auto [end, ec] = std::from_chars(digits, digits + n, *out, std::chars_format::fixed);
    return ec == std::errc() && end != digits;
}

// Position of the first capital letter `mark` followed by a digit, or null.
const char* version_mark(const char* text, char mark) {
    // A mark followed by something other than a digit is skipped, and the search goes on to the
    // next one.
    for (const char* p = std::strchr(text, mark); p != nullptr; p = std::strchr(p + 1, mark))
        if (p[1] >= '0' && p[1] <= '9') return p;
    return nullptr;
}

template <std::size_t N> void put_text(char (&dst)[N], const std::string& text) {
    // snprintf truncates to N - 1 characters and always terminates.
    std::snprintf(dst, N, "%s", text.c_str());
}

// A press taken from the queue while a sequence waits ends it as a stop.
int as_link_result(int code) {
    // Each of the seven request codes maps to LINK_STOP; all other codes pass unchanged.
    switch (code) {
    case LINK_REQ_SEND:
    case LINK_REQ_GET:
    case LINK_REQ_MANUALREC:
    case LINK_REQ_STARTREC:
    case LINK_REQ_STOPREC:
    case LINK_REQ_NORM:
    case LINK_REQ_RESET:
        return LINK_STOP;
    default:
        return code;
    }
}

} // namespace

const char* sequence_result_message(int code) {
    if (code == SEQ_VERSION_DECLINED) return "Versions of firmware and software differ.";
    // An empty text from the link's table falls back to "Unknown error."
    const char* message = link_result_message(as_link_result(code));
    return message[0] != '\0' ? message : "Unknown error.";
}

const char* sequence_result_short_text(int code) {
    if (code == SEQ_VERSION_DECLINED) return "VERSION MISMATCH";
    const char* text = link_result_short_text(as_link_result(code));
    return text[0] != '\0' ? text : "UNKNOWN ERROR";
}

// ---- version check ----------------------------------------------------------------------

std::string program_version_tag(const char* program_title) {
    if (program_title == nullptr) return {};
    // The title may name its version the unit's way ("V4.05") or its own way ("E4.05").
    const char* mark = version_mark(program_title, 'V');
    // "V" is tried before "E", so a title with both uses its first "V" followed by a digit.
    if (mark == nullptr) mark = version_mark(program_title, 'E');
    if (mark == nullptr) return {};
    std::string tag = "V";
    // Copies up to four characters after the mark, fewer if the title ends first; a short tag then
    // fails the size check in check_versions.
    for (int i = 1; i < VERSION_TAG_CHARS && mark[i] != '\0'; ++i) tag += mark[i];
    return tag;
}

VersionCheck check_versions(const char* unit_text, const char* program_title) {
    VersionCheck v;
    // The unit side uses the first "V" whether or not a digit follows it. A text without "V"
    // returns with all fields false.
    const char* at = unit_text ? std::strchr(unit_text, 'V') : nullptr;
    if (at == nullptr) return v;
    v.unit_has_v = true;
    v.unit_number = read_version_number(at + 1, &v.unit_version);
    const std::string tag = program_version_tag(program_title);
    // Both the unit's text at its "V" and the tag must match in all five characters.
    v.same = tag.size() == VERSION_TAG_CHARS && std::strncmp(at, tag.c_str(), VERSION_TAG_CHARS) == 0;
    return v;
}

// ---- sequences --------------------------------------------------------------------------

int pair_with_unit(Connect& c, const char* program_title, const LinkDialog& dialog) {
    say(dialog, "Searching for control unit ... ");
    uint16_t search[SEARCH_WORDS] = {};
    int rc = exchange_frame(c, ORD_SEARCH, 0, search, SEARCH_WORDS, nullptr, 0, nullptr);
    if (!link_step_ok(rc)) return rc;
    // The search reply's value field is taken as the sensor number from data_in.
    c.sensor_number = frame_value(data_in);
    say(dialog, "Searching for control unit ... Success.");

    say(dialog, "Requesting version info ... ");
    uint16_t words[VERSION_REPLY_WORDS] = {};
    int count = 0;
    rc = exchange_frame(c, ORD_VERSION, 0, nullptr, 0, words, 0, &count, VERSION_REPLY_WORDS);
    if (!link_step_ok(rc)) return rc;
    // The buffer holds 256 bytes of text and the NUL.
    char text[2 * VERSION_REPLY_WORDS + 1];
    version_text(words, count, text, sizeof text);
    say(dialog, text);

    const std::string tag = program_version_tag(program_title);
    double program = 0.0;
    // pc_version changes only when the title's tag parses as a number.
    if (!tag.empty() && read_version_number(tag.c_str() + 1, &program)) pc_version = program;
    const VersionCheck v = check_versions(text, program_title);
    if (v.unit_has_v) {
        if (v.unit_number) uc_version = v.unit_version;
        // The question comes only when the unit named a "V" and the versions differ. With no
        // confirm callback the answer is no and pairing ends before ident_text is written.
        if (!v.same && !ask(dialog, "Mismatch of versions",
                            "Different versions of controller\nfirmware and PC software. There \nmay occur "
                            "problems due to incon-\nsistencies in the parameter layout\nDo you want to "
                            "continue anyway?"))
            return SEQ_VERSION_DECLINED;
    }
    put_text(c.ident_text, text);

    int32_t lock = password_lock_status;
    // The parsed "4.05" is the same double as the constant, so the comparison is exact.
    if (uc_version < PASSWORD_MIN_FIRMWARE) {
        lock = LOCK_NO_PROTECTION;
    } else {
        say(dialog, "Checking password setting ... ");
        uint16_t query[PASSWORD_PAYLOAD_WORDS];
        password_payload({}, {}, query);
        rc = exchange_frame(c, ORD_PASSWORD, PW_QUERY, query, PASSWORD_PAYLOAD_WORDS, nullptr, 0, nullptr);
        if (!link_step_ok(rc)) return rc;
        const uint16_t reply = frame_value(data_in);
        // Only replies 1000 and 1001 change lock; any other reply keeps the earlier status.
        if (reply == PW_REPLY_OK)
            lock = LOCK_LOCKED;
        else if (reply == PW_REPLY_NO_PROTECTION)
            lock = LOCK_NO_PROTECTION;
        say(dialog, "Checking password setting ... Success.");
    }
    // Written only at the end, so a failed password exchange leaves password_lock_status
    // unchanged.
    password_lock_status = lock;
    return LINK_OK;
}

void (*para_pc_loaded_hook)() = nullptr;

int read_limits_and_parameters(Connect& c, const LinkDialog& dialog) {
    uint16_t words[PARA_WORDS];
    int count = 0;
    // Both limit sets reuse the same buffer and para_rd. para_take_limits must run before the next
    // decode overwrites para_rd.
    for (int kind : {PARA_LIMITS_LOWER, PARA_LIMITS_UPPER}) {
        const int rc = exchange_frame(c, ORD_LIMITS, kind, nullptr, 0, words, PARA_WORDS, &count);
        if (!link_step_ok(rc)) return rc;
        para_decode(words, para_rd);
        para_take_limits(kind);
    }

    int rc = exchange_frame(c, ORD_READ_PARA, 0, nullptr, 0, words, PARA_WORDS, &count);
    if (!link_step_ok(rc)) return rc;
    para_decode(words, para_rd);
    // para_pc takes the unit's set, and the hook runs, only on a yes. Without a confirm callback
    // para_rd is filled but para_pc stays.
    if (ask(dialog, "Load parameter from RAM",
            "Do you want to synchronize with\nthe sensor and load RAM parameter?")) {
        para_pc = para_rd;
        if (para_pc_loaded_hook != nullptr) para_pc_loaded_hook();
    }

    uint16_t request[1];
    read_block_request(request);
    uint16_t block[READ_BLOCK_WORDS];
    rc = exchange_frame(c, ORD_READ_BLOCK, LIN_BLOCK_FIRST, request, 1, block, READ_BLOCK_WORDS, &count);
    if (!link_step_ok(rc)) return rc;
    // The 256 words give 512 bytes, written low byte first from the start of unit_lin_info. They
    // fill row 0 and then row 1, which lie back to back in memory.
    for (int i = 0; i < READ_BLOCK_WORDS; ++i) {
        char* bytes = &unit_lin_info[0][0];
        bytes[2 * i] = static_cast<char>(block[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(block[i] >> 8);
    }
    // The linearisation panel shows both descriptions from here (refresh_linear_info).
    return LINK_OK;
}

// ---- the log text of an accepted connection -----------------------------------------------

std::string split_identification(const char* ident) {
    const std::string text = ident ? ident : "";
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Pieces between braces are collected with empty ones dropped, so "R{S}" gives "R" and "S".
    // The loop ends when no brace is left.
    while (start <= text.size()) {
        const std::size_t brace = text.find_first_of("{}", start);
        const std::size_t end = brace == std::string::npos ? text.size() : brace;
        if (end > start) parts.push_back(text.substr(start, end - start));
        if (brace == std::string::npos) break;
        start = brace + 1;
    }
    // Exactly two pieces give "R\n{S}". Any other count gives the text before the first brace:
    // "a{b}c" gives "a", and text without braces comes back whole.
    if (parts.size() == 2) return parts[0] + "\n{" + parts[1] + "}";
    return text.substr(0, text.find_first_of("{}"));
}

void compose_found_text(const Connect& c, char* out, std::size_t cap) {
    if (out == nullptr || cap == 0) return;
    char number[16];
    // Zero-padded to five digits: 42 becomes "00042".
    std::snprintf(number, sizeof number, "%05d", static_cast<int>(c.sensor_number));
    std::string text =
        std::string("FOUND SENSOR #") + number + "\n\"" + split_identification(c.ident_text) + "\"\n";
    // Mode 1 names the server by host; any other mode uses port_label.
    if (c.mode == 1)
        text += std::string("ON (AND LINKED TO) SERVER\n\"") + c.host + "\"";
    else
        text += "ON " + port_label(c) + ", LINKED TO SENSOR";
    // Text longer than cap - 1 characters is cut, and out is always terminated.
    std::snprintf(out, cap, "%s", text.c_str());
}
