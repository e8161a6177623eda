#pragma once
// The runtime layer: panels, controls, events, timers, graphs and pop-ups on Qt 6 Widgets.
//
// Panels and controls are addressed by integer handles: a panel handle returned by
// load_panel() and the control constant of userif.h. Callbacks have the shape
//   int cb(int panel, int control, int event, void* data, int eventData1, int eventData2)
// and return 1 to swallow an event. A commit that is not swallowed is put into the
// user-event queue while another callback is running (that is how a loop running inside
// a button callback sees presses); get_user_event() fetches it without waiting.
//
// Everything here runs on the one user-interface thread.

#include "runtime/resource.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// ---- events ----------------------------------------------------------------------------
enum Event : int {
    EVT_NONE = 0,
    EVT_COMMIT = 1,
    EVT_VAL_CHANGED = 2,
    EVT_LEFT_CLICK = 3,
    EVT_LEFT_DOUBLE_CLICK = 4,
    EVT_RIGHT_CLICK = 5,
    EVT_KEYPRESS = 6, // eventData1 = key code; KEY_LEAD_BYTE flag marks a double-byte lead
    EVT_GOT_FOCUS = 7,
    EVT_LOST_FOCUS = 8,
    EVT_CLOSE = 11, // panel close request
    EVT_PANEL_SIZE = 12,
    EVT_PANEL_MOVE = 13,
    EVT_TIMER_TICK = 20,
    EVT_DISCARD = 21,
    EVT_PROGRAMMER = 1000, // programmer event posted with post_user_event
};
constexpr int KEY_LEAD_BYTE = 0x10000000; // set in eventData1 for the lead byte of a double-byte key
constexpr int KEY_VIRTUAL = 0x1100;       // virtual key code used for simulated key presses
// Key codes of the keys that operate a focused button (the values of Qt::Key).
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_RETURN = 0x01000004;
constexpr int KEY_ENTER = 0x01000005;
// True for a key press that operates a button as a click does: Space, Return, Enter and
// the simulated key press. Tab, Shift+Tab and the arrow keys only move the focus.
constexpr bool key_operates_button(int key_code) {
    return key_code == KEY_SPACE || key_code == KEY_RETURN || key_code == KEY_ENTER ||
           key_code == KEY_VIRTUAL;
}
// Ctrl held with the key (a letter is its upper-case character code). Ctrl+S on a window
// reaches the window's panel callback (control 0) as EVT_KEYPRESS with KEY_CTRL_S.
constexpr int KEY_CONTROL = 0x04000000;
constexpr int KEY_CTRL_S = KEY_CONTROL | 'S';

