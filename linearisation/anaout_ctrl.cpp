/*
 * Drives the transfer display on TAB7. The source and scaling rings, the point entry, the graph
 * click and the show and close buttons all end in set_anaout_transfer, which recomputes a factor
 * from its mode and, for show 1, draws its curve and end points. Opening the display hides the
 * SHARED_PLACE controls and shows the display's own, and g_shown records which set is visible.
 * Only factor 0 of para_pc is displayed; the other three are recomputed with show −1.
 */
#include "linearisation/anaout_ctrl.h"

#include "parameters/gui_update.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr rt::Color DARK_RED{128, 0, 0};
constexpr rt::Color GREEN{0, 255, 0};
constexpr rt::Color BLACK{0, 0, 0};

// The transfer display and the controls whose place it takes while open.
constexpr int DISPLAY_CONTROLS[] = {GRPH_TRANSFER, NUMR_MINAT,        NUMR_MINVAL,      NUMR_MAXAT,
                                    NUMR_MAXVAL,   DECO_TRANSFER_MIN, DECO_TRANSFER_MAX};
// These controls share the display's area; open_display and close_display always show one set and
// hide the other.
constexpr int SHARED_PLACE[] = {RING_SCANSETTING,   NUMS_SCANRATE, NUMR_FREQUENCY, NUMR_ROUTTIME,
                                NUMS_NORMTIMECONST, CMDB_NORM_NOW, RING_NORMCOND1, RING_DIRTOUTPUT};

// Mirrors which set is visible and is read through anaout_transfer_shown.
bool g_shown = false;

void open_display() {
    for (int c : SHARED_PLACE) rt::set_visible(tab7, c, false);
    for (int c : DISPLAY_CONTROLS) rt::set_visible(tab7, c, true);
    g_shown = true;
}

void close_display() {
    for (int c : DISPLAY_CONTROLS) rt::set_visible(tab7, c, false);
    for (int c : SHARED_PLACE) rt::set_visible(tab7, c, true);
    g_shown = false;
}

void show_points(const XYPoint& first, const XYPoint& second) {
    rt::set_value(tab7, NUMR_MINAT, first.x);
    // Outputs are shown in volts (code · 10 / 4095), inputs as codes.
    rt::set_value(tab7, NUMR_MINVAL, first.y * ANAOUT_VOLTS_PER_CODE);
    rt::set_value(tab7, NUMR_MAXAT, second.x);
    rt::set_value(tab7, NUMR_MAXVAL, second.y * ANAOUT_VOLTS_PER_CODE);
}

void vertical_line(double x, rt::Color color) {
    rt::plot_line(tab7, GRPH_TRANSFER, x, 0, x, ANAOUT_MAX, color);
}

// Factor 0 is the one the display shows and the point entry edits.
AnaoutScaling& first_factor() {
    return para_pc.anaout_scaling[0];
}

} // namespace

bool anaout_transfer_shown() {
    return g_shown;
}

void set_anaout_transfer(int show, int mode, int channel, AnaoutScaling* factor, const ParaRecord* record,
                         int zoom) {
    // Any value other than 1 or −1 closes the display; the null check comes after, so closing
    // works with null arguments.
    if (show != 1 && show != -1) {
        close_display();
        return;
    }
    if (factor == nullptr || record == nullptr) return;
    // Any channel other than 1, including the point entry's 2, takes channel A's first teach set.
    const TeachSet& ref = record->chan[channel == 1 ? 1 : 0].teach[0];
    // The false return for MANUAL or an unknown mode leaves the factor as it is, so a manually
    // entered line survives redrawing.
    anaout_factor_for_mode(mode, ref, *factor);
    if (show != 1) return;

    open_display();
    rt::delete_plot(tab7, GRPH_TRANSFER, -1);
    XYPoint first, second;
    factor_to_xy(*factor, first, second);
    // NO SCALE and ZERO show fixed end points; for the flat ZERO line factor_to_xy gives (0, 0)
    // twice. With channel 2 the typed points stay in place rather than being replaced by the
    // rounded ones.
    if (mode == ANAOUT_NO_SCALE) {
        show_points({0, 0}, {ANAOUT_MAX, ANAOUT_MAX});
    } else if (mode == ANAOUT_ZERO) {
        show_points({0, 0}, {ANAOUT_MAX, 0});
    } else if (!(mode == ANAOUT_MANUAL && channel == 2)) {
        show_points(first, second);
    }

    // The curve is sampled at every input code through anaout_output, so it shows the integer
    // truncation and clipping.
    std::vector<double> x(ANAOUT_MAX + 1), y(ANAOUT_MAX + 1);
    for (int i = 0; i <= ANAOUT_MAX; ++i) {
        x[i] = i;
        y[i] = anaout_output(*factor, i);
    }
    rt::PlotOptions curve;
    curve.color = DARK_RED;
    rt::plot_xy(tab7, GRPH_TRANSFER, x.data(), y.data(), ANAOUT_MAX + 1, curve);
    // Green marks the tolerance window; black marks the reference for modes 2..8.
    if (mode == ANAOUT_ZOOM_TOLERANCE) {
        const ToleranceWindow w = tolerance_window(ref);
        vertical_line(w.lo, GREEN);
        vertical_line(w.hi, GREEN);
    }
    if (mode >= ANAOUT_ZOOM_TOLERANCE && mode <= ANAOUT_INV_X4) vertical_line(ref.ref >> 16, BLACK);

    double lo = 0, hi = ANAOUT_MAX;
    // Zoom adds a 10-code margin around the line's extent. Example: ends at x 1024 and 3072 give
    // the range 1014..3082.
    if (zoom == 1) {
        lo = std::max(first.x - 10, 0);
        hi = std::min(second.x + 10, ANAOUT_MAX);
        // A line that misses the box has no extent to zoom to.
        if (lo >= hi) lo = 0, hi = ANAOUT_MAX;
    }
    rt::set_x_range(tab7, GRPH_TRANSFER, lo, hi);
    rt::set_y_range(tab7, GRPH_TRANSFER, 0, ANAOUT_MAX);
}

