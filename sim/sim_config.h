#pragma once
// Settings of one simulated unit and its transport, as given on the command line.

#include <cstdint>
#include <string>

namespace sim {

enum class Transport { None, Tcp, Pty };

struct SimConfig {
    // The unit.
    std::string version = "R-OPT-MOD7 V4.05 {SIM 2ch}";
    int sensor = 1;       // reply value of the search order
    std::string password; // empty: no password protection
    uint32_t seed = 1;    // signal model and records
    int record_ms = 250;  // an armed channel freezes its next record after this time
    int autosend_ms = 50; // interval of the frames sent on their own after order 30
    // A request that breaks the command set (payload size, value field) is reported on
    // standard error as a PROTOCOL VIOLATION line and answered with order 0.
    bool strict = true;
    int ready_every = 0; // every Nth run-mode poll reports a ready record (values 1, 2, 3 in turn)
    // Evaluation windows per oscillograph record: each begins and ends once, so a record
    // holds this many end events (1..1024; more than 63 or 255 show the graph's limits).
    int record_events = 1;

    // Faults (0 / false / -1: off).
    int drop_every = 0;     // every Nth request is lost (no reply)
    int bad_crc_every = 0;  // every Nth reply carries a wrong payload CRC
    bool noise = false;     // junk bytes, 0x55 among them, before each reply
    int noise_bytes = -1;   // exactly this many junk bytes before each reply (-1: as --noise)
    bool split = false;     // replies written in small pieces with short pauses
    int delay_ms = 0;       // delay before each reply
    int unknown_order = -1; // this order is answered with order 0
    int close_after = 0;    // the connection is dropped after N replies
    // Oscillograph record faults: "short" blocks of 200 words, "position" a write position
    // of 2000 in the last block's reply, "silent" no answer to record blocks.
    std::string record_fault;

    // The transport.
    Transport transport = Transport::None;
    int tcp_port = 0; // 0 picks a free port
    long baud = 0;    // emulated wire speed in bit/s (10 bits per byte); 0 = unlimited
};

// Parses the options of rivev-sim (argv[0] is skipped). Returns an empty text on success,
// otherwise what is wrong.
std::string parse_sim_args(int argc, const char* const* argv, SimConfig& cfg);

const char* sim_usage();

} // namespace sim
