// Run-mode benchmark: live frames per second of the run loop (CBTN_GO) against rivev-sim on
// loopback TCP, beside a bare socket client and exchange_frame alone doing the same round
// trips, and beside the wire limit at emulated baud rates (8-byte request + 80-byte reply =
// 880 bits); how often the strip chart is redrawn meanwhile; the CPU the process uses while
// the loop waits for a slow unit; and the cost and allocations of update_DATA per frame.
// The loop is measured with the panels shown as the program shows them, and with the
// panels hidden, where nothing is painted. Prints figures, asserts nothing.
//
//   build/bench/run_bench [PATH_TO_RIVEV_SIM] [--seconds S]

#include "bench/bench_support.h"
#include "bench/run_bench_client.h"
#include "display/graph_ctrl.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "parameters/para_record.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"
#include "runtime/runtime.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <vector>

// ---- allocation counter ---------------------------------------------------------------------
namespace {
// Measures the run loop against one simulator per baud rate. measure rotates a bare socket client,
// exchange_frame alone, and the loop with panels shown and hidden, each stretch adding into its
// own WindowRates or Figures, and loop_rows and print_row set the columns side by side. Global
// state links the parts: the replaced operator new counts allocations into this atomic counter,
// PaintTimer times window repaints, and the link's turnaround hook writes into whatever
// g_turnarounds points at. Then slow_unit measures CPU while waiting, and per_frame_cost times
// decoding and update_DATA on prepared frames.
std::atomic<long> g_allocations{0};
}
// Counts each scalar new from any thread. A zero-byte request asks malloc for 1 byte so a distinct
// non-null pointer comes back, and a failed malloc throws bad_alloc as operator new must.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
// The array form counts the same way, so allocations per frame include both.
void* operator new[](std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
// Each delete form frees with free, matching the malloc of the counted operators; the sized forms
// ignore the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Times the repaints of the windows (an update request paints everything marked dirty).
class PaintTimer : public QObject {
  public:
    long paints = 0;
    double seconds = 0;
    // As an application filter it sees each event before delivery. An UpdateRequest for a widget
    // is delivered here with sendEvent so its repaint can be timed, and true is returned so Qt
    // does not deliver it again; inside_ lets the resent event pass through this filter untouched.
    bool eventFilter(QObject* target, QEvent* e) override {
        if (inside_ || e->type() != QEvent::UpdateRequest || !target->isWidgetType()) return false;
        inside_ = true;
        const double started = rt::timer_seconds();
        QCoreApplication::sendEvent(target, e);
        seconds += rt::timer_seconds() - started;
        ++paints;
        inside_ = false;
        return true;
    }

  private:
    bool inside_ = false;
};
// main installs this one instance; run_loop_for reads paints and seconds before and after each
// stretch.
PaintTimer g_paints;

// Where the link's turnaround hook puts its figures.
std::vector<double>* g_turnarounds = nullptr;
// Stores a figure only while a stretch has pointed g_turnarounds at its vector, at most a million
// per vector, so a long run cannot grow it without bound.
void record_turnaround(double seconds) {
    if (g_turnarounds && g_turnarounds->size() < 1000000) g_turnarounds->push_back(seconds);
}

// Callbacks are registered before any panel loads; the main panel and its graph are shown, and GO,
// STOP and VIDEO are undimmed so the dispatched button events act.
void load_panels() {
    rt::set_resource_table(&resource_table());
    register_panel_select_callbacks();
    register_display_callbacks();
    register_run_control_callbacks();
    mpanel = rt::load_panel(0, MPANEL);
    osci1 = rt::load_panel(0, OSCI1);
    tab2 = rt::load_panel(mpanel, TAB2);
    tab3 = rt::load_panel(mpanel, TAB2);
    tab5 = rt::load_panel(mpanel, TAB5);
    tab7 = rt::load_panel(mpanel, TAB7);
    tab9 = rt::load_panel(mpanel, TAB9);
    graph1 = rt::load_panel(mpanel, GRAPH1);
    configure_STC(traces);
    rt::display_panel(mpanel);
    rt::display_panel(graph1);
    for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
}

// The median of some durations in seconds, in microseconds (0 for none).
double median_us(std::vector<double> seconds) {
    // Taken by value so nth_element may reorder the copy; an even count takes the upper middle:
    // {1, 3, 5, 7} ms gives index 2, 5000 us.
    if (seconds.empty()) return 0;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(seconds.size() / 2), seconds.end());
    return 1e6 * seconds[seconds.size() / 2];
}

