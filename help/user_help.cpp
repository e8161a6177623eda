#include "help/user_help.h"

#include "help/help_texts.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <algorithm>

help::HelpScreen active_helpscr{}; // filled by each help request
int tick_cntr = 0;

namespace {

using namespace help;

constexpr int DAT_READOUTS[HELP_TRACES] = {NUMR_DAT1, NUMR_DAT2, NUMR_DAT3, NUMR_DAT4,
                                           NUMR_DAT5, NUMR_DAT6, NUMR_DAT7, NUMR_DAT8};
// Points across a chart: half a period of the slowest demonstration (the envelope of the
// raw value ramps down and up again in 512 ticks), so that the fast sines stay readable.
constexpr int POINTS_PER_SCREEN = 256;

rt::Color color_of(int rgb) {
    return rt::Color{(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
}

// The charts' axis setting: 0 shows the whole range of an analog value, 1 the band of the
// two-level signals (1755/2340 and 2925/3510), so that their steps fill the chart.
void apply_axis_setting(int chart, int setting) {
    if (setting == 1)
        rt::set_y_range(graph3, chart, 1536, 3840);
    else
        rt::set_y_range(graph3, chart, 0, 4096);
}

void show_chart(int chart, int count, const int colors[], const int plot_styles[], const int line_styles[],
                int axis) {
    rt::strip_set_points_per_screen(graph3, chart, POINTS_PER_SCREEN);
    if (count < 1) {
        // An unused chart keeps one trace, invisible.
        rt::strip_set_trace_count(graph3, chart, 1);
        rt::strip_set_trace_style(graph3, chart, 1, rt::PlotOptions{}, false);
        apply_axis_setting(chart, axis);
        return;
    }
    const int n = std::min(count, HELP_TRACES);
    rt::strip_set_trace_count(graph3, chart, n);
    apply_axis_setting(chart, axis);
    for (int k = 0; k < n; ++k) {
        rt::PlotOptions o;
        o.color = color_of(colors[k]);
        o.style = plot_styles[k] == HELP_FAT_LINE ? rt::PlotStyle::FatLine : rt::PlotStyle::ThinLine;
        o.line = line_styles[k] == HELP_DASHED ? rt::LineStyle::Dash : rt::LineStyle::Solid;
        // A transparent trace is computed and shown in its readout, not drawn.
        rt::strip_set_trace_style(graph3, chart, k + 1, o, colors[k] != HELP_TRANSPARENT);
    }
}

void append_point(int chart, const int values[], int count) {
    if (count < 1) return;
    double point[HELP_TRACES];
    const int n = std::min(count, HELP_TRACES);
    for (int k = 0; k < n; ++k) point[k] = values[k];
    rt::strip_append(graph3, chart, point, n);
}

void hide_graph_panels() {
    rt::hide_panel(graph1);
    rt::hide_panel(graph2);
    rt::hide_panel(graph3);
}

// The panel constant a help table is kept under: channel B's instance of the channel panel
// is TAB3.
int help_panel(int handle) {
    if (handle == tab3) return TAB3;
    return rt::panel_resource_id(handle);
}

int on_right_click(int panel, int control) {
    return show_context_help(panel, control);
}

} // namespace

void init_helpscr(const HelpScreen* s) {
    rt::set_text(graph2, TXTB_HELP_OVERVIEW, s->overview);
    rt::set_text(graph2, TXTB_HELP_DETAIL, s->detail);
    rt::set_label(graph3, CHRT_HELP_ANA1, s->title1);
    rt::set_label(graph3, CHRT_HELP_DIGI1, s->title2);
    rt::strip_clear(graph3, CHRT_HELP_ANA1);
    rt::strip_clear(graph3, CHRT_HELP_DIGI1);
    for (int readout : DAT_READOUTS) rt::set_visible(graph3, readout, false);

    for (int k = 0; k < std::min(s->count1, HELP_TRACES); ++k) {
        rt::set_label(graph3, DAT_READOUTS[k], s->names[k]);
        rt::set_value(graph3, DAT_READOUTS[k], s->values1[k]);
        rt::set_visible(graph3, DAT_READOUTS[k], true);
    }
    show_chart(CHRT_HELP_ANA1, s->count1, s->colors1, s->plot_styles1, s->line_styles1, s->axis1);
    show_chart(CHRT_HELP_DIGI1, s->count2, s->colors2, s->plot_styles2, s->line_styles2, s->axis2);

    // Every request animates from the start. The button names what a press does next: a
    // request after a pause runs the animation again, so the button offers the pause again.
    tick_cntr = 0;
    rt::set_label(graph3, CBTN_RUNSTOP, "PAUSE");
    rt::set_timer_enabled(graph3, ANI_TIMER, true);
}

int show_context_help(int panel, int control) {
    const HelpChoice choice = choose_help(help_panel(panel), control);
    if (!choice.shown) return 0;
    hide_graph_panels();
    copy_helpscr(&active_helpscr, choice.screen);
    set_help_text(active_helpscr.overview, choice.overview);
    set_help_text(active_helpscr.detail, choice.detail);
    init_helpscr(&active_helpscr);
    rt::display_panel(graph2);
    rt::set_active_control(graph2, CMDB_HELP_CLOSE);
    return 1;
}

int CC_ANI_TIMER(int, int, int event, void*, int, int) {
    if (event != rt::EVT_TIMER_TICK) return 0;
    tick_cntr = next_tick(tick_cntr);
    step_helpscr(&active_helpscr, tick_cntr);
    append_point(CHRT_HELP_ANA1, active_helpscr.values1, active_helpscr.count1);
    for (int k = 0; k < HELP_TRACES; ++k) rt::set_value(graph3, DAT_READOUTS[k], active_helpscr.values1[k]);
    append_point(CHRT_HELP_DIGI1, active_helpscr.values2, active_helpscr.count2);
    return 0;
}

int CC_CBTN_RUNSTOP(int panel, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    if (!rt::timer_enabled(panel, ANI_TIMER)) {
        rt::set_label(panel, CBTN_RUNSTOP, "PAUSE");
        rt::set_timer_enabled(panel, ANI_TIMER, true);
    } else {
        rt::set_label(panel, CBTN_RUNSTOP, "RUN");
        rt::set_timer_enabled(panel, ANI_TIMER, false);
    }
    return 0;
}

int CC_CMDB_HELP_SWICH(int panel, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    // The two pages alternate; NEXT and PREV do the same.
    const int shown = panel == graph2 ? graph3 : graph2;
    hide_graph_panels();
    rt::display_panel(shown);
    rt::set_active_control(shown, CMDB_HELP_CLOSE);
    return 0;
}

int CC_CMDB_HELP_CLOSE(int, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    hide_graph_panels();
    rt::display_panel(graph1);
    rt::set_timer_enabled(graph3, ANI_TIMER, false);
    return 0;
}

void register_help_callbacks() {
    rt::register_callback("CC_ANI_TIMER", CC_ANI_TIMER);
    rt::register_callback("CC_CBTN_RUNSTOP", CC_CBTN_RUNSTOP);
    rt::register_callback("CC_CMDB_HELP_SWICH", CC_CMDB_HELP_SWICH);
    rt::register_callback("CC_CMDB_HELP_CLOSE", CC_CMDB_HELP_CLOSE);
    rt::set_right_click_handler(on_right_click);
}
