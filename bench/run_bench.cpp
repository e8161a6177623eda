// Run-mode benchmark: live frames per second of the run loop (CBTN_GO) against rivev-sim on
// loopback TCP, beside a bare socket client and exchange_frame alone doing the same round
// trips, and beside the wire limit at emulated baud rates (8-byte request + 80-byte reply =
// 880 bits); how often the strip chart is redrawn meanwhile; the CPU the process uses while
// the loop waits for a slow unit; and the cost and allocations of update_DATA per frame.
// The loop is measured three ways: with the panels shown as the program shows them, with
// window repaints held to the screen's rate by an event filter of this benchmark (what
// the runtime layer would have to do), and with the panels hidden, where nothing is
// painted. Prints figures, asserts nothing.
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
#include "shell/panel_handles.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"
#include "shell/runtime/runtime.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <qcustomplot.h>

#include <QPointer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <sys/resource.h>

// ---- allocation counter ---------------------------------------------------------------------
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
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

long g_redraws = 0;

// Repaints of the windows at most at the screen's rate: an update request that comes
// sooner than a frame time after the window's last paint waits for the rest of it. The
// loop's waits dispatch events after every frame, and without this every frame repaints
// the numerics, LEDs and status line.
class PaintCoalescer : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::UpdateRequest || !target->isWidgetType()) return false;
        const double now = rt::timer_seconds();
        Window& w = windows_[target];
        if (w.pending && !w.reposting) return true;
        if (now - w.last >= kFrame) {
            w.last = now;
            w.pending = false;
            return false;
        }
        w.pending = true;
        QPointer<QObject> t(target);
        QTimer::singleShot(static_cast<int>((kFrame - (now - w.last)) * 1000) + 1, this, [this, t] {
            if (!t) return;
            Window& win = windows_[t.data()];
            win.pending = false;
            win.last = rt::timer_seconds();
            win.reposting = true;
            QEvent ev(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(t.data(), &ev);
            win.reposting = false;
        });
        return true;
    }

  private:
    static constexpr double kFrame = 1.0 / 60;
    struct Window {
        double last = -1;
        bool pending = false;
        bool reposting = false;
    };
    std::map<QObject*, Window> windows_;
};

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
    // Every redraw of a shown chart; while the run loop runs that is the strip chart.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* plot = qobject_cast<QCustomPlot*>(w))
            QObject::connect(plot, &QCustomPlot::afterReplot, [] { ++g_redraws; });
}

struct Figures {
    double per_s = 0, redraws_per_s = 0, cpu_share = 0, allocations_per_frame = 0;
    std::string end_text;
};

Figures run_loop_for(double seconds) {
    const uint64_t frames0 = live_frame_count;
    const long redraws0 = g_redraws, allocations0 = g_allocations;
    const double cpu0 = cpu_seconds();
    QTimer::singleShot(static_cast<int>(seconds * 1000),
                       [] { rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_COMMIT); });
    const double start = rt::timer_seconds();
    rt::dispatch_event(mpanel, CBTN_GO, rt::EVT_COMMIT);
    const double wall = rt::timer_seconds() - start;
    Figures f;
    const double frames = static_cast<double>(live_frame_count - frames0);
    f.per_s = frames / wall;
    f.redraws_per_s = static_cast<double>(g_redraws - redraws0) / wall;
    f.cpu_share = (cpu_seconds() - cpu0) / wall;
    f.allocations_per_frame = frames > 0 ? static_cast<double>(g_allocations - allocations0) / frames : 0;
    f.end_text = rt::get_text(graph1, TEXT_STATUSLINE);
    return f;
}

// The link's own round trips, without any display work.
Figures exchange_for(double seconds) {
    uint16_t words[LIVE_WORDS];
    int count = 0;
    long done = 0;
    const long allocations0 = g_allocations;
    const double start = rt::timer_seconds();
    while (rt::timer_seconds() - start < seconds) {
        const int rc = exchange_frame(connect, ORD_LIVE, LIVE_RUN, nullptr, 0, words, LIVE_WORDS, &count);
        if (rc != 0 && (rc < 3 || rc > 5)) break;
        ++done;
    }
    Figures f;
    f.per_s = static_cast<double>(done) / (rt::timer_seconds() - start);
    f.allocations_per_frame =
        done > 0 ? static_cast<double>(g_allocations - allocations0) / static_cast<double>(done) : 0;
    return f;
}

constexpr int kBauds[] = {0, 115200, 921600};
constexpr int kCases = 3;

struct Column {
    double socket = 0;
    Figures exchange, shown, coalesced, hidden;
    bool ok = false;
};

Column measure(const std::string& sim_path, int baud, double seconds, PaintCoalescer& coalescer) {
    Column c;
    Sim sim;
    if (!sim.start(sim_path, QStringList{"--tcp", "0"} +
                                 (baud > 0 ? QStringList{"--baud", QString::number(baud)} : QStringList{})))
        return c;
    double wall = 0;
    const long trips = bare_round_trips(sim.port(), seconds, &wall);
    c.socket = trips > 0 ? static_cast<double>(trips) / wall : 0.0;
    if (init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) return c;
    c.exchange = exchange_for(seconds);
    c.shown = run_loop_for(seconds);
    qApp->installEventFilter(&coalescer);
    c.coalesced = run_loop_for(seconds);
    qApp->removeEventFilter(&coalescer);
    rt::hide_panel(graph1);
    rt::hide_panel(mpanel);
    c.hidden = run_loop_for(seconds);
    rt::display_panel(mpanel);
    rt::display_panel(graph1);
    init_rs232(connect, 0, 0, -1);
    c.ok = true;
    return c;
}