// Sums for one way of running over all its stretches: each stretch adds its deltas, so averages
// divide by the whole measured time.
struct Figures {
    WindowRates rates;
    long redraws = 0, paints = 0, allocations = 0;
    double redraw_seconds = 0, paint_seconds = 0, cpu = 0;
    std::vector<double> turnarounds; // the program's own share of each round trip, seconds
    double turnaround_us() const { return median_us(turnarounds); }
    std::string end_text;

    // Events per second over the measured time, 0 when none was measured; 300 redraws in 5 s gives
    // 60/s.
    double per_second(long n) const {
        return rates.seconds() > 0 ? static_cast<double>(n) / rates.seconds() : 0;
    }
    // Milliseconds per event, 0 for none: 0.6 s over 300 redraws gives 2 ms.
    double ms_each(double seconds, long n) const {
        return n > 0 ? 1000.0 * seconds / static_cast<double>(n) : 0;
    }
    double allocations_per_frame() const {
        return rates.count() > 0 ? static_cast<double>(allocations) / static_cast<double>(rates.count()) : 0;
    }
};

// One stretch of run mode, added to f; sampled for the window rates unless `sampled` is
// false (the sampling timer wakes the loop too).
void run_loop_for(double seconds, Figures& f, bool sampled = true) {
    // Every counter is read before the stretch and again after it, and only the difference is
    // added, so several stretches accumulate into f.
    const long allocations0 = g_allocations;
    const double cpu0 = cpu_seconds(), paint_seconds0 = g_paints.seconds;
    const rt::StripStats strip0 = rt::strip_stats(graph1, STRIPCHART);
    const long paints0 = g_paints.paints;
    // The hook writes into this stretch's figures until the pointer is cleared at the end; figures
    // outside a stretch are dropped.
    g_turnarounds = &f.turnarounds;
    // Queued before the dispatch below, which does not return until this stop ends the loop.
    QTimer::singleShot(static_cast<int>(seconds * 1000),
                       [] { rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_COMMIT); });
    // The loop runs a dispatcher pass at least every millisecond; this samples the count.
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&f] { f.rates.sample(rt::timer_seconds(), live_frame_count); });
    // Unsampled stretches keep the 5 ms timer from waking the loop, which would add to the CPU
    // figure slow_unit reports.
    if (sampled) sampler.start(5);
    f.rates.start(rt::timer_seconds(), live_frame_count);
    rt::dispatch_event(mpanel, CBTN_GO, rt::EVT_COMMIT);
    f.rates.finish(rt::timer_seconds(), live_frame_count);
    sampler.stop();
    const rt::StripStats strip1 = rt::strip_stats(graph1, STRIPCHART);
    // Strip-chart redraws and their time are taken from the chart's own counters, apart from the
    // window repaints counted by g_paints.
    f.redraws += strip1.redraws - strip0.redraws;
    f.redraw_seconds += strip1.seconds - strip0.seconds;
    f.paints += g_paints.paints - paints0;
    f.paint_seconds += g_paints.seconds - paint_seconds0;
    f.cpu += cpu_seconds() - cpu0;
    f.allocations += g_allocations - allocations0;
    g_turnarounds = nullptr;
    // Read after the stop: any status other than "Stopped." is kept for loop_rows to print, a
    // later stretch overwriting an earlier one.
    const std::string end = rt::get_text(graph1, TEXT_STATUSLINE);
    if (end != "Stopped.") f.end_text = end;
}

// One stretch of the link's own round trips, without any display work, added to f.
void exchange_for(double seconds, Figures& f) {
    // Round trips back to back on the open link with no display work; the reply words are received
    // and not looked at.
    uint16_t words[LIVE_WORDS];
    int count = 0;
    uint64_t done = 0;
    const long allocations0 = g_allocations;
    g_turnarounds = &f.turnarounds;
    const double start = rt::timer_seconds();
    f.rates.start(start, 0);
    // Samples before each trip, so each sample counts the trips finished by then; the time is read
    // again after every trip.
    for (double now = start; now - start < seconds; now = rt::timer_seconds()) {
        f.rates.sample(now, done);
        const int rc = exchange_frame(connect, ORD_LIVE, LIVE_RUN, nullptr, 0, words, LIVE_WORDS, &count);
        // Codes 0 and 3 to 5 count as a finished trip; any other code ends the stretch early.
        if (rc != 0 && (rc < 3 || rc > 5)) break;
        ++done;
    }
    f.rates.finish(rt::timer_seconds(), done);
    f.allocations += g_allocations - allocations0;
    g_turnarounds = nullptr;
}

