// The help window, its animation and the tooltips in the started program.

#include "help/help_texts.h"
#include "help/tooltip_table.h"
#include "help/tooltips.h"
#include "help/user_help.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Runs `body` inside the started program, then shuts it down.
void with_program(const std::function<void()>& body) {
    StartupOptions options;
    // The temporary directory becomes the program directory, so each run starts empty, and
    // QTemporaryDir removes it when with_program returns.
    QTemporaryDir home;
    options.program_dir = home.path().toStdString();
    // The lambdas capture by reference. That holds only because rivev_main blocks until the loop
    // ends, so body and home outlive every call.
    options.before_loop = [&] {
        // A zero-delay single shot queues body until the event loop is running, so body sees a
        // fully started program.
        QTimer::singleShot(0, [&] {
            body();
            // Closing the main panel ends the loop, which lets rivev_main return and its exit code
            // be checked.
            rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
        });
    };
    // An ASSERT inside a void helper returns only from with_program; the calling test goes on.
    ASSERT_EQ(rivev_main(options), 0);
}

bool visible(int panel) {
    return rt::get_panel_attr(panel, rt::PanelAttr::Visible) != 0;
}

// Returns the focused control's id and writes its panel into *panel.
int focused(int* panel) {
    return rt::active_control(panel);
}

int tooltips_on(int panel) {
    int n = 0;
    // Counts the controls on the panel whose tooltip is non-empty.
    for (int c : rt::control_ids(panel)) n += !rt::get_tooltip(panel, c).empty();
    return n;
}

} // namespace

TEST(HelpWindow, RightClickNextPrevCloseAndFocus) {
    with_program([] {
        // A right click on a TAB2 control is expected to return 1. It also replaces GRAPH1 with
        // the text page GRAPH2, while the animation page GRAPH3 stays hidden.
        EXPECT_EQ(rt::dispatch_event(tab2, NUMS_POWER, rt::EVT_RIGHT_CLICK), 1);
        EXPECT_FALSE(visible(graph1));
        EXPECT_TRUE(visible(graph2));
        EXPECT_FALSE(visible(graph3));
        EXPECT_EQ(rt::get_text(graph2, TXTB_HELP_OVERVIEW), help::descr_panel_chanA);
        int panel = 0;
        EXPECT_EQ(focused(&panel), CMDB_HELP_CLOSE);
        EXPECT_EQ(panel, graph2);

        // Next and prev swap between the two help pages, and focus lands on the close button of
        // whichever page is up.
        rt::dispatch_event(graph2, CMDB_HELP_NEXT, rt::EVT_COMMIT);
        EXPECT_TRUE(visible(graph3));
        EXPECT_FALSE(visible(graph2));
        EXPECT_EQ(focused(&panel), CMDB_HELP_CLOSE);
        EXPECT_EQ(panel, graph3);
        rt::dispatch_event(graph3, CMDB_HELP_PREV, rt::EVT_COMMIT);
        EXPECT_TRUE(visible(graph2));
        EXPECT_EQ(focused(&panel), CMDB_HELP_CLOSE);
        EXPECT_EQ(panel, graph2);

        // A new right click replaces the contents and shows the text page again.
        rt::dispatch_event(graph2, CMDB_HELP_NEXT, rt::EVT_COMMIT);
        // This is a background click on TAB3, so it gives channel B's overview with the fallback
        // detail.
        rt::dispatch_event(tab3, 0, rt::EVT_RIGHT_CLICK);
        EXPECT_TRUE(visible(graph2));
        EXPECT_FALSE(visible(graph3));
        EXPECT_EQ(rt::get_text(graph2, TXTB_HELP_OVERVIEW), help::descr_panel_chanB);
        EXPECT_EQ(rt::get_text(graph2, TXTB_HELP_DETAIL), help::descr_click_on_panel);

        // Closing brings back GRAPH1 and stops the animation timer as well.
        rt::dispatch_event(graph2, CMDB_HELP_CLOSE, rt::EVT_COMMIT);
        EXPECT_TRUE(visible(graph1));
        EXPECT_FALSE(visible(graph2));
        EXPECT_FALSE(rt::timer_enabled(graph3, ANI_TIMER));
    });
}

