// Link benchmark: round trips per second of exchange_frame (order 8, value 0x00FC, 36-word
// reply) against rivev-sim over TCP and a pseudo-terminal, unlimited and at emulated wire
// speeds, beside the wire limit (8-byte request + 80-byte reply = 88 bytes = 880 bits);
// and the CPU time the process uses while receive_frame waits 10 s for an autosend frame
// that never comes; the longest gap between two turns of the event dispatcher while a reply
// trickles in at 9600 baud and while a unit floods the link. Prints figures, asserts nothing.
//
//   build/bench/link_bench [PATH_TO_RIVEV_SIM] [--seconds S] [--idle S]

#include "link/serial_com.h"

#include "bench/bench_support.h"
#include "bench/flood_peer.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

int baud_index_of(int baud) {
    for (int i = 0; i <= 8; ++i)
        if (baud_rate_of_index(i) == baud) return i;
    return 4;
}

// Opens the link to a started simulator; false with a message when it cannot.
bool open_link(const Sim& sim, int baud) {
    const std::string& line = sim.listening();
    if (line.rfind("LISTENING tcp ", 0) == 0) {
        const std::string where = line.substr(14);
        const auto colon = where.rfind(':');
        const int port = std::stoi(where.substr(colon + 1));
        return init_tcp(connect, port, where.substr(0, colon).c_str(), 1) == 1;
    }
    if (line.rfind("LISTENING pty ", 0) == 0) {
        std::snprintf(connect.device, sizeof connect.device, "%s", line.substr(14).c_str());
        return init_rs232(connect, 1, baud_index_of(baud), 1) == 1;
    }
    return false;
}

void round_trips(const std::string& sim_path, bool tcp, int baud, double seconds) {
    QStringList args = tcp ? QStringList{"--tcp", "0"} : QStringList{"--pty"};
    if (baud > 0) args << "--baud" << QString::number(baud);
    Sim sim;
    const std::string label =
        std::string(tcp ? "tcp" : "pty") + (baud > 0 ? " @" + std::to_string(baud) : " unlimited");
    if (!sim.start(sim_path, args) || !open_link(sim, baud)) {
        std::printf("%-20s  (could not start or reach %s: %s)\n", label.c_str(), sim_path.c_str(),
                    connect.status_text);
        init_rs232(connect, 0, 0, -1);
        return;
    }
    uint16_t words[36];
    int count = 0;
    int ok = 0, failed = 0, first_error = 0;
    const double cpu0 = cpu_seconds();
    const double start = rt::timer_seconds();
    while (rt::timer_seconds() - start < seconds) {
        const int rc = exchange_frame(connect, 8, 0x00FC, nullptr, 0, words, 36, &count);
        if (rc == 0 || (rc >= 3 && rc <= 5)) {
            ++ok;
        } else {
            ++failed;
            if (first_error == 0) first_error = rc;
        }
    }
    const double wall = rt::timer_seconds() - start;
    const double cpu = cpu_seconds() - cpu0;
    const double rate = ok / wall;
    if (baud > 0)
        std::printf("%-20s  %8.1f round trips/s  (wire limit %7.1f/s, %5.1f %%)  cpu %5.1f %%", label.c_str(),
                    rate, baud / kBitsPerRoundTrip, 100.0 * rate / (baud / kBitsPerRoundTrip),
                    100.0 * cpu / wall);
    else
        std::printf("%-20s  %8.1f round trips/s  (%.1f us each)                  cpu %5.1f %%", label.c_str(),
                    rate, ok > 0 ? 1e6 * wall / ok : 0.0, 100.0 * cpu / wall);
    if (failed > 0) std::printf("  %d failed (first %d)", failed, first_error);
    std::printf("\n");
    init_rs232(connect, 0, 0, -1);
}

double g_idle_until = 0;
void idle_tick() {
    if (rt::timer_seconds() >= g_idle_until) rt::post_user_event(mpanel, CBTN_STOP, rt::EVT_PROGRAMMER);
}

void idle_wait(const std::string& sim_path, bool tcp, double seconds) {
    Sim sim;
    const char* label = tcp ? "tcp" : "pty";
    if (!sim.start(sim_path, tcp ? QStringList{"--tcp", "0"} : QStringList{"--pty"}) ||
        !open_link(sim, 115200)) {
        std::printf("idle wait %s: could not start or reach the simulator\n", label);
        init_rs232(connect, 0, 0, -1);
        return;
    }
    // No order 30 was sent, so no autosend frame comes; a tick ends the wait.
    g_idle_until = rt::timer_seconds() + seconds;
    const double cpu0 = cpu_seconds();
    const double start = rt::timer_seconds();
    const int rc = receive_frame(connect, idle_tick, 0.5, nullptr, 0, nullptr);
    const double wall = rt::timer_seconds() - start;
    const double cpu = cpu_seconds() - cpu0;
    std::printf("idle wait %s: receive_frame %.1f s -> %d; cpu %.3f s (%.2f %% of one core)\n", label, wall,
                rc, cpu, 100.0 * cpu / wall);
    init_rs232(connect, 0, 0, -1);
}