// 0 starts the simulator without --baud, so that column is unlimited; the others emulate those
// line rates.
constexpr int kBauds[] = {0, 115200, 921600};
constexpr int kCases = 3;
constexpr double kStretch = 0.5; // the four ways take turns in stretches this long

struct Column {
    WindowRates socket;
    std::vector<double> socket_wake_ups; // the bare client's, seconds
    Figures exchange, shown, hidden;
    bool ok = false;
};

// The bare client, exchange_frame alone and the run loop shown and hidden take turns in a
// rotating order, so that whatever else the machine does meets all of them alike.
Column measure(const std::string& sim_path, int baud, double seconds) {
    Column c;
    Sim sim;
    if (!sim.start(sim_path, QStringList{"--tcp", "0"} +
                                 (baud > 0 ? QStringList{"--baud", QString::number(baud)} : QStringList{})))
        return c;
    // Rounded to the nearest whole turn and at least one, each turn giving every way one stretch:
    // 5 s / 0.5 s gives 10 turns, 5 s per way.
    const int turns = std::max(1, static_cast<int>(seconds / kStretch + 0.5));
    constexpr int kWays = 4; // bare client, exchange_frame alone, loop shown, loop hidden
    for (int turn = 0; turn < turns; ++turn) {
        // Each turn starts with the next way, so that none always follows the same one.
        for (int i = 0; i < kWays; ++i) {
            // Turn 0 runs ways 0, 1, 2, 3; turn 1 runs 1, 2, 3, 0; turn 2 starts with 2.
            const int way = (turn + i) % kWays;
            if (way == 0) {
                init_rs232(connect, 0, 0, -1); // the simulator serves one client at a time
                // Any early return leaves ok false, which print_row shows as "(no sim)".
                if (!bare_round_trips(sim.port(), kStretch, c.socket, c.socket_wake_ups)) return c;
                continue;
            }
            // The bare client's turn dropped the program's link, so it is opened again when
            // needed.
            if (!connect.connected && init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) return c;
            if (way == 1) {
                exchange_for(kStretch, c.exchange);
            } else if (way == 2) {
                run_loop_for(kStretch, c.shown);
            } else {
                // Both panels are hidden so nothing is painted, then shown again in the order
                // load_panels used.
                rt::hide_panel(graph1);
                rt::hide_panel(mpanel);
                run_loop_for(kStretch, c.hidden);
                rt::display_panel(mpanel);
                rt::display_panel(graph1);
            }
        }
    }
    // The link is closed before this simulator goes; ok is set only once every turn has run.
    init_rs232(connect, 0, 0, -1);
    c.ok = true;
    return c;
}

// Prints one row: the label padded to 40 characters, then one 18-wide cell per baud column, with
// cell given the column and its baud.
void print_row(const char* label, const Column (&cols)[kCases],
               const std::function<std::string(const Column&, int)>& cell) {
    std::printf("%-40s", label);
    for (int i = 0; i < kCases; ++i)
        std::printf(" %18s", cols[i].ok ? cell(cols[i], kBauds[i]).c_str() : "(no sim)");
    std::printf("\n");
}

std::string rates(const WindowRates& r) {
    char b[48];
    std::snprintf(b, sizeof b, "%.0f | %.0f/s", r.mean(), r.median());
    return b;
}
// Percentage of part in whole, or "-" when whole is 0 or less, as for an unlimited line or an
// empty measurement.
std::string share(double part, double whole) {
    if (whole <= 0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", 100.0 * part / whole);
    return b;
}
std::string shares(const WindowRates& part, double whole_mean, double whole_median) {
    return share(part.mean(), whole_mean) + " | " + share(part.median(), whole_median);
}
std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}
// Round trips per second the line allows, 0 for unlimited: at 115200 baud, 115200 / 880 is about
// 130.9/s.
double wire_limit(int baud) {
    return baud > 0 ? baud / kBitsPerRoundTrip : 0.0;
}

