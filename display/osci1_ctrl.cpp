/*
 * Draws records on the oscillograph window and on the live panel's video graphs, and handles the
 * window's zoom, cursors and markers. update_GRPH first deletes the items of a channel's previous
 * drawing through its handle list. It then lays out the record with plan_record_plot and plots the
 * event marks and the analog trace, recording their handles, with the two digital inputs on
 * OSCILLOGPH_2. osci_record_shown follows what is drawn on OSCILLOGPH, and save_shown_records
 * relies on it. The zoom sliders turn into axis ranges, and each horizontal zoom re-places the
 * pretrigger markers, since whether a marker shows depends on the x range. Reads of TAB6 are
 * guarded, because that panel may not be loaded.
 */
#include "display/osci1_ctrl.h"

#include "display/graph_ctrl.h"
#include "display/osci_geometry.h"
#include "display/record_file.h"
#include "display/strip_history.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "toolbox/file_paths.h"

PlotHandleList osci1_gphA{};
PlotHandleList osci1_gphB{};
int osci_vis = 0;
bool osci_record_shown[2] = {false, false};

namespace {

// The window size restored by a double click on OSCI1.
constexpr int OSCI1_HEIGHT = 548, OSCI1_WIDTH = 790;
// The full scales that zoom_window fits the slider window into: the x axis in samples and the y
// axis in A/D counts.
constexpr double X_FULL = 1024.0, Y_FULL = 4096.0;

// The plan of the record being drawn: kept between redraws so that drawing allocates
// nothing once it has grown.
RecordPlot plan;

// Without a list, every plot on the graph is deleted (handle -1). With a list, element 0 holds the
// count, the listed handles are deleted, and the count is reset to 0.
void delete_items(int panel, int graph, PlotHandleList* list) {
    if (!list) {
        rt::delete_plot(panel, graph, -1);
        return;
    }
    PlotHandleList& l = *list;
    // The loop stops at HANDLE_LIST_CAPACITY even when the stored count is larger, so it never
    // reads past the list.
    for (int i = 1; i <= l[0] && i <= HANDLE_LIST_CAPACITY; ++i) rt::delete_plot(panel, graph, l[i]);
    l[0] = 0;
}

bool tab6_loaded() {
    // A handle of 0 or less means TAB6 has not been loaded; the control check also covers a handle
    // whose panel lacks the pretrigger field.
    return tab6 > 0 && rt::control_exists(tab6, NUMS_PRETRIGGER_A);
}

void set_marker(int cursor, int pretrigger, rt::Color colour) {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rt::get_x_range(osci1, OSCILLOGPH, &xmin, &xmax);
    rt::get_y_range(osci1, OSCILLOGPH, &ymin, &ymax);
    const MarkerPlace m = pretrigger_marker(pretrigger, xmin, xmax);
    // The marker sits at the bottom of the current y range. A pretrigger outside the x range
    // disables the marker and passes !m.shown to the colour call.
    rt::set_cursor(osci1, OSCILLOGPH, cursor, m.x, ymin);
    rt::set_cursor_color(osci1, OSCILLOGPH, cursor, colour, !m.shown);
    rt::set_cursor_enabled(osci1, OSCILLOGPH, cursor, m.shown);
}

void measuring_cursor(int cursor, bool on) {
    // Each measuring cursor keeps its own colour; on is passed negated to the colour call and as
    // it is to enable the cursor.
    rt::set_cursor_color(osci1, OSCILLOGPH, cursor, cursor == MEASURE_1 ? CURSOR1_COLOR : CURSOR2_COLOR, !on);
    rt::set_cursor_enabled(osci1, OSCILLOGPH, cursor, on);
}

void show_cursor_readouts() {
    double x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    rt::get_cursor(osci1, OSCILLOGPH, MEASURE_1, &x3, &y3);
    rt::get_cursor(osci1, OSCILLOGPH, MEASURE_2, &x4, &y4);
    // Uses the current osci_mode and osci_gain, so in mode 1 the x readouts and dx are scaled by
    // the gain computed from the latest frame.
    const CursorReadouts r = cursor_readouts(x3, y3, x4, y4, osci_mode, osci_gain);
    rt::set_value(osci1, NUMR_CURS1X, r.x1);
    rt::set_value(osci1, NUMR_CURS1Y, r.y1);
    rt::set_value(osci1, NUMR_CURS2X, r.x2);
    rt::set_value(osci1, NUMR_CURS2Y, r.y2);
    rt::set_value(osci1, NUMR_CURSdX, r.dx);
    rt::set_value(osci1, NUMR_CURSdY, r.dy);
}

void vertical_zoom() {
    // zoom_window may adjust the front position so that the span fits; both sliders are written
    // back with the result, and the y range is taken as percentages of OSCI_Y_TOP, so front 25 and
    // back 75 show the middle half.
    const ZoomWindow w = zoom_window(rt::get_value(osci1, VSLIDE_FRONT), traces.osci_y_span, Y_FULL);
    rt::set_value(osci1, VSLIDE_FRONT, w.front);
    rt::set_value(osci1, VSLIDE_BACK, w.back);
    rt::set_y_range(osci1, OSCILLOGPH, OSCI_Y_TOP * w.front / 100.0, OSCI_Y_TOP * w.back / 100.0);
}

void horizontal_zoom() {
    const ZoomWindow w = zoom_window(rt::get_value(osci1, HSLIDE_FRONT), traces.osci_x_span, X_FULL);
    rt::set_value(osci1, HSLIDE_FRONT, w.front);
    rt::set_value(osci1, HSLIDE_BACK, w.back);
    // OSCILLOGPH and OSCILLOGPH_2 share one x range, so the input traces stay aligned under the
    // analog trace.
    for (int graph : {OSCILLOGPH, OSCILLOGPH_2})
        rt::set_x_range(osci1, graph, OSCI_X_LAST * w.front / 100.0, OSCI_X_LAST * w.back / 100.0);
    // Needed after every horizontal zoom: a marker is shown only while its pretrigger lies inside
    // the new x range.
    place_pretrigger_markers();
}

} // namespace