// The longest gap between two turns of the dispatcher while `work` runs: a 1 ms timer
// notes every turn in which it could fire.
template <typename Work> double longest_dispatch_gap_ms(Work work) {
    double last = rt::timer_seconds(), longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double now = rt::timer_seconds();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start(1);
    work();
    longest = std::max(longest, rt::timer_seconds() - last);
    return longest * 1000.0;
}

// A 464-byte reply (order 2) trickling in at 9600 baud, about 0.5 s.
void gap_slow_reply(const std::string& sim_path, bool tcp) {
    Sim sim;
    const char* label = tcp ? "tcp" : "pty";
    if (!sim.start(sim_path, tcp ? QStringList{"--tcp", "0", "--baud", "9600"}
                                 : QStringList{"--pty", "--baud", "9600"}) ||
        !open_link(sim, 9600)) {
        std::printf("dispatcher gap, slow reply %s: could not start or reach the simulator\n", label);
        init_rs232(connect, 0, 0, -1);
        return;
    }
    uint16_t words[228];
    int count = 0, rc = 0;
    double took = 0;
    const double gap = longest_dispatch_gap_ms([&] {
        const double start = rt::timer_seconds();
        rc = exchange_frame(connect, 2, 0, nullptr, 0, words, 228, &count);
        took = rt::timer_seconds() - start;
    });
    std::printf(
        "dispatcher gap, slow reply %s (464 bytes at 9600 baud, %.2f s, result %d): longest %.1f ms\n", label,
        took, rc, gap);
    init_rs232(connect, 0, 0, -1);
}

// A unit that streams junk: while nobody waits for it, and during a transaction's window.
void gap_flood() {
    FloodPeer peer;
    if (init_tcp(connect, peer.port(), "127.0.0.1", 1) != 1) {
        std::printf("dispatcher gap, flood: could not connect\n");
        return;
    }
    peer.start();
    const double cpu0 = cpu_seconds();
    const double idle_gap = longest_dispatch_gap_ms([] {
        const double start = rt::timer_seconds();
        while (rt::timer_seconds() - start < 1.0) rt::wait_for_events(1.0);
    });
    const double idle_cpu = cpu_seconds() - cpu0;
    int rc = 0;
    const double cpu1 = cpu_seconds();
    const double gap = longest_dispatch_gap_ms(
        [&] { rc = exchange_frame(connect, 8, 0x00FC, nullptr, 0, nullptr, 0, nullptr); });
    const double busy_cpu = cpu_seconds() - cpu1;
    std::printf("dispatcher gap, flood, nobody waiting 1 s: longest %.1f ms; cpu of the program (flooding "
                "thread included) %.2f s\n",
                idle_gap, idle_cpu);
    std::printf("dispatcher gap, flood, during a transaction (result %d): longest %.1f ms; cpu %.2f s; "
                "%.1f MB sent\n",
                rc, gap, busy_cpu, static_cast<double>(peer.sent()) / 1e6);
    init_rs232(connect, 0, 0, -1);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::prepare_process();
    QApplication app(argc, argv);
    std::string sim_path = kDefaultSim;
    double seconds = 3.0, idle = 10.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::stod(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idle = std::stod(argv[++i]);
        else if (a == "-h" || a == "--help") {
            std::printf("usage: link_bench [PATH_TO_RIVEV_SIM] [--seconds S] [--idle S]\n");
            return 0;
        } else
            sim_path = a;
    }
    mpanel = 1; // a handle for the stop event of the idle wait

    std::printf("exchange_frame order 8 (0x00FC), 36-word reply: 8 + 80 bytes = 880 bits per round trip\n");
    for (bool tcp : {true, false})
        for (int baud : {0, 115200, 921600}) round_trips(sim_path, tcp, baud, seconds);
    std::printf("\n");
    gap_slow_reply(sim_path, true);
    gap_slow_reply(sim_path, false);
    gap_flood();
    std::printf("\n");
    idle_wait(sim_path, true, idle);
    idle_wait(sim_path, false, idle);
    return 0;
}
