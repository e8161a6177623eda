/*
 * Turns the text given with --connect into a ConnectTarget and writes that target into the TAB1
 * connection panel. parse_connect_target validates the text and fills the target only when it
 * returns an empty string. apply_connect_target then sets the panel's controls and fires their
 * commit events, so the target must come from a successful parse.
 */
#include "link/connect_option.h"

#include "link/serial_com.h"
#include "link/tab1_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int MODE_RS232 = 0;
constexpr int MODE_TCP = 1;
constexpr int PANEL_BAUD_INDEX_MAX = 6; // the ring offers 9600 .. 460800

// Accepts only plain decimal digits, so a sign, space or empty text fails before std::from_chars
// runs; out is written only when the whole text parses and lies in lo..hi.
bool whole_number(std::string_view s, long lo, long hi, long& out) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Rejects space, control characters and DEL; bytes from 0x80 up pass.
bool printable(std::string_view s) {
    return std::none_of(s.begin(), s.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

} // namespace

std::string parse_connect_target(std::string_view text, ConnectTarget& out) {
    ConnectTarget target;
    // The last colon splits host from port, so "tcp:::1:502" gives host "::1" and port 502.
    if (text.substr(0, 4) == "tcp:") {
        const std::string_view rest = text.substr(4);
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos) return "a TCP connection needs HOST:PORT";
        const std::string_view host = rest.substr(0, colon);
        long port = 0;
        if (host.empty() || !printable(host)) return "no server name or address";
        if (!whole_number(rest.substr(colon + 1), 1, 65535, port)) return "the TCP port must be 1..65535";
        target.tcp = true;
        target.host = std::string(host);
        target.tcp_port = static_cast<int>(port);
    } else if (text.substr(0, 7) == "serial:") {
        std::string_view port = text.substr(7);
        // "@BAUD" ends the text only when digits follow; any other '@' belongs to a path.
        const auto at = port.rfind('@');
        // "serial:/dev/ttyUSB0@115200" gives rate text "115200"; "serial:COM3@x" keeps "COM3@x"
        // whole as the port because "x" is not digits.
        const std::string_view rate_text = at == std::string_view::npos ? "" : port.substr(at + 1);
        if (!rate_text.empty() &&
            std::all_of(rate_text.begin(), rate_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            long rate = 0;
            // A rate too large to read leaves rate at 0, which matches no index, so it ends in the
            // baud error below.
            whole_number(rate_text, 1, 10'000'000, rate);
            // baud_index starts at -1; any index whose rate equals the typed one sets it.
            for (int i = 0; i <= PANEL_BAUD_INDEX_MAX; ++i)
                if (baud_rate_of_index(i) == rate) target.baud_index = i;
            if (target.baud_index < 0)
                return "the baud rate must be one of 9600 19200 38400 57600 115200 230400 460800";
            port = port.substr(0, at);
        }
        target.port = port_history_entry(std::string(port));
        if (target.port.empty()) return "not a serial port";
    } else {
        return "unknown kind of connection";
    }
    // On every error return out is left as it was.
    out = target;
    return {};
}

void apply_connect_target(const ConnectTarget& target) {
    // The interface ring is set and committed first, and the address or port fields are filled
    // after it. The host and serial port get commit events; the TCP port text and the baud ring
    // are only set.
    rt::set_value(tab1, RING_COMMODE, target.tcp ? MODE_TCP : MODE_RS232);
    rt::dispatch_event(tab1, RING_COMMODE, rt::EVT_COMMIT);
    if (target.tcp) {
        rt::set_text(tab1, COMB_IPADDRESS, target.host);
        rt::dispatch_event(tab1, COMB_IPADDRESS, rt::EVT_COMMIT);
        rt::set_text(tab1, TEXT_PORTNUM, std::to_string(target.tcp_port));
    } else {
        rt::set_text(tab1, COMB_SELPORT, target.port);
        rt::dispatch_event(tab1, COMB_SELPORT, rt::EVT_COMMIT);
        if (target.baud_index >= 0) rt::set_value(tab1, RING_SELBAUD, target.baud_index);
    }
}