void print_row(const char* label, const Column (&cols)[kCases],
               const std::function<std::string(const Column&, int)>& cell) {
    std::printf("%-36s", label);
    for (int i = 0; i < kCases; ++i)
        std::printf(" %14s", cols[i].ok ? cell(cols[i], kBauds[i]).c_str() : "(no sim)");
    std::printf("\n");
}

std::string rate(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f/s", v);
    return b;
}
std::string share(double part, double whole) {
    if (whole <= 0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", 100.0 * part / whole);
    return b;
}
std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}
double wire_limit(int baud) {
    return baud > 0 ? baud / kBitsPerRoundTrip : 0.0;
}

void loop_rows(const char* title, const Column (&cols)[kCases], Figures Column::*loop) {
    std::printf("%s\n", title);
    print_row("  frames shown", cols, [loop](const Column& c, int) { return rate((c.*loop).per_s); });
    print_row("  of the socket client", cols,
              [loop](const Column& c, int) { return share((c.*loop).per_s, c.socket); });
    print_row("  of exchange_frame alone", cols,
              [loop](const Column& c, int) { return share((c.*loop).per_s, c.exchange.per_s); });
    print_row("  of the wire limit", cols,
              [loop](const Column& c, int baud) { return share((c.*loop).per_s, wire_limit(baud)); });
    print_row("  strip-chart redraws", cols,
              [loop](const Column& c, int) { return rate((c.*loop).redraws_per_s); });
    print_row("  allocations per frame (process)", cols,
              [loop](const Column& c, int) { return number((c.*loop).allocations_per_frame); });
    for (int i = 0; i < kCases; ++i)
        if (cols[i].ok && (cols[i].*loop).end_text != "Stopped.")
            std::printf("  (the loop at column %d ended with \"%s\")\n", i + 1,
                        (cols[i].*loop).end_text.c_str());
}

void slow_unit(const std::string& sim_path, int delay_ms, double seconds) {
    Sim sim;
    if (!sim.start(sim_path, QStringList{"--tcp", "0", "--delay-ms", QString::number(delay_ms)}) ||
        init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) {
        std::printf("slow unit: could not start or reach the simulator\n");
        return;
    }
    const Figures loop = run_loop_for(seconds);
    init_rs232(connect, 0, 0, -1);
    std::printf("Run loop waiting for a unit that answers after %d ms: %.2f %% of one core (%.2f frames/s "
                "over %.0f s)\n",
                delay_ms, 100.0 * loop.cpu_share, loop.per_s, seconds);
}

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
    LiveFrame frames_in[64];
    for (int i = 0; i < 64; ++i) frames_in[i] = varied_frame(i);

    long a0 = g_allocations;
    double t0 = rt::timer_seconds();
    for (int i = 0; i < frames; ++i) {
        LiveShown shown;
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
    rt::process_system_events();

    std::printf("Per frame (%d frames, every trace on):\n", frames);
    std::printf("  decoding + history (shift, row, 24 means, bounds): %7.2f us, %.2f allocations\n", core_us,
                core_allocations);
    std::printf(
        "  update_DATA with numerics, LEDs, chart hand-over:  %7.2f us, %.2f allocations (in the runtime's "
        "widget updates)\n",
        full_us, full_allocations);
    traces = TRACES_INITIAL;
    configure_STC(traces);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::prepare_process();
    QApplication app(argc, argv);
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
    load_panels();
    PaintCoalescer coalescer;

    std::printf("Run mode (CBTN_GO) against rivev-sim on loopback TCP, %.0f s per figure. A round trip is\n"
                "order 8 (0x00FC) with a 36-word reply: 8 + 80 bytes = 880 bits on the wire.\n\n",
                seconds);
    Column cols[kCases];
    for (int i = 0; i < kCases; ++i) cols[i] = measure(sim_path, kBauds[i], seconds, coalescer);
    print_row("", cols, [](const Column&, int baud) {
        return baud > 0 ? std::to_string(baud) + " baud" : std::string("unlimited");
    });
    print_row("wire limit", cols,
              [](const Column&, int baud) { return baud > 0 ? rate(wire_limit(baud)) : std::string("-"); });
    print_row("bare socket client", cols, [](const Column& c, int) { return rate(c.socket); });
    print_row("exchange_frame alone (no display)", cols,
              [](const Column& c, int) { return rate(c.exchange.per_s); });
    loop_rows("run loop, panels shown", cols, &Column::shown);
    loop_rows("run loop, panels shown, window repaints held to 60 Hz (event filter of this benchmark)", cols,
              &Column::coalesced);
    loop_rows("run loop, panels hidden (nothing painted)", cols, &Column::hidden);
    std::printf("\n");
    slow_unit(sim_path, 1000, 2 * seconds);
    std::printf("\n");
    per_frame_cost(20000);
    return 0;
}