using Callback = int (*)(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Callbacks are looked up by name when a panel is loaded.
void register_callback(const char* name, Callback cb);
Callback find_callback(const char* name);

// ---- start-up and event loop -----------------------------------------------------------
// Call before the QApplication is created: picks the plain Unix event dispatcher, which
// serves the link's short waits with fewer system calls than the GLib one.
void prepare_process();

// The resource table must be set before the first load_panel().
void set_resource_table(const std::vector<PanelDef>* panels);
const PanelDef* panel_def(int resource_id);
const PanelDef* panel_def_by_name(std::string_view name);

int run_user_interface(); // runs until quit_user_interface(); returns its code
void quit_user_interface(int code = 0);
bool quit_requested();
void process_system_events(); // dispatch everything pending, without waiting
// Block in the event dispatcher until at least one event was handled or max_seconds passed.
// Never spins: bytes on a watched file descriptor, a posted event, a timer or a window
// event wake it.
void wait_for_events(double max_seconds);

// User-event queue.
void post_user_event(int panel, int control, int event = EVT_PROGRAMMER);
// Dispatches pending events (unless the dispatcher ran within the last millisecond), then
// takes the oldest queued entry. False when empty.
bool get_user_event(int* panel, int* control, int* event);
void clear_user_events();
int callback_depth(); // number of callbacks currently executing

// Deliver an event to a control's (or panel's, control 0) callback as the runtime does for
// an operator's action: the callback runs, and a commit that it does not swallow is queued.
// Returns the callback's result (0 when there is none).
int dispatch_event(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);

// Right clicks: a handler set here sees every right click on a control (control 0: a panel
// background) before its callback. Returning 1 swallows the click (the callback does not
// see it); 0 passes it on. One handler at a time; nullptr removes it.
using RightClickHandler = int (*)(int panel, int control);
void set_right_click_handler(RightClickHandler handler);

void set_active_control(int panel, int control);
int active_control(int* panel = nullptr); // the control set last, and its panel
// Queue a simulated key press for the active control; delivered from the event loop.
void fake_keystroke(int key_code);

// ---- clock and timers ------------------------------------------------------------------
double timer_seconds(); // seconds since an arbitrary origin
// Blocks without dispatching anything: only for pauses too short for anyone to notice.
void sleep_seconds(double seconds);
void suspend_timer_callbacks();
void resume_timer_callbacks();

// ---- panels ----------------------------------------------------------------------------
// parent 0 = top-level window. Returns a handle > 0, or a negative code when the resource
// number is unknown.
int load_panel(int parent, int resource_id);
void display_panel(int panel);
void hide_panel(int panel);
// A top-level panel shown as a modal pop-up: until remove_popup() the operator can use no
// other window. Returns at once; the pop-up's own callbacks carry on.
void install_popup(int panel);
void remove_popup(int panel);
void discard_panel(int panel);
bool panel_exists(int panel);
int panel_resource_id(int panel);
std::vector<int> panel_handles();

enum class PanelAttr { Title, Top, Left, Width, Height, Visible, Maximized, BackColor };
void set_panel_attr(int panel, PanelAttr attr, int value);
int get_panel_attr(int panel, PanelAttr attr);
void set_panel_title(int panel, std::string_view title);
std::string panel_title(int panel);

// ---- controls --------------------------------------------------------------------------
bool control_exists(int panel, int control);
Kind control_kind(int panel, int control);
const ControlDef* control_def(int panel, int control);
int control_id_by_name(int panel, std::string_view name); // 0 when unknown
std::vector<int> control_ids(int panel);                  // in definition order

void set_value(int panel, int control, double value);         // numerics, rings (by value), flags
void set_text(int panel, int control, std::string_view text); // texts, strings, string rings
double get_value(int panel, int control);
std::string get_text(int panel, int control);

enum class Attr {
    Dimmed,
    Visible,
    TextColor,
    Color, // button colour, decoration frame colour, background of texts
    FrameColor,
    Top,
    Left,
    Width,
    Height,
    ZPlaneOrder,
    FirstVisibleLine, // text boxes
    VisibleLines,     // text boxes (read only)
    MaxLength,        // strings and password fields
    Precision,
};
void set_attr(int panel, int control, Attr attr, int value);
int get_attr(int panel, int control, Attr attr);
void set_color(int panel, int control, Attr attr, Color c);
Color get_color(int panel, int control, Attr attr);
void set_label(int panel, int control, std::string_view label);
std::string get_label(int panel, int control);
void set_tooltip(int panel, int control, std::string_view text);
std::string get_tooltip(int panel, int control);
void set_dimmed(int panel, int control, bool dimmed);
void set_visible(int panel, int control, bool visible);
bool is_dimmed(int panel, int control);
// A numeric readout shows its whole value (in smaller type where it is wide), or "###" when
// even that does not fit. True when it shows the whole value (and for other controls).
bool readout_shows_in_full(int panel, int control);
bool is_visible(int panel, int control);

// Creates a static text at (top, left); returns its new control id.
int new_text_message(int panel, std::string_view text, int top, int left, int point_size, bool bold,
                     Color text_color, Color back_color);

// Rings (and the lists of combo boxes: value ignored, label is the entry).
int ring_count(int panel, int control);
void ring_insert(int panel, int control, int index, std::string_view label, double value); // -1 = end
void ring_insert_text(int panel, int control, int index, std::string_view label, std::string_view value);
void ring_delete(int panel, int control, int index, int count = 1); // count -1 = to the end
void ring_clear(int panel, int control);
void ring_set_string_values(int panel, int control, bool strings); // value type of the items
int ring_index(int panel, int control);                            // -1 when empty
void ring_set_index(int panel, int control, int index);
std::string ring_label(int panel, int control, int index);
double ring_value(int panel, int control, int index);
std::string ring_text_value(int panel, int control, int index);
int ring_index_of_value(int panel, int control, double value);

// Password fields: a masked string with a maximum length.
void make_password_field(int panel, int control, char mask, int max_length);

// Text boxes.
void textbox_append(int panel, int control, std::string_view text); // may hold several lines
void textbox_clear(int panel, int control);
int textbox_line_count(int panel, int control);
std::vector<std::string> textbox_lines(int panel, int control);

// Tables (rows and columns are 1-based).
void table_set_cell(int panel, int control, int row, int column, double value);
void table_set_cell_text(int panel, int control, int row, int column, std::string_view text);
double table_cell(int panel, int control, int row, int column);
std::string table_cell_text(int panel, int control, int row, int column);
int table_rows(int panel, int control);
int table_columns(int panel, int control);

// ---- graphs ----------------------------------------------------------------------------
enum class LineStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3 };
enum class PlotStyle { ThinLine, FatLine, Dots, Scatter };
enum class PointStyle { None = 0, Dot = 5 };