void update_GRPH(const uint16_t* trace, int n, rt::Color colour, int panel, int graph, PlotHandleList* list) {
    // Only osci1_gphB selects channel B; osci1_gphA or no list at all counts as channel A.
    const int channel = list == &osci1_gphB ? 1 : 0;
    const bool on_window = panel == osci1 && graph == OSCILLOGPH && list;
    if (on_window && (*list)[0] >= 1 && (*list)[1] == -1) osci_record_shown[0] = osci_record_shown[1] = false;
    delete_items(panel, graph, list);
    // OSCILLOGPH_2 is cleared on every call, whichever panel is drawn, so the inputs shown always
    // belong to the last record drawn.
    rt::delete_plot(osci1, OSCILLOGPH_2, -1);
    // The shown flag changes only for OSCI1's OSCILLOGPH with a list: drawing a trace sets it, and
    // a null trace clears it.
    if (on_window) osci_record_shown[channel] = trace != nullptr;
    if (!trace) return;

    plan_record_plot(trace, n, plan);
    // Handles are recorded only when a list is given, and recording stops once handle_list_add
    // returns false, so no later handle of this redraw goes into the list.
    bool recording = list != nullptr;
    auto keep = [&](int handle) {
        if (recording) recording = handle_list_add(*list, handle);
    };
    for (const RecordMark& m : plan.marks) {
        if (m.kind == RecordMark::Line)
            keep(rt::plot_line(panel, graph, m.x, 0.0, m.x, OSCI_Y_TOP, colour, rt::LineStyle::Dash));
        else
            keep(rt::plot_text(panel, graph, m.x, m.y, m.text, colour));
    }
    rt::PlotOptions o;
    o.color = colour;
    o.style = rt::PlotStyle::FatLine;
    // Only the analog trace's handle goes into the list. The input traces on OSCILLOGPH_2 are kept
    // out of it and are removed by that graph's delete-all at the next call.
    keep(rt::plot_y(panel, graph, plan.analog, plan.samples, o));
    o.color = IN0_TRACE;
    rt::plot_y(osci1, OSCILLOGPH_2, plan.in0, plan.samples, o);
    o.color = IN1_TRACE;
    rt::plot_y(osci1, OSCILLOGPH_2, plan.in1, plan.samples, o);
}

