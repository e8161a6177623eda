// Video-mode benchmark: the cost of one oscillograph record (assembly from its four blocks,
// then drawing it with its event lines and labels on the live data panel and on the
// oscillograph window, repaint included), and the live frame rate of the video loop
// (CBTN_VIDEO, both channels Auto) beside the plain run loop (CBTN_GO) against rivev-sim on
// loopback TCP, with the records read per second. The windows are shown (offscreen).
// Prints figures, asserts nothing.
//
//   build/bench/video_bench [PATH_TO_RIVEV_SIM] [--seconds S]

#include "bench/bench_support.h"
#include "display/graph_ctrl.h"
#include "display/osci1_ctrl.h"
#include "display/osci_record.h"
#include "display/video_loop.h"
#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Registers every callback group before any panel is loaded. It then loads the main panel, the
// oscillograph window and the child panels the benchmark uses, and shows them. Drawing and repaint
// are therefore measured on visible windows.
void load_panels() {
    rt::set_resource_table(&resource_table());
    register_panel_select_callbacks();
    register_display_callbacks();
    register_run_control_callbacks();
    register_osci1_callbacks();
    register_video_callbacks();
    mpanel = rt::load_panel(0, MPANEL);
    osci1 = rt::load_panel(0, OSCI1);
    tab2 = rt::load_panel(mpanel, TAB2);
    tab3 = rt::load_panel(mpanel, TAB2);
    tab5 = rt::load_panel(mpanel, TAB5);
    tab6 = rt::load_panel(mpanel, TAB6);
    tab7 = rt::load_panel(mpanel, TAB7);
    tab9 = rt::load_panel(mpanel, TAB9);
    graph1 = rt::load_panel(mpanel, GRAPH1);
    init_osci1();
    configure_STC(traces);
    rt::display_panel(mpanel);
    rt::display_panel(graph1);
    rt::dispatch_event(graph1, CMDB_ACVIDEO, rt::EVT_COMMIT); // the oscillograph window too
    for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
}

struct Stats {
    double median_ms, max_ms;
};
// Takes the vector by value, so sorting leaves the caller's samples untouched. The median is the
// element at size/2, so for the 200 rounds of record_cost it is the 101st smallest. Both figures
// are converted from seconds to milliseconds.
Stats stats(std::vector<double> s) {
    std::sort(s.begin(), s.end());
    return {1000.0 * s[s.size() / 2], 1000.0 * s.back()};
}

// Four blocks of a record with a pulse, toggling inputs and `windows` evaluation windows.
std::vector<uint16_t> record_blocks(int windows) {
    // Builds the record in sample order first: a base of 1000 plus a ripple of 7·i mod 40, and the
    // pulse adds 1500 after sample 600, so sample 601 is 1000 + 1500 + 7 = 2507. Input bit 0
    // toggles every 128 samples and input bit 1 every 200.
    std::vector<uint16_t> ring(RECORD_SAMPLES);
    for (int i = 0; i < RECORD_SAMPLES; ++i) {
        uint16_t w = static_cast<uint16_t>(1000 + (i > 600 ? 1500 : 0) + (i * 7) % 40);
        if ((i / 128) % 2) w |= SAMPLE_IN0;
        if ((i / 200) % 2) w |= SAMPLE_IN1;
        ring[i] = w;
    }
    // Windows are spread from sample 600, each with a begin flag and an end flag half a spacing
    // later. With 10 windows the second begins at 600 + 102 = 702 and ends at 702 + 51 = 753.
    // Positions wrap modulo RECORD_SAMPLES.
    for (int j = 0; j < windows; ++j) {
        ring[(600 + j * 1024 / windows) % RECORD_SAMPLES] |= SAMPLE_BEGIN;
        ring[(600 + j * 1024 / windows + 512 / windows) % RECORD_SAMPLES] |= SAMPLE_END;
    }
    std::vector<uint16_t> raw(RECORD_SAMPLES);
    // Cuts the ring into the four blocks that record_cost hands to interleave_data: word i of a
    // block is sample 4·i plus that block's phase. So block A holds samples 1, 5, 9 and block D
    // holds samples 0, 4, 8.
    const int phase_of_block[4] = {1, 3, 2, 0}; // blocks A B C D hold phases 1 3 2 0
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < RECORD_BLOCK_WORDS; ++i) raw[b * 256 + i] = ring[4 * i + phase_of_block[b]];
    return raw;
}