struct PlotOptions {
    Color color{0, 0, 255};
    PlotStyle style = PlotStyle::ThinLine;
    LineStyle line = LineStyle::Solid;
    PointStyle point = PointStyle::None;
};
// Each returns a plot handle (> 0) that delete_plot() accepts.
int plot_y(int panel, int control, const double* y, int count, const PlotOptions& options);
int plot_xy(int panel, int control, const double* x, const double* y, int count, const PlotOptions& options);
int plot_line(int panel, int control, double x1, double y1, double x2, double y2, Color color,
              LineStyle line = LineStyle::Solid);
int plot_text(int panel, int control, double x, double y, std::string_view text, Color color);
void delete_plot(int panel, int control, int handle); // handle -1 deletes every item
int plot_count(int panel, int control);               // graphs: items; strip charts: traces
// What a plot item holds, for tests and the automation console: item `index` (1-based, in
// drawing order) of a graph, or trace `index` of a strip chart. A trace or line gives its
// colour and points; a text its colour, its text and the point it stands at.
struct PlotItemInfo {
    Color color{0, 0, 0};
    bool is_text = false;
    std::string text;
    std::vector<double> x, y;
};
bool plot_item(int panel, int control, int index, PlotItemInfo* info);
void set_x_range(int panel, int control, double min, double max);
void set_y_range(int panel, int control, double min, double max);
void get_x_range(int panel, int control, double* min, double* max);
void get_y_range(int panel, int control, double* min, double* max);
void set_x_gain(int panel, int control, double gain); // axis labels read index × gain
void enable_zoom_and_pan(int panel, int control, bool enable);
// Cursors (1-based). A dragged cursor commits the graph control.
void set_cursor_count(int panel, int control, int count);
void set_cursor(int panel, int control, int cursor, double x, double y);
void get_cursor(int panel, int control, int cursor, double* x, double* y);
void set_cursor_color(int panel, int control, int cursor, Color color, bool transparent = false);
void set_cursor_enabled(int panel, int control, int cursor, bool enabled);

// ---- strip charts ----------------------------------------------------------------------
void strip_set_trace_count(int panel, int control, int traces);
void strip_set_points_per_screen(int panel, int control, int points);
void strip_set_trace_style(int panel, int control, int trace, const PlotOptions& options, bool visible);
// values: points × traces doubles, one point of every trace after the other. Keeps the
// newest points; the chart is redrawn at most at the screen's rate.
void strip_append(int panel, int control, const double* values, int count);
void strip_clear(int panel, int control);
std::vector<double> strip_trace_data(int panel, int control, int trace); // newest last
bool strip_trace_visible(int panel, int control, int trace);
struct StripStats {
    long redraws = 0;   // since the chart was created
    double seconds = 0; // spent drawing them
};
StripStats strip_stats(int panel, int control);

// ---- canvas ----------------------------------------------------------------------------
void canvas_clear(int panel, int control, Color fill);
void canvas_line(int panel, int control, int x1, int y1, int x2, int y2, Color color, int pen_width);
void canvas_oval(int panel, int control, int top, int left, int width, int height, Color color);
void canvas_point(int panel, int control, int x, int y, Color color);
// Text left-aligned at x and vertically centred on y.
void canvas_text(int panel, int control, int x, int y, std::string_view text, Color color);

// ---- timers ----------------------------------------------------------------------------
// Timer controls: value = interval in seconds; Attr::Dimmed stops them. set_timer_enabled
// starts or stops one.
void set_timer_enabled(int panel, int control, bool enabled);
bool timer_enabled(int panel, int control);

// ---- pop-ups ---------------------------------------------------------------------------
struct FileRequest {
    std::string directory, pattern, title;
    bool save = false;
    bool allow_new_directory = false;
};
class Popups {
  public:
    virtual ~Popups() = default;
    virtual void message(std::string_view title, std::string_view text) = 0;
    virtual bool confirm(std::string_view title, std::string_view text) = 0;
    // Empty result: cancelled.
    virtual std::string file_select(const FileRequest& request) = 0;
    // Shows the points in a window of their own and returns at once (a mode loop may be
    // waiting for the unit meanwhile).
    virtual void xy_graph(std::string_view title, const std::vector<double>& x,
                          const std::vector<double>& y) = 0;
};
void set_popups(Popups* popups); // the default shows Qt dialogs
Popups& popups();

// Renders a panel with its visible child panels into an image file (PNG).
bool save_panel_image(int panel, const std::string& path);

// ---- headless mode ---------------------------------------------------------------------
// The automation console runs the same program on Qt's offscreen platform; windows exist
// but are never shown on a screen.
void set_headless(bool headless);
bool headless();

} // namespace rt
