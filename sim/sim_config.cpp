/*
 * Turns rivev-sim's command line into a SimConfig and supplies the usage text shown for errors and
 * for --help. parse_sim_args walks the arguments once, left to right, writing into a config that
 * already holds its defaults, so a later occurrence of an option overrides an earlier one and
 * options not given keep their defaults. Numbers go through to_long, which demands that the whole
 * argument be a decimal number inside the option's range. The first problem ends parsing with a
 * one-line message; an empty return means success.
 */
#include "sim/sim_config.h"

#include <charconv>
#include <string_view>

namespace sim {
namespace {

// Succeeds only if from_chars consumes every character and the result lies in [lo, hi]; out is
// left untouched on failure. For example "80x" fails on its trailing character, "-1" fails a range
// that starts at 0, and an empty text fails because from_chars reports invalid_argument.
bool to_long(std::string_view text, long lo, long hi, long& out) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

const char* sim_usage() {
    return "usage: rivev-sim (--tcp PORT | --pty) [options]\n"
           "  --tcp PORT          serve one client at a time on 127.0.0.1:PORT (0: a free port)\n"
           "  --pty               serve on a new pseudo-terminal\n"
           "  --baud N            emulate the wire speed N bit/s (10 bits per byte); default unlimited\n"
           "  --version TEXT      version text of the unit\n"
           "  --sensor N          sensor number (reply value of the search order)\n"
           "  --password PW       password of the unit (empty: no protection)\n"
           "  --seed N            seed of the signal model\n"
           "  --record-ms N       time until an armed channel has a new oscillograph record (250;\n"
           "                      channel B takes half as long again)\n"
           "  --record-events N   evaluation windows (begin and end events) per record (1)\n"
           "  --record-fault F    record blocks: short (200 words), position (write position\n"
           "                      2000) or silent (no answer)\n"
           "  --autosend-ms N     interval of autosend frames (50)\n"
           "  --lenient           answer requests that break the command set as best it can\n"
           "                      (default: report a PROTOCOL VIOLATION on stderr, answer order 0)\n"
           "  --ready-every N     every Nth run-mode poll reports a ready record (values 1, 2, 3)\n"
           "faults:\n"
           "  --drop-every N      every Nth request gets no reply\n"
           "  --bad-crc-every N   every Nth reply has a wrong payload CRC\n"
           "  --noise             junk bytes before replies\n"
           "  --noise-bytes N     exactly N junk bytes (0x55 among them) before each reply\n"
           "  --split             replies in small pieces\n"
           "  --delay-ms N        delay before each reply\n"
           "  --unknown-order N   answer order N with order 0\n"
           "  --close-after N     drop the connection after N replies\n"
           "  --help              print this help and exit\n";
}

std::string parse_sim_args(int argc, const char* const* argv, SimConfig& cfg) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view opt = argv[i];
        // Consumes the following argument as the value and advances i past it, whatever that
        // argument looks like, so "--password --tcp" makes "--tcp" the password; it is false only
        // when no argument is left.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // False both when the value is missing and when it is not a number in [lo, hi]; each
        // caller reports the two cases with one message.
        auto number = [&](long lo, long hi, long& out) {
            std::string_view text;
            return value(text) && to_long(text, lo, hi, out);
        };
        long n = 0;
        std::string_view text;
        if (opt == "--tcp") {
            // Port 0 is accepted and leaves the choice of a free port to the server.
            if (!number(0, 65535, n)) return "--tcp needs a port number 0..65535";
            // A later --tcp or --pty replaces this transport; the last one given is in force.
            cfg.transport = Transport::Tcp;
            cfg.tcp_port = static_cast<int>(n);
        } else if (opt == "--pty") {
            cfg.transport = Transport::Pty;
        } else if (opt == "--baud") {
            if (!number(0, 10000000, n)) return "--baud needs a rate in bit/s";
            cfg.baud = n;
        } else if (opt == "--version") {
            if (!value(text)) return "--version needs a text";
            cfg.version = std::string(text);
        } else if (opt == "--sensor") {
            if (!number(0, 65535, n)) return "--sensor needs a number 0..65535";
            cfg.sensor = static_cast<int>(n);
        } else if (opt == "--password") {
            if (!value(text)) return "--password needs a text (may be empty)";
            // The limit counts the argument's bytes; an empty argument passes and means no
            // password.
            if (text.size() > 31) return "--password: at most 31 characters";
            cfg.password = std::string(text);
        } else if (opt == "--seed") {
            // The full unsigned 32-bit range is checked in a long and only then narrowed to
            // uint32_t.
            if (!number(0, 0xFFFFFFFFL, n)) return "--seed needs a number";
            cfg.seed = static_cast<uint32_t>(n);
        } else if (opt == "--record-ms") {
            if (!number(0, 3600000, n)) return "--record-ms needs a number of milliseconds";
            cfg.record_ms = static_cast<int>(n);
        } else if (opt == "--record-events") {
            if (!number(1, 1024, n)) return "--record-events needs a number 1..1024";
            cfg.record_events = static_cast<int>(n);
        } else if (opt == "--record-fault") {
            // Only these three words pass; a missing value gets the same message.
            if (!value(text) || (text != "short" && text != "position" && text != "silent"))
                return "--record-fault needs short, position or silent";
            cfg.record_fault = std::string(text);
        } else if (opt == "--autosend-ms") {
            // The range starts at 1, unlike most options here, so the autosend interval can never
            // be zero.
            if (!number(1, 3600000, n)) return "--autosend-ms needs a number of milliseconds";
            cfg.autosend_ms = static_cast<int>(n);
        } else if (opt == "--drop-every") {
            if (!number(0, 1000000000, n)) return "--drop-every needs a number";
            cfg.drop_every = static_cast<int>(n);
        } else if (opt == "--bad-crc-every") {
            if (!number(0, 1000000000, n)) return "--bad-crc-every needs a number";
            cfg.bad_crc_every = static_cast<int>(n);
        } else if (opt == "--noise") {
            cfg.noise = true;
        } else if (opt == "--noise-bytes") {
            if (!number(0, 1000000, n)) return "--noise-bytes needs a number 0..1000000";
            cfg.noise_bytes = static_cast<int>(n);
        } else if (opt == "--lenient") {
            // The one option that switches a default of true off; strict checking holds unless it
            // is given.
            cfg.strict = false;
        } else if (opt == "--ready-every") {
            if (!number(0, 1000000000, n)) return "--ready-every needs a number";
            cfg.ready_every = static_cast<int>(n);
        } else if (opt == "--split") {
            cfg.split = true;
        } else if (opt == "--delay-ms") {
            if (!number(0, 600000, n)) return "--delay-ms needs a number of milliseconds";
            cfg.delay_ms = static_cast<int>(n);
        } else if (opt == "--unknown-order") {
            if (!number(0, 255, n)) return "--unknown-order needs an order number 0..255";
            cfg.unknown_order = static_cast<int>(n);
        } else if (opt == "--close-after") {
            if (!number(0, 1000000000, n)) return "--close-after needs a number";
            cfg.close_after = static_cast<int>(n);
        } else {
            // Any argument not matched above, positional ones included, stops parsing here.
            return "unknown option " + std::string(opt);
        }
    }
    // Checked after the loop, so the transport option may stand anywhere; a line with only fault
    // options fails here.
    if (cfg.transport == Transport::None) return "choose a transport: --tcp PORT or --pty";
    return {};
}

} // namespace sim