TEST(HelpWindow, AnimationStepsIntoChartsAndReadouts) {
    with_program([] {
        // Right-clicking the counter readout starts ANI_TIMER and relabels the chart and readouts
        // for the counter screen. DAT3 is used and DAT4 is hidden.
        rt::dispatch_event(graph1, NUMR_CNTRA, rt::EVT_RIGHT_CLICK);
        EXPECT_TRUE(rt::timer_enabled(graph3, ANI_TIMER));
        EXPECT_EQ(rt::get_label(graph3, CHRT_HELP_ANA1), "NORM value (red), triggerlevel (blue)");
        EXPECT_EQ(rt::get_label(graph3, NUMR_DAT2), "TRIG-LVL");
        EXPECT_TRUE(rt::is_visible(graph3, NUMR_DAT3));
        EXPECT_FALSE(rt::is_visible(graph3, NUMR_DAT4));
        // The counter is computed and shown in its readout, not drawn.
        EXPECT_TRUE(rt::strip_trace_visible(graph3, CHRT_HELP_ANA1, 1));
        EXPECT_FALSE(rt::strip_trace_visible(graph3, CHRT_HELP_ANA1, 3));
        EXPECT_TRUE(rt::strip_trace_visible(graph3, CHRT_HELP_DIGI1, 2));

        // Each tick appends one point per drawn trace and counts in tick_cntr, so 20 ticks give 20
        // points.
        for (int k = 0; k < 20; ++k) rt::dispatch_event(graph3, ANI_TIMER, rt::EVT_TIMER_TICK);
        EXPECT_EQ(tick_cntr, 20);
        const std::vector<double> norm = rt::strip_trace_data(graph3, CHRT_HELP_ANA1, 1);
        ASSERT_EQ(norm.size(), 20u);
        // The newest NORM point and readout DAT3 come from the screen's prepared values1, and the
        // digital chart's trace 1 comes from values2.
        EXPECT_EQ(norm.back(), active_helpscr.values1[0]);
        EXPECT_EQ(rt::get_value(graph3, NUMR_DAT3), active_helpscr.values1[2]);
        EXPECT_EQ(rt::strip_trace_data(graph3, CHRT_HELP_DIGI1, 2).size(), 20u);
        EXPECT_EQ(rt::strip_trace_data(graph3, CHRT_HELP_DIGI1, 1).back(), active_helpscr.values2[0]);

        // The tick count wraps; a new request starts again from the prepared values.
        tick_cntr = 4095;
        rt::dispatch_event(graph3, ANI_TIMER, rt::EVT_TIMER_TICK);
        EXPECT_EQ(tick_cntr, 0);
        // A new request resets tick_cntr to 0, restores values1[1] to its prepared 1 and clears
        // the traces.
        rt::dispatch_event(graph1, NUMR_MAXA, rt::EVT_RIGHT_CLICK);
        EXPECT_EQ(tick_cntr, 0);
        EXPECT_EQ(active_helpscr.values1[1], 1);
        EXPECT_TRUE(rt::strip_trace_data(graph3, CHRT_HELP_ANA1, 1).empty());

        // A screen without chart 2 keeps one invisible trace there.
        rt::dispatch_event(graph1, NUMR_RAWB, rt::EVT_RIGHT_CLICK);
        EXPECT_FALSE(rt::strip_trace_visible(graph3, CHRT_HELP_DIGI1, 1));
        EXPECT_TRUE(rt::strip_trace_data(graph3, CHRT_HELP_DIGI1, 2).empty());
        // After one tick, the hidden digital trace is still empty, while analog trace 4 holds its
        // first point.
        rt::dispatch_event(graph3, ANI_TIMER, rt::EVT_TIMER_TICK);
        EXPECT_TRUE(rt::strip_trace_data(graph3, CHRT_HELP_DIGI1, 1).empty());
        EXPECT_EQ(rt::strip_trace_data(graph3, CHRT_HELP_ANA1, 4).size(), 1u);
        EXPECT_EQ(rt::strip_trace_data(graph3, CHRT_HELP_ANA1, 5).size(), 0u); // the ramp is not drawn

        // Pause and run.
        rt::dispatch_event(graph3, CBTN_RUNSTOP, rt::EVT_COMMIT);
        // Pausing relabels the button to RUN and stops the timer.
        EXPECT_EQ(rt::get_label(graph3, CBTN_RUNSTOP), "RUN");
        EXPECT_FALSE(rt::timer_enabled(graph3, ANI_TIMER));
        // A new request runs the animation again, and the button offers the pause.
        rt::dispatch_event(tab1, 0, rt::EVT_RIGHT_CLICK);
        EXPECT_TRUE(rt::timer_enabled(graph3, ANI_TIMER));
        EXPECT_EQ(rt::get_label(graph3, CBTN_RUNSTOP), "PAUSE");
        // TAB1's background uses the screen without animation, so all eight readouts from
        // NUMR_DAT1 on stay hidden.
        for (int k = 0; k < 8; ++k) EXPECT_FALSE(rt::is_visible(graph3, NUMR_DAT1 + k));
        EXPECT_FALSE(rt::strip_trace_visible(graph3, CHRT_HELP_ANA1, 1));
    });
}