// Rows for one way of running the loop; loop is a member pointer selecting shown or hidden in
// every column.
void loop_rows(const char* title, const Column (&cols)[kCases], Figures Column::*loop) {
    std::printf("%s\n", title);
    print_row("  frames shown", cols, [loop](const Column& c, int) { return rates((c.*loop).rates); });
    print_row("  of the bare client", cols, [loop](const Column& c, int) {
        return shares((c.*loop).rates, c.socket.mean(), c.socket.median());
    });
    print_row("  of exchange_frame alone", cols, [loop](const Column& c, int) {
        return shares((c.*loop).rates, c.exchange.rates.mean(), c.exchange.rates.median());
    });
    print_row("  of the wire limit", cols, [loop](const Column& c, int baud) {
        return baud > 0 ? shares((c.*loop).rates, wire_limit(baud), wire_limit(baud)) : std::string("-");
    });
    print_row("  program's turnaround, median", cols,
              [loop](const Column& c, int) { return number((c.*loop).turnaround_us()) + " us"; });
    print_row("  of the wire limit, counting only that", cols, [loop](const Column& c, int baud) {
        if (baud <= 0) return std::string("-");
        // The share left if only the program's turnaround were added to the wire time: at 115200
        // baud a trip takes about 7639 us, and with 50 us turnaround 7639 / 7689 gives 99.3 %.
        const double trip_us = 1e6 / wire_limit(baud);
        return share(trip_us, trip_us + (c.*loop).turnaround_us());
    });
    print_row("  strip-chart redraws", cols, [loop](const Column& c, int) {
        const Figures& f = c.*loop;
        return number(f.per_second(f.redraws)) + "/s, " + number(f.ms_each(f.redraw_seconds, f.redraws)) +
               " ms";
    });
    print_row("  window repaints", cols, [loop](const Column& c, int) {
        const Figures& f = c.*loop;
        return number(f.per_second(f.paints)) + "/s, " + number(f.ms_each(f.paint_seconds, f.paints)) + " ms";
    });
    print_row("  allocations per frame (process)", cols,
              [loop](const Column& c, int) { return number((c.*loop).allocations_per_frame()); });
    // Columns whose loop ended with another status get a note, numbered from 1.
    for (int i = 0; i < kCases; ++i)
        if (cols[i].ok && !(cols[i].*loop).end_text.empty())
            std::printf("  (the loop at column %d ended with \"%s\")\n", i + 1,
                        (cols[i].*loop).end_text.c_str());
}

// Runs the loop unsampled against a simulator that delays each reply, and reports CPU seconds as a
// share of the stretch: 0.05 s of CPU in 10 s is 0.50 % of one core.
void slow_unit(const std::string& sim_path, int delay_ms, double seconds) {
    Sim sim;
    if (!sim.start(sim_path, QStringList{"--tcp", "0", "--delay-ms", QString::number(delay_ms)}) ||
        init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) {
        std::printf("slow unit: could not start or reach the simulator\n");
        return;
    }
    Figures loop;
    run_loop_for(seconds, loop, false);
    init_rs232(connect, 0, 0, -1);
    std::printf("Run loop waiting for a unit that answers after %d ms: %.2f %% of one core (%.2f frames/s "
                "over %.0f s)\n",
                delay_ms, 100.0 * loop.cpu / loop.rates.seconds(), loop.rates.mean(), seconds);
}

// Values change with i and differ between channels, kept within 0 to 4095 by the modulo; result
// and reference are scaled by 65536.
LiveFrame varied_frame(int i) {
    LiveFrame f{};
    for (int ch = 0; ch < 2; ++ch) {
        LiveChannel& c = f.chan[ch];
        c.raw = static_cast<int16_t>((i * 7 + ch * 300) % 4096);
        c.max_raw = 4000;
        c.val = static_cast<int16_t>((i * 5 + ch * 500) % 4096);
        c.filt = c.val;
        c.deriv = static_cast<int16_t>(i % 200);
        c.smooth = c.val;
        c.min = 100;
        c.max = 3900;
        c.counter = i % 6000;
        c.result = (i % 4096) * 65536;
        c.reference = 2048 * 65536;
    }
    f.scan_period = 600;
    f.ad_time = 300;
    f.analog_out = static_cast<int16_t>(i % 4096);
    f.io_bits = static_cast<int16_t>(i & 0x0307);
    return f;
}