void fill_zoom_list(int kind) {
    rt::ring_clear(tab7, RING_ANALOG_SCALING);
    for (const ZoomItem& item : zoom_list(kind))
        rt::ring_insert(tab7, RING_ANALOG_SCALING, -1, item.label, item.value);
    rt::ring_set_index(tab7, RING_ANALOG_SCALING, 0);
}

int CC_RING_ANALOGOUTMODE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // This callback serves both rings; control tells a scaling change from a source change.
    const bool scaling = control == RING_ANALOG_SCALING;
    const int source = static_cast<int>(rt::get_value(tab7, RING_ANALOGOUTMODE));
    const int k = static_cast<int>(rt::get_value(tab7, RING_ANALOG_SCALING));
    const AnaoutPlan plan = anaout_plan(scaling, source, k);
    if (plan.list >= 0) fill_zoom_list(plan.list);
    // Factor 0 is computed and shown, the other three only computed.
    for (int i = 0; i < ANAOUT_SCALINGS; ++i)
        set_anaout_transfer(i == 0 ? 1 : -1, plan.f[i].mode, plan.f[i].channel, &para_pc.anaout_scaling[i],
                            &para_pc, 0);
    return 0;
}

int CC_MANU_SCALE(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // Converts volts back to codes with 409.5 = 4095 / 10, truncated. Example: 5 V gives 2047.
    auto code = [](int control) {
        return static_cast<int32_t>(std::trunc(rt::get_value(tab7, control) * 409.5));
    };
    const XYPoint first{static_cast<int32_t>(rt::get_value(tab7, NUMR_MINAT)), code(NUMR_MINVAL)};
    const XYPoint second{static_cast<int32_t>(rt::get_value(tab7, NUMR_MAXAT)), code(NUMR_MAXVAL)};
    // The factor is set from the points first; MANUAL then keeps it, and channel 2 leaves the
    // typed values in the point controls.
    xy_to_factor(first_factor(), first, second);
    set_anaout_transfer(1, ANAOUT_MANUAL, 2, &first_factor(), &para_pc, 0);
    return 0;
}

int CC_GRPH_TRANSFER(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_LEFT_CLICK) return 0;
    // A left click on the graph redraws factor 0 zoomed to its line's extent.
    set_anaout_transfer(1, ANAOUT_MANUAL, 0, &first_factor(), &para_pc, 1);
    return 0;
}

int CC_CMDB_CLOSE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // The show button opens the display for factor 0; any other control arriving here closes it.
    if (control == CMDB_SHOW_TRANSCURVE)
        set_anaout_transfer(1, ANAOUT_MANUAL, 0, &first_factor(), &para_pc, 0);
    else
        set_anaout_transfer(0, 0, 0, nullptr, nullptr, 0);
    return 0;
}

// A record shown on the panels: the scaling list that its source offers, the display closed.
void record_shown(para_record& record) {
    fill_zoom_list(zoom_list_kind(record.anaout_source));
    set_anaout_transfer(0, 0, 0, nullptr, nullptr, 0);
}

void register_anaout_callbacks() {
    anaout_shown_hook = record_shown;
    rt::register_callback("CC_RING_ANALOGOUTMODE", CC_RING_ANALOGOUTMODE);
    rt::register_callback("CC_MANU_SCALE", CC_MANU_SCALE);
    rt::register_callback("CC_GRPH_TRANSFER", CC_GRPH_TRANSFER);
    rt::register_callback("CC_CMDB_CLOSE", CC_CMDB_CLOSE);
}