TEST(HelpWindow, RightClickOnVideoGraphIsNotHelp) {
    with_program([] {
        // The video graph keeps its own right-click use, so GRAPH1 stays up and the help window
        // stays hidden.
        rt::dispatch_event(graph1, OSCILLOGPH_A, rt::EVT_RIGHT_CLICK);
        EXPECT_TRUE(visible(graph1));
        EXPECT_FALSE(visible(graph2));
    });
}

TEST(Tooltips, OnOffCountsColoursAndFocus) {
    with_program([] {
        // These are the tooltip counts per panel while help is on. They add up to
        // 15+34+10+16+16+6+13+10+11+5+11+4 = 151, the size of the tooltip table.
        const std::map<int, int> expected = {{mpanel, 15}, {graph1, 34}, {tab1, 10}, {tab2, 16}, {tab3, 16},
                                             {tab4, 6},    {tab5, 13},   {tab6, 10}, {tab7, 11}, {tab8, 5},
                                             {tab9, 11},   {tab10, 4},   {tab11, 0}, {tab12, 0}, {osci1, 0},
                                             {graph2, 0},  {graph3, 0},  {popup1, 0}};
        EXPECT_EQ(help::tooltip_table().size(), 151u);
        // Before the help button is pressed, no panel carries any tooltip.
        for (auto [panel, n] : expected) EXPECT_EQ(tooltips_on(panel), 0) << panel;
        EXPECT_EQ(help_status, 0);

        // Pressing help sets help_status to 1, turns the button grey (192) and moves focus to
        // CBTN_CONNECT.
        rt::dispatch_event(mpanel, CBTN_HELP, rt::EVT_COMMIT);
        EXPECT_EQ(help_status, 1);
        EXPECT_EQ(rt::get_color(mpanel, CBTN_HELP, rt::Attr::Color), rt::rgb(192, 192, 192));
        int panel = 0;
        EXPECT_EQ(focused(&panel), CBTN_CONNECT);
        EXPECT_EQ(panel, mpanel);
        for (auto [p, n] : expected) EXPECT_EQ(tooltips_on(p), n) << p;
        EXPECT_EQ(rt::get_tooltip(mpanel, CBTN_GO), "Enter \"RUN\"-mode. <RIGHT CLICK> for help!");
        EXPECT_EQ(rt::get_tooltip(tab6, CBTN_MASTER_B),
                  "Syncronize settings of chan. A with chan. B. \n<RIGHT CLICK> for help!");
        // The loop iterates TAB2's control ids and expects TAB3 to carry the same tooltip on each.
        for (int c : rt::control_ids(tab2))
            EXPECT_EQ(rt::get_tooltip(tab3, c), rt::get_tooltip(tab2, c)) << c;

        // The texts end with the hint, except the video graphs' zoom instructions.
        for (const help::Tooltip& t : help::tooltip_table()) {
            const std::string text = t.text;
            // GRPH_TRANSFER is exempt from both checks.
            if (t.control == OSCILLOGPH_A || t.control == OSCILLOGPH_B) {
                EXPECT_EQ(text.find("<RIGHT CLICK> for help!"), std::string::npos);
            } else if (t.control != GRPH_TRANSFER) {
                // Either a space or a space followed by a newline may come before the hint.
                EXPECT_TRUE(text.ends_with(" <RIGHT CLICK> for help!") ||
                            text.ends_with(" \n<RIGHT CLICK> for help!"))
                    << text;
            }
        }

        // The widget shows the micro sign as one character.
        bool found = false;
        // This scans every Qt widget, because the micro sign must arrive as the single character
        // U+00B5, not as two bytes.
        for (QWidget* w : QApplication::allWidgets())
            if (w->toolTip().startsWith("Duration of A/D routine in ")) {
                EXPECT_EQ(
                    w->toolTip(),
                    QString("Duration of A/D routine in %1s. \n<RIGHT CLICK> for help!").arg(QChar(0xB5)));
                found = true;
            }
        EXPECT_TRUE(found);

        // A second press turns help off: status 0, colour back to 224, focus unchanged. The
        // tooltips are cleared both in the runtime and on every Qt widget.
        rt::dispatch_event(mpanel, CBTN_HELP, rt::EVT_COMMIT);
        EXPECT_EQ(help_status, 0);
        EXPECT_EQ(rt::get_color(mpanel, CBTN_HELP, rt::Attr::Color), rt::rgb(224, 224, 224));
        EXPECT_EQ(focused(&panel), CBTN_CONNECT);
        for (auto [p, n] : expected) EXPECT_EQ(tooltips_on(p), 0) << p;
        for (QWidget* w : QApplication::allWidgets()) EXPECT_TRUE(w->toolTip().isEmpty());
    });
}