void per_frame_cost(int frames) {
    // Every measured trace on, as the most expensive case for the means.
    for (int& flag : traces.show_flags) flag = 1;
    configure_STC(traces);
    // The 64 frames are built beforehand and reused with i % 64, so building them is not timed.
    LiveFrame frames_in[64];
    for (int i = 0; i < 64; ++i) frames_in[i] = varied_frame(i);

    long a0 = g_allocations;
    double t0 = rt::timer_seconds();
    for (int i = 0; i < frames; ++i) {
        LiveShown shown;
        // The first pass times only decoding and the chart history; the second times the whole
        // update_DATA.
        live_decode(frames_in[i % 64], shown);
        stc_append(stc_data, frames_in[i % 64], para_pc, traces);
    }
    const double core_us = 1e6 * (rt::timer_seconds() - t0) / frames;
    const double core_allocations = static_cast<double>(g_allocations - a0) / frames;

    a0 = g_allocations;
    t0 = rt::timer_seconds();
    for (int i = 0; i < frames; ++i) update_DATA(frames_in[i % 64], traces);
    const double full_us = 1e6 * (rt::timer_seconds() - t0) / frames;
    const double full_allocations = static_cast<double>(g_allocations - a0) / frames;
    // Runs the widget work queued by update_DATA, outside the timing.
    rt::process_system_events();

    std::printf("Per frame (%d frames, every trace on):\n", frames);
    std::printf("  decoding + history (shift, row, 24 means, bounds): %7.2f us, %.2f allocations\n", core_us,
                core_allocations);
    std::printf(
        "  update_DATA with numerics, LEDs, chart hand-over:  %7.2f us, %.2f allocations (in the runtime's "
        "widget updates)\n",
        full_us, full_allocations);
    // Traces and chart go back to their initial setup, as the measurement changed them.
    traces = TRACES_INITIAL;
    configure_STC(traces);
}

} // namespace

int main(int argc, char** argv) {
    std::string sim_path = kDefaultSim;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::stod(argv[++i]);
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: run_bench [PATH_TO_RIVEV_SIM] [--seconds S]\n");
            return 0;
        } else {
            sim_path = a;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::prepare_process();
    QApplication app(argc, argv);
    load_panels();
    // The paint filter stays installed for the whole run; the hook is set once and records only
    // while a stretch points g_turnarounds at a vector.
    app.installEventFilter(&g_paints);
    turnaround_hook = record_turnaround;

    std::printf(
        "Run mode (CBTN_GO) against rivev-sim on loopback TCP, %.0f s per figure in turns of %.1f s.\n"
        "A round trip is order 8 (0x00FC) with a 36-word reply: 8 + 80 bytes = 880 bits on the wire.\n"
        "Rates are given as \"mean | median of 0.1 s windows\"; shares compare means with means\n"
        "and medians with medians.\n\n",
        seconds, kStretch);
    Column cols[kCases];
    // Each column starts its own simulator at that baud.
    for (int i = 0; i < kCases; ++i) cols[i] = measure(sim_path, kBauds[i], seconds);
    print_row("", cols, [](const Column&, int baud) {
        return baud > 0 ? std::to_string(baud) + " baud" : std::string("unlimited");
    });
    print_row("wire limit", cols, [](const Column&, int baud) {
        return baud > 0 ? number(wire_limit(baud)) + "/s" : std::string("-");
    });
    print_row("bare socket client", cols, [](const Column& c, int) { return rates(c.socket); });
    print_row("  of the wire limit", cols, [](const Column& c, int baud) {
        return baud > 0 ? shares(c.socket, wire_limit(baud), wire_limit(baud)) : std::string("-");
    });
    print_row("  reply in the kernel to read, median", cols,
              [](const Column& c, int) { return number(median_us(c.socket_wake_ups)) + " us"; });
    print_row("exchange_frame alone (no display)", cols,
              [](const Column& c, int) { return rates(c.exchange.rates); });
    print_row("  program's turnaround, median", cols,
              [](const Column& c, int) { return number(c.exchange.turnaround_us()) + " us"; });
    loop_rows("run loop, panels shown", cols, &Column::shown);
    loop_rows("run loop, panels hidden (nothing painted)", cols, &Column::hidden);
    std::printf("\n");
    // A unit answering after 1000 ms, measured for twice the per-figure time.
    slow_unit(sim_path, 1000, 2 * seconds);
    std::printf("\n");
    per_frame_cost(20000);
    return 0;
}