void init_osci1() {
    // Four cursors, numbered as in OsciCursor: markers 1 and 2, measuring cursors 3 and 4.
    rt::set_cursor_count(osci1, OSCILLOGPH, 4);
    for (int graph : {OSCILLOGPH, OSCILLOGPH_2}) rt::set_x_range(osci1, graph, 0.0, OSCI_X_LAST);
    rt::set_y_range(osci1, OSCILLOGPH, 0.0, OSCI_Y_TOP);
    rt::set_y_range(osci1, OSCILLOGPH_2, 0.0, OSCI_Y_TOP);
    // Measuring cursors start in the first and last quarter, off until their box is checked.
    rt::set_cursor(osci1, OSCILLOGPH, MEASURE_1, 256, 1024);
    rt::set_cursor(osci1, OSCILLOGPH, MEASURE_2, 768, 3072);
    // The measuring cursors start enabled or disabled to match their check boxes as the panel was
    // loaded.
    measuring_cursor(MEASURE_1, rt::get_value(osci1, CHKB_CURSOR1) != 0);
    measuring_cursor(MEASURE_2, rt::get_value(osci1, CHKB_CURSOR2) != 0);
    // Placed after the x range is set, since whether a marker shows depends on that range.
    place_pretrigger_markers();
    print_osci1_legend();
}

void print_osci1_legend() {
    constexpr rt::Color white{255, 255, 255};
    // The legend is drawn from a cleared white canvas, so each call redraws it completely: the
    // trace samples in two rows at y 7 and 23, then the two marker symbols at x 170 and 230.
    rt::canvas_clear(osci1, CANV_LEGEND, white);
    struct Entry {
        int x1, x2, y;
        rt::Color colour;
        int label_x;
        const char* label;
    };
    const Entry entries[] = {
        {10, 35, 7, IN0_TRACE, 45, "IN0"},
        {10, 35, 23, IN1_TRACE, 45, "IN1"},
        {80, 105, 7, CHAN_A_TRACE, 115, "CHAN A"},
        {80, 105, 23, CHAN_B_TRACE, 115, "CHAN B"},
    };
    for (const Entry& e : entries) {
        rt::canvas_line(osci1, CANV_LEGEND, e.x1, e.y, e.x2, e.y, e.colour, 6);
        rt::canvas_text(osci1, CANV_LEGEND, e.label_x, e.y, e.label, e.colour);
    }
    struct Marker {
        int x;
        rt::Color colour;
        const char* name;
    };
    for (const Marker& m : {Marker{170, CHAN_A_TRACE, "TRIG A"}, Marker{230, CHAN_B_TRACE, "TRIG B"}}) {
        rt::canvas_oval(osci1, CANV_LEGEND, 12, m.x - 2, 5, 5, m.colour);
        rt::canvas_line(osci1, CANV_LEGEND, m.x, 2, m.x, 10, m.colour, 1);
        rt::canvas_line(osci1, CANV_LEGEND, m.x, 19, m.x, 28, m.colour, 1);
        rt::canvas_point(osci1, CANV_LEGEND, m.x, 14, m.colour);
        rt::canvas_text(osci1, CANV_LEGEND, m.x + 10, 7, " PRE-", m.colour);
        rt::canvas_text(osci1, CANV_LEGEND, m.x + 10, 23, m.name, m.colour);
    }
}

void place_pretrigger_markers() {
    // Without TAB6 both pretriggers count as 0.
    const int pre_a = tab6_loaded() ? static_cast<int>(rt::get_value(tab6, NUMS_PRETRIGGER_A)) : 0;
    const int pre_b = tab6_loaded() ? static_cast<int>(rt::get_value(tab6, NUMS_PRETRIGGER_B)) : 0;
    set_marker(MARKER_A, pre_a, CHAN_A_TRACE);
    set_marker(MARKER_B, pre_b, CHAN_B_TRACE);
}

void apply_osci_zoom() {
    vertical_zoom();
    horizontal_zoom();
}

int CC_OSCI1(int panel, int, int event, void*, int d1, int) {
    switch (event) {
    case rt::EVT_CLOSE:
        osci_vis = 0;
        // The window is hidden, not discarded; osci_vis 0 lets CC_CMDB_ACVIDEO display it again.
        rt::hide_panel(panel);
        return 1;
    case rt::EVT_LEFT_DOUBLE_CLICK:
        rt::set_panel_attr(panel, rt::PanelAttr::Height, OSCI1_HEIGHT);
        rt::set_panel_attr(panel, rt::PanelAttr::Width, OSCI1_WIDTH);
        return 0;
    case rt::EVT_RIGHT_CLICK:
        return 1; // the window's help
    case rt::EVT_KEYPRESS:
        // Any key other than Ctrl+S is passed on with 0.
        if (d1 != rt::KEY_CTRL_S) return 0;
        save_shown_records();
        return 1;
    default:
        return 0;
    }
}