void record_cost(int windows, int rounds) {
    const std::vector<uint16_t> raw = record_blocks(windows);
    std::vector<double> assemble, draw, repaint;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = rt::timer_seconds();
        interleave_data(4, raw.data(), video_dataA, RECORD_SAMPLES, r % RECORD_SAMPLES);
        const double t1 = rt::timer_seconds();
        update_GRPH(video_dataA, RECORD_SAMPLES, CHAN_A_TRACE, graph1, OSCILLOGPH_A, nullptr);
        update_GRPH(video_dataA, RECORD_SAMPLES, CHAN_A_TRACE, osci1, OSCILLOGPH, &osci1_gphA);
        const double t2 = rt::timer_seconds();
        rt::process_system_events(); // the queued replots and the windows' repaint
        const double t3 = rt::timer_seconds();
        assemble.push_back(t1 - t0);
        draw.push_back(t2 - t1);
        repaint.push_back(t3 - t2);
    }
    // The total is summed per round before its median is taken, because the median of the sums
    // need not equal the sum of the three medians.
    std::vector<double> total(assemble.size());
    for (size_t i = 0; i < total.size(); ++i) total[i] = assemble[i] + draw[i] + repaint[i];
    const Stats a = stats(assemble), d = stats(draw), p = stats(repaint), t = stats(total);
    std::printf("  %2d evaluation windows (%3d items a view): assemble %.3f ms, draw %.3f ms, "
                "replot+repaint %.3f ms, total %.3f ms median (max %.3f ms)\n",
                windows, 2 * 2 * windows + 1, a.median_ms, d.median_ms, p.median_ms, t.median_ms, t.max_ms);
}

struct LoopFigures {
    WindowRates frames;
    uint64_t records = 0;
    std::string end;
};

// Runs one loop, started by committing `button`, for about `seconds`. Its figures are added to
// `f`, which collects across many calls. The single-shot timer commits STOP when the time is up.
void loop_for(int button, double seconds, LoopFigures& f) {
    QTimer::singleShot(static_cast<int>(seconds * 1000),
                       [] { rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_COMMIT); });
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    // The sampler captures f by reference and is stopped before returning, so no timeout reaches
    // it after the call. Its 5 ms precise timer feeds frame counts to the WindowRates during the
    // loop.
    QObject::connect(&sampler, &QTimer::timeout,
                     [&f] { f.frames.sample(rt::timer_seconds(), live_frame_count); });
    sampler.start(5);
    // video_record_count is a running total, so this turn's records are taken as a difference from
    // the count before the commit.
    const uint64_t records0 = video_record_count;
    f.frames.start(rt::timer_seconds(), live_frame_count);
    rt::dispatch_event(mpanel, button, rt::EVT_COMMIT);
    f.frames.finish(rt::timer_seconds(), live_frame_count);
    sampler.stop();
    f.records += video_record_count - records0;
    const std::string end = rt::get_text(graph1, TEXT_STATUSLINE);
    // Only a status other than "Stopped." is kept. f.end therefore stays empty unless some turn
    // ended another way, and then holds the last such text.
    if (end != "Stopped.") f.end = end;
}

} // namespace

int main(int argc, char** argv) {
    std::string sim_path = kDefaultSim;
    double seconds = 4.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            sim_path = a;
    }
    // Qt reads the platform name when QApplication is constructed, so the variable has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    load_panels();

    std::printf(
        "One record (4 blocks, 1024 samples) assembled and drawn on GRAPH1's OSCILLOGPH_A and OSCI1's "
        "OSCILLOGPH, both shown:\n");
    // 200 rounds each for 1, 10 and 31 windows; the last gives 2·2·31 + 1 = 125 items a view.
    for (int windows : {1, 10, 31}) record_cost(windows, 200);
    std::printf("  (one screen refresh at 60 Hz: 16.7 ms)\n\n");

    for (int record_ms : {250, 50}) {
        Sim sim;
        // A fresh simulator runs for each record interval. It is started with TCP port 0, and the
        // port to connect to is read back from sim.port().
        if (!sim.start(sim_path,
                       {"--tcp", "0", "--record-ms", QString::number(record_ms), "--record-events", "3"}) ||
            init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) {
            std::fprintf(stderr, "cannot start or reach %s\n", sim_path.c_str());
            return 1;
        }
        rt::set_value(tab6, RING_ONCEA, 0);
        rt::set_value(tab6, RING_ONCEB, 0);
        for (int span : {1024, 256}) {
            // Each span is set and then committed, so it is applied through the ring's own
            // callback.
            rt::set_value(graph1, RING_POPUP_XSCALE, span);
            rt::dispatch_event(graph1, RING_POPUP_XSCALE, rt::EVT_COMMIT);
            LoopFigures run, video;
            // Turns of 0.5 s each, so that both meet the machine in the same moods.
            for (double done = 0; done < seconds; done += 0.5) {
                loop_for(CBTN_GO, 0.5, run);
                loop_for(CBTN_VIDEO, 0.5, video);
            }
            std::printf("rivev-sim --record-ms %d (B %d), x span %d (%d block%s a record), %.0f s each:\n",
                        record_ms, record_ms * 3 / 2, span, video_block_count(span), span == 1024 ? "" : "s",
                        seconds);
            std::printf("  run loop:   %8.1f frames/s (median of 0.1 s windows %8.1f)\n", run.frames.mean(),
                        run.frames.median());
            std::printf(
                "  video loop: %8.1f frames/s (median of 0.1 s windows %8.1f), %.1f records/s\n",
                video.frames.mean(), video.frames.median(),
                video.frames.seconds() > 0 ? static_cast<double>(video.records) / video.frames.seconds() : 0);
            if (!run.end.empty() || !video.end.empty())
                std::printf("  a loop ended with: %s %s\n", run.end.c_str(), video.end.c_str());
        }
        init_rs232(connect, 0, 0, -1);
    }
    return 0;
}
