#pragma once
// State behind panel and control handles. The state is the truth; widgets show it and
// report operator actions back through dispatch_event().

#include "runtime/runtime.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QCustomPlot;
class QCPAbstractPlottable;
class QCPAbstractItem;

namespace rt::detail {

struct PlotItem {
    QCPAbstractPlottable* plottable = nullptr;
    QCPAbstractItem* item = nullptr;
};

struct Cursor {
    double x = 0, y = 0;
    Color color{255, 0, 0};
    bool transparent = false;
    bool enabled = true;
    QCPAbstractItem* vline = nullptr;
    QCPAbstractItem* hline = nullptr;
};

struct GraphState {
    QCustomPlot* plot = nullptr;
    std::map<int, PlotItem> items; // plot handle -> item
    std::vector<Cursor> cursors;
    double x_gain = 1.0;
    int dragging_cursor = -1;
};

struct StripState {
    QCustomPlot* plot = nullptr;
    int traces = 1;
    int points_per_screen = 100;
    std::vector<std::vector<double>> data; // per trace, newest last, at most points_per_screen
    std::vector<PlotOptions> styles;
    std::vector<bool> visible;
    double y_min = 0, y_max = 4095;
    bool drawn = false; // axes, grid and labels are drawn for the current ranges
    StripStats stats;
};

struct ControlState {
    ControlDef def;
    int panel = 0;
    Callback cb = nullptr;
    QPointer<QWidget> widget;
    QPointer<QLabel> label;
    double value = 0;
    std::string text;
    std::vector<RingItem> items;
    int index = -1; // selected ring / list item
    bool string_values = false;
    bool dimmed = false;
    bool visible = true;
    Color color{224, 224, 224};
    Color text_color{0, 0, 0};
    bool filled = false; // decorations: filled with fill_color (covers what lies below)
    Color fill_color{224, 224, 224};
    std::string tooltip;
    std::vector<std::string> lines;              // text boxes
    std::vector<std::vector<std::string>> cells; // tables [row][col]
    int first_visible_line = 0;
    int max_length = 0;
    char mask = 0;
    std::unique_ptr<GraphState> graph;
    std::unique_ptr<StripState> strip;
    QTimer* timer = nullptr;
    bool timer_on = false;
    bool updating = false;        // set while the program writes into the widget
    bool auto_size = false;       // texts created at run time take the size of their text
    bool refresh_pending = false; // readout or strip chart waiting for the next refresh
};

struct PanelState {
    int handle = 0;
    const PanelDef* def = nullptr;
    int parent = 0;
    QPointer<QWidget> widget;
    Callback cb = nullptr;
    std::string title;
    bool visible = false;
    std::map<int, std::unique_ptr<ControlState>> controls;
    int next_dynamic_id = 100000;
};

PanelState* panel_state(int panel);
ControlState* control_state(int panel, int control);

// Widget side (panel_widgets.cpp / graph_widgets.cpp).
QWidget* create_panel_widget(PanelState& p, QWidget* parent);
void create_control_widget(PanelState& p, ControlState& c);
void refresh_widget(ControlState& c); // value, text, items -> widget (readouts: soon)
// Readouts and strip charts change with every live frame, far more often than a screen
// can show: their state changes at once, their widgets are redrawn together about 30
// times a second, so that the window is repainted once for all of them.
void schedule_refresh(ControlState& c);
void flush_refreshes();                   // redraw the readouts and strip charts that changed
void refresh_appearance(ControlState& c); // dimmed, visible, colours, label
void create_graph(ControlState& c);
void create_strip(ControlState& c);
void strip_schedule_replot(ControlState& c);
void strip_replot_now(ControlState& c);
void graph_replot_now(ControlState& c);
void graph_refresh_cursors(ControlState& c);
std::string format_number(const ControlState& c, double v);
bool readout_fits(int panel, int control);
bool timers_suspended();

} // namespace rt::detail