void save_shown_records() {
    const bool a = osci_record_shown[0], b = osci_record_shown[1];
    if (!a && !b) {
        rt::popups().message("File error!", "No record shown.");
        return;
    }
    rt::FileRequest request;
    request.directory = last_directory;
    request.pattern = "*.csv";
    request.title = "Save oscillograph records";
    request.save = true;
    request.allow_new_directory = true;
    const std::string path = rt::popups().file_select(request);
    // An empty path means the file pop-up was cancelled: nothing is saved and the directory is not
    // remembered.
    if (path.empty()) return;
    remember_directory(path);
    const std::string text =
        records_text(a ? video_dataA : nullptr, b ? video_dataB : nullptr, osci_mode == 1 ? osci_gain : 0.0);
    if (write_text_file(path, text) != 0) rt::popups().message("File error!", "Cannot write the file.");
}

int CC_VSLIDE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Only a commit on the front slider rezooms; zoom_window derives the back slider from the
    // front and the span.
    if (event == rt::EVT_COMMIT && control == VSLIDE_FRONT) vertical_zoom();
    return 0;
}

int CC_HSLIDE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event == rt::EVT_COMMIT && control == HSLIDE_FRONT) horizontal_zoom();
    return 0;
}

int CC_CURSOR(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // A marker outside the visible range is parked, not placed by the operator: only a
    // shown marker stands for its channel's pretrigger.
    if (tab6_loaded()) {
        // Every cursor commit, including one from a measuring cursor, checks both markers against
        // their TAB6 fields.
        const std::pair<int, int> markers[] = {{MARKER_A, NUMS_PRETRIGGER_A}, {MARKER_B, NUMS_PRETRIGGER_B}};
        for (auto [cursor, field] : markers) {
            double x = 0, y = 0, xmin = 0, xmax = 0;
            rt::get_cursor(osci1, OSCILLOGPH, cursor, &x, &y);
            rt::get_x_range(osci1, OSCILLOGPH, &xmin, &xmax);
            const int pretrigger = static_cast<int>(rt::get_value(tab6, field));
            // pretrigger_at turns the marker's x position into the pretrigger value written to
            // TAB6.
            if (pretrigger_marker(pretrigger, xmin, xmax).shown) rt::set_value(tab6, field, pretrigger_at(x));
        }
    }
    show_cursor_readouts();
    return 0;
}

int CC_CURSOR_EN(int panel, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    const bool one = rt::get_value(panel, CHKB_CURSOR1) != 0, two = rt::get_value(panel, CHKB_CURSOR2) != 0;
    measuring_cursor(MEASURE_1, one);
    measuring_cursor(MEASURE_2, two);
    // Each pair of readouts is dimmed while its cursor is off, and the dx and dy readouts need
    // both cursors.
    for (int c : {NUMR_CURS1X, NUMR_CURS1Y}) rt::set_dimmed(panel, c, !one);
    for (int c : {NUMR_CURS2X, NUMR_CURS2Y}) rt::set_dimmed(panel, c, !two);
    for (int c : {NUMR_CURSdX, NUMR_CURSdY}) rt::set_dimmed(panel, c, !(one && two));
    show_cursor_readouts();
    return 0;
}

int CC_PRETRIGGER(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event == rt::EVT_COMMIT) place_pretrigger_markers();
    return 0;
}

int CC_CMDB_ACVIDEO(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1; // help: the separate panel for the video data
    if (event != rt::EVT_COMMIT) return 0;
    // The window is taken out of the maximized state on every press, but displayed only when
    // osci_vis says it is hidden.
    rt::set_panel_attr(osci1, rt::PanelAttr::Maximized, 0);
    if (osci_vis == 0) {
        rt::display_panel(osci1);
        osci_vis = 1;
    }
    return 0;
}

void register_osci1_callbacks() {
    rt::register_callback("CC_OSCI1", CC_OSCI1);
    rt::register_callback("CC_VSLIDE", CC_VSLIDE);
    rt::register_callback("CC_HSLIDE", CC_HSLIDE);
    rt::register_callback("CC_CURSOR", CC_CURSOR);
    rt::register_callback("CC_CURSOR_EN", CC_CURSOR_EN);
    rt::register_callback("CC_PRETRIGGER", CC_PRETRIGGER);
    rt::register_callback("CC_CMDB_ACVIDEO", CC_CMDB_ACVIDEO);
}
