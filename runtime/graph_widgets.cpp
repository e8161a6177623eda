// Graphs, strip charts and the canvas, on QCustomPlot and QPixmap.

#include "runtime/runtime_internal.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>

namespace rt {
using namespace detail;

namespace {

QColor qcolor(Color c) {
    return QColor(c.r, c.g, c.b);
}

// LineStyle::Solid and any style without its own case draw as Qt::SolidLine.
Qt::PenStyle pen_style(LineStyle s) {
    switch (s) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Axis labels that read index × gain (the oscillograph's time axis).
class GainTicker : public QCPAxisTicker {
  public:
    // Scales only the label text. Tick positions, the axis range and all data stay in index units.
    // With gain 0.5, the tick at index 1024 reads 512.
    double gain = 1.0;

  protected:
    // The base ticker picks tick positions on the raw index range. Only the value passed to its
    // label formatter is multiplied, so the spacing of ticks does not change with the gain.
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override {
        return QCPAxisTicker::getTickLabel(tick * gain, locale, formatChar, precision);
    }
};

// Starts every plot at x 0..1024 and y 0..4096. The top and right margins are fixed at 6 and 8
// pixels, while the left and bottom margins grow to fit the tick labels.
void style_plot(QCustomPlot* plot) {
    plot->setBackground(QBrush(QColor(250, 250, 250)));
    QFont f = plot->font();
    f.setPointSize(7);
    for (QCPAxis* a : {plot->xAxis, plot->yAxis}) {
        a->setTickLabelFont(f);
        a->setRange(0, a == plot->xAxis ? 1024 : 4096);
    }
    plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    plot->axisRect()->setMargins(QMargins(0, 6, 8, 0));
    plot->setNoAntialiasingOnDrag(true);
}

// Returns nullptr both for an unknown control and for a control that is not a graph. The API
// functions below use this, together with strip(), to choose the branch for each kind.
GraphState* graph(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return (c && c->graph) ? c->graph.get() : nullptr;
}
StripState* strip(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return (c && c->strip) ? c->strip.get() : nullptr;
}

// A queued replot merges several changes made in one pass of the event loop into a single paint. A
// hidden plot is not replotted here and is drawn in full when Qt shows it.
void schedule_replot(QCustomPlot* plot) {
    if (plot->isVisible()) plot->replot(QCustomPlot::rpQueuedReplot);
}

// The next handle is the largest existing handle plus one, or 1 when the graph is empty. With
// handles {1, 2, 5} the new item gets 6. Deleting everything makes numbering start again at 1.
int add_item(GraphState& g, PlotItem item) {
    int handle = g.items.empty() ? 1 : g.items.rbegin()->first + 1;
    g.items[handle] = item;
    return handle;
}

// Cursors: dragging one with the left button moves it and commits the graph.
class CursorDrag : public QObject {
  public:
    // Parented to the plot, so Qt deletes the filter together with the plot. It keeps a reference
    // to the ControlState, which must therefore stay at the same address while the plot exists.
    CursorDrag(ControlState& c) : QObject(c.graph->plot), c_(c) {}

  protected:
    // A left press within 6 pixels horizontally of an enabled, non-transparent cursor grabs the
    // first such cursor in list order and stops range dragging so the plot does not pan. Moves
    // then reposition the cursor. Release ends the drag and commits. Every event the filter does
    // not consume returns false and reaches QCustomPlot.
    bool eventFilter(QObject*, QEvent* e) override {
        GraphState& g = *c_.graph;
        QCustomPlot* plot = g.plot;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            double px = m->position().x();
            for (size_t i = 0; i < g.cursors.size(); ++i) {
                const Cursor& cur = g.cursors[i];
                if (!cur.enabled || cur.transparent) continue;
                // Only the horizontal distance to the cursor's vertical line counts, so a press
                // anywhere along its height grabs it.
                if (std::fabs(plot->xAxis->coordToPixel(cur.x) - px) < 6) {
                    g.dragging_cursor = static_cast<int>(i);
                    plot->setInteraction(QCP::iRangeDrag, false);
                    return true;
                }
            }
        } else if (e->type() == QEvent::MouseMove && g.dragging_cursor >= 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            Cursor& cur = g.cursors[g.dragging_cursor];
            // The x position snaps to a whole data index (a pointer at 12.6 gives 13). The y
            // position follows the pointer without rounding.
            cur.x = std::round(plot->xAxis->pixelToCoord(m->position().x()));
            cur.y = plot->yAxis->pixelToCoord(m->position().y());
            graph_refresh_cursors(c_);
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && g.dragging_cursor >= 0) {
            g.dragging_cursor = -1;
            // Restores whatever enable_zoom_and_pan last chose, so ending a drag does not switch
            // panning on for a graph where it is off.
            plot->setInteraction(QCP::iRangeDrag, zoom_);
            // The callback sees the commit only after the drag has ended, with the final cursor
            // position already stored.
            dispatch_event(c_.panel, c_.def.id, EVT_COMMIT);
            return true;
        }
        return false;
    }

  public:
    // Written by enable_zoom_and_pan for every CursorDrag child of the plot.
    bool zoom_ = false;

  private:
    ControlState& c_;
};

} // namespace

namespace detail {

void create_graph(ControlState& c) {
    c.graph = std::make_unique<GraphState>();
    PanelState* p = panel_state(c.panel);
    // The plot is a Qt child of the panel widget, so it is deleted with the panel. GraphState
    // holds the plot pointer without owning it.
    auto* plot = new QCustomPlot(p->widget);
    c.graph->plot = plot;
    style_plot(plot);
    // Records of 1024 points with fat lines: polylines drawn in one call.
    plot->setPlottingHint(QCP::phFastPolylines, true);
    // set_x_gain finds this ticker again through dynamicCast. Replacing the x ticker elsewhere
    // would cut the labels off from the gain.
    auto ticker = QSharedPointer<GainTicker>::create();
    plot->xAxis->setTicker(ticker);
    plot->installEventFilter(new CursorDrag(c));
}

void create_strip(ControlState& c) {
    c.strip = std::make_unique<StripState>();
    PanelState* p = panel_state(c.panel);
    auto* plot = new QCustomPlot(p->widget);
    c.strip->plot = plot;
    style_plot(plot);
    // The x axis of a strip chart is a point index with no meaning to the operator, so only its
    // grid and ticks are drawn.
    plot->xAxis->setTickLabels(false);
    // Redrawn many times a second while data arrives: no antialiasing, fast polylines.
    plot->setNotAntialiasedElements(QCP::aeAll);
    plot->setPlottingHint(QCP::phFastPolylines, true);
    // The traces have a paint buffer of their own: while the ranges stay, a redraw paints
    // only them over the axes, grid and labels drawn before. Everything else shares the
    // one buffer beneath, so that showing the chart puts two buffers on the screen, not four.
    for (const char* below : {"axes", "legend", "overlay"}) {
        plot->layer(below)->setMode(QCPLayer::lmLogical);
        plot->moveLayer(plot->layer(below), plot->layer("main"), QCustomPlot::limBelow);
    }
    plot->layer("main")->setMode(QCPLayer::lmBuffered);
}

// Each visible trace is right-aligned so that its newest sample sits at x = points_per_screen − 1.
// With 1000 points per screen and 300 samples, x runs from 700 to 999. Then the stored y limits
// are applied, and the call records how many redraws it made and how long they took.
void strip_replot_now(ControlState& c) {
    StripState& s = *c.strip;
    QVector<double> x, y;
    // The graphCount bound protects against a trace count that does not yet match the plot's
    // graphs.
    for (int t = 0; t < s.traces && t < s.plot->graphCount(); ++t) {
        if (!s.visible[t]) continue; // a hidden trace gets its data when it is shown
        const std::vector<double>& d = s.data[t];
        int n = static_cast<int>(d.size());
        x.resize(n);
        y.resize(n);
        int offset = s.points_per_screen - n;
        for (int i = 0; i < n; ++i) {
            x[i] = offset + i;
            y[i] = d[i];
        }
        // The keys are generated in ascending order, so QCustomPlot is told the data is already
        // sorted and skips sorting.
        s.plot->graph(t)->setData(x, y, true);
    }
    // The max(1, …) keeps the x range non-empty even for a points_per_screen of 1.
    const QCPRange x_range(0, std::max(1, s.points_per_screen - 1)), y_range(s.y_min, s.y_max);
    const double started = timer_seconds();
    // Only when an earlier full draw used exactly these ranges is the buffered trace layer
    // repainted on its own. Any range change, and the first draw, repaint every layer.
    if (s.drawn && s.plot->xAxis->range() == x_range && s.plot->yAxis->range() == y_range) {
        s.plot->layer("main")->replot();
    } else {
        s.plot->xAxis->setRange(x_range);
        s.plot->yAxis->setRange(y_range);
        s.plot->replot();
        s.drawn = true;
    }
    ++s.stats.redraws;
    // These statistics cover the whole replot, including the full repaints. strip_stats reports
    // them.
    s.stats.seconds += timer_seconds() - started;
}

void graph_replot_now(ControlState& c) {
    c.graph->plot->replot();
}

// A hidden strip chart is skipped entirely. refresh_appearance calls this again when the chart
// becomes visible, which brings it up to date.
void strip_schedule_replot(ControlState& c) {
    StripState& s = *c.strip;
    if (!s.plot->isVisible()) return; // drawn when shown again
    // schedule_refresh merges repeated appends into one strip_replot_now on the shared refresh
    // timer.
    schedule_refresh(c);
}

// Each cursor is drawn as an infinite vertical line through x (the two points at y 0 and 1 only
// give its direction) plus a short horizontal tick at y. Transparent cursors keep their position
// but get a fully transparent pen.
void graph_refresh_cursors(ControlState& c) {
    GraphState& g = *c.graph;
    QCustomPlot* plot = g.plot;
    for (Cursor& cur : g.cursors) {
        auto* v = static_cast<QCPItemStraightLine*>(cur.vline);
        auto* h = static_cast<QCPItemLine*>(cur.hline);
        QPen pen(cur.transparent ? QColor(0, 0, 0, 0) : qcolor(cur.color));
        pen.setWidth(1);
        v->setPen(pen);
        h->setPen(pen);
        v->point1->setCoords(cur.x, 0);
        v->point2->setCoords(cur.x, 1);
        // The tick spans 1/60 of the visible x range on each side, so it keeps its screen length
        // when zooming. For a range of 0..1200, dx is 20 and the tick runs from x−20 to x+20.
        double dx = (plot->xAxis->range().size()) / 60.0;
        h->start->setCoords(cur.x - dx, cur.y);
        h->end->setCoords(cur.x + dx, cur.y);
    }
    schedule_replot(plot);
}

} // namespace detail

// ---- graph API -------------------------------------------------------------------------
static QCPGraph* new_graph(GraphState& g, const double* x, const double* y, int count, const PlotOptions& o) {
    // With no x array the keys are the indexes 0..count−1. Pens are 2 pixels wide for FatLine and
    // 1 otherwise. Dots and Scatter draw no connecting line. A Dot point or the Scatter style adds
    // 3-pixel disc markers.
    QCPGraph* gr = g.plot->addGraph();
    QVector<double> xs(count), ys(count);
    for (int i = 0; i < count; ++i) {
        xs[i] = x ? x[i] : i;
        ys[i] = y[i];
    }
    // Keys are declared sorted only when they are generated indexes. Caller-supplied x values are
    // left for QCustomPlot to sort.
    gr->setData(xs, ys, x == nullptr);
    QPen pen(qcolor(o.color));
    pen.setStyle(pen_style(o.line));
    pen.setWidth(o.style == PlotStyle::FatLine ? 2 : 1);
    gr->setPen(pen);
    if (o.style == PlotStyle::Dots || o.style == PlotStyle::Scatter) gr->setLineStyle(QCPGraph::lsNone);
    if (o.point == PointStyle::Dot || o.style == PlotStyle::Scatter)
        gr->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3));
    return gr;
}

int plot_y(int panel, int control, const double* y, int count, const PlotOptions& options) {
    return plot_xy(panel, control, nullptr, y, count, options);
}
// Returns the new item's handle, or −1 for a missing graph, a negative count, or a positive count
// with a null y. A count of 0 with a null y still adds an empty graph and gets a handle.
int plot_xy(int panel, int control, const double* x, const double* y, int count, const PlotOptions& options) {
    GraphState* g = graph(panel, control);
    if (!g || count < 0 || (count > 0 && !y)) return -1;
    QCPGraph* gr = new_graph(*g, x, y, count, options);
    schedule_replot(g->plot);
    return add_item(*g, PlotItem{gr, nullptr});
}
int plot_line(int panel, int control, double x1, double y1, double x2, double y2, Color color,
              LineStyle line) {
    GraphState* g = graph(panel, control);
    if (!g) return -1;
    // The line's coordinates are in axis units, so it moves and scales with zooming. It stores its
    // own coordinates and ignores later axis range changes made for other items.
    auto* l = new QCPItemLine(g->plot);
    l->start->setCoords(x1, y1);
    l->end->setCoords(x2, y2);
    QPen pen(qcolor(color));
    pen.setStyle(pen_style(line));
    l->setPen(pen);
    schedule_replot(g->plot);
    return add_item(*g, PlotItem{nullptr, l});
}
int plot_text(int panel, int control, double x, double y, std::string_view text, Color color) {
    GraphState* g = graph(panel, control);
    if (!g) return -1;
    auto* t = new QCPItemText(g->plot);
    t->position->setCoords(x, y);
    // The text hangs below its point in the upper half of the range and stands above it
    // in the lower half, and runs left of it near the right edge, so that texts placed at
    // the edges of the range stay readable inside the graph.
    const QCPRange xr = g->plot->xAxis->range(), yr = g->plot->yAxis->range();
    const Qt::Alignment vertical = y < yr.center() ? Qt::AlignBottom : Qt::AlignTop;
    // With an x range of 0..1024 the threshold is 870.4. A text placed at x 900 therefore gets
    // AlignRight and runs to the left of its point.
    const Qt::Alignment horizontal = x > xr.lower + 0.85 * xr.size() ? Qt::AlignRight : Qt::AlignLeft;
    t->setPositionAlignment(horizontal | vertical);
    t->setPadding(QMargins(3, 1, 3, 1));
    t->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    t->setColor(qcolor(color));
    QFont f = t->font();
    f.setPointSize(7);
    t->setFont(f);
    // The text is clipped to the axis rect, so it never spills onto the tick labels.
    t->setClipToAxisRect(true);
    schedule_replot(g->plot);
    return add_item(*g, PlotItem{nullptr, t});
}
// A handle of −1 removes every item, so numbering restarts at 1. An unknown handle changes
// nothing. In every case a replot is still scheduled.
void delete_plot(int panel, int control, int handle) {
    GraphState* g = graph(panel, control);
    if (!g) return;
    auto remove = [g](const PlotItem& it) {
        if (it.plottable) g->plot->removePlottable(it.plottable);
        if (it.item) g->plot->removeItem(it.item);
    };
    if (handle == -1) {
        for (auto& [h, it] : g->items) remove(it);
        g->items.clear();
    } else if (auto it = g->items.find(handle); it != g->items.end()) {
        remove(it->second);
        g->items.erase(it);
    }
    schedule_replot(g->plot);
}
int plot_count(int panel, int control) {
    // A strip chart reports its number of traces. A graph reports its number of plot items;
    // cursors are not counted.
    if (StripState* s = strip(panel, control)) return s->traces;
    GraphState* g = graph(panel, control);
    return g ? static_cast<int>(g->items.size()) : 0;
}
// The index is 1-based. A null info pointer or an index below 1 returns false before info is
// reset. Any later false return leaves info reset to its defaults.
bool plot_item(int panel, int control, int index, PlotItemInfo* info) {
    if (!info || index < 1) return false;
    *info = PlotItemInfo{};
    auto color_of = [](const QColor& c) { return Color{c.red(), c.green(), c.blue()}; };
    if (StripState* s = strip(panel, control)) {
        if (index > s->traces) return false;
        info->color = s->styles[index - 1].color;
        const std::vector<double>& d = s->data[index - 1];
        // Uses the same right alignment as strip_replot_now, so the reported x values match what
        // the chart shows.
        const int offset = s->points_per_screen - static_cast<int>(d.size());
        for (size_t i = 0; i < d.size(); ++i) {
            info->x.push_back(offset + static_cast<double>(i));
            info->y.push_back(d[i]);
        }
        return true;
    }
    GraphState* g = graph(panel, control);
    if (!g || index > static_cast<int>(g->items.size())) return false;
    // Handles only grow while items exist, so handle order is drawing order.
    auto it = std::next(g->items.begin(), index - 1);
    const PlotItem& item = it->second;
    if (auto* gr = qobject_cast<QCPGraph*>(item.plottable)) {
        info->color = color_of(gr->pen().color());
        for (auto p = gr->data()->constBegin(); p != gr->data()->constEnd(); ++p) {
            info->x.push_back(p->key);
            info->y.push_back(p->value);
        }
    } else if (auto* l = qobject_cast<QCPItemLine*>(item.item)) {
        info->color = color_of(l->pen().color());
        // A line reports its two end points, and a text reports its single anchor point.
        info->x = {l->start->coords().x(), l->end->coords().x()};
        info->y = {l->start->coords().y(), l->end->coords().y()};
    } else if (auto* t = qobject_cast<QCPItemText*>(item.item)) {
        info->color = color_of(t->color());
        info->is_text = true;
        info->text = t->text().toStdString();
        info->x = {t->position->coords().x()};
        info->y = {t->position->coords().y()};
    }
    return true;
}
void set_x_range(int panel, int control, double min, double max) {
    if (GraphState* g = graph(panel, control)) {
        g->plot->xAxis->setRange(min, max);
        // Refreshing the cursors also rescales their horizontal ticks to the new range and
        // schedules the replot.
        graph_refresh_cursors(*control_state(panel, control));
    } else if (StripState* s = strip(panel, control)) {
        s->plot->xAxis->setRange(min, max);
    }
}
void set_y_range(int panel, int control, double min, double max) {
    if (GraphState* g = graph(panel, control)) {
        g->plot->yAxis->setRange(min, max);
        schedule_replot(g->plot);
    } else if (StripState* s = strip(panel, control)) {
        // The limits are stored and not set on the axis here; strip_replot_now applies them at the
        // next redraw.
        s->y_min = min;
        s->y_max = max;
        strip_schedule_replot(*control_state(panel, control));
    }
}
void get_x_range(int panel, int control, double* min, double* max) {
    QCustomPlot* p = nullptr;
    if (GraphState* g = graph(panel, control)) p = g->plot;
    // If a control somehow had both a graph and a strip, the strip is checked second and wins. For
    // neither, the outputs are left untouched.
    if (StripState* s = strip(panel, control)) p = s->plot;
    if (!p) return;
    if (min) *min = p->xAxis->range().lower;
    if (max) *max = p->xAxis->range().upper;
}
void get_y_range(int panel, int control, double* min, double* max) {
    // A strip reports the stored limits, which may not yet have reached the axis if a redraw is
    // still pending.
    if (StripState* s = strip(panel, control)) {
        if (min) *min = s->y_min;
        if (max) *max = s->y_max;
        return;
    }
    GraphState* g = graph(panel, control);
    if (!g) return;
    if (min) *min = g->plot->yAxis->range().lower;
    if (max) *max = g->plot->yAxis->range().upper;
}
void set_x_gain(int panel, int control, double gain) {
    GraphState* g = graph(panel, control);
    if (!g) return;
    // Only the tick labels change. Data and cursor coordinates stay in index units.
    g->x_gain = gain;
    if (auto t = g->plot->xAxis->ticker().dynamicCast<GainTicker>()) t->gain = gain;
    schedule_replot(g->plot);
}
void enable_zoom_and_pan(int panel, int control, bool enable) {
    GraphState* g = graph(panel, control);
    if (!g) return;
    g->plot->setInteraction(QCP::iRangeDrag, enable);
    g->plot->setInteraction(QCP::iRangeZoom, enable);
    // Every CursorDrag child of the plot is told, so that ending a cursor drag restores this
    // setting.
    for (QObject* o : g->plot->children())
        if (auto* d = dynamic_cast<CursorDrag*>(o)) d->zoom_ = enable;
}
void set_cursor_count(int panel, int control, int count) {
    ControlState* c = control_state(panel, control);
    if (!c || !c->graph) return;
    GraphState& g = *c->graph;
    // New cursors start with the default Cursor fields, and their two items are created on the
    // plot. Surplus cursors are removed from the back, and removeItem deletes their items.
    while (static_cast<int>(g.cursors.size()) < count) {
        Cursor cur;
        cur.vline = new QCPItemStraightLine(g.plot);
        cur.hline = new QCPItemLine(g.plot);
        g.cursors.push_back(cur);
    }
    while (static_cast<int>(g.cursors.size()) > count) {
        g.plot->removeItem(g.cursors.back().vline);
        g.plot->removeItem(g.cursors.back().hline);
        g.cursors.pop_back();
    }
    graph_refresh_cursors(*c);
}
static Cursor* cursor(int panel, int control, int index) {
    GraphState* g = graph(panel, control);
    // Cursor indexes are 1-based. Out-of-range indexes and non-graph controls give nullptr, so the
    // setters and getters below do nothing.
    if (!g || index < 1 || index > static_cast<int>(g->cursors.size())) return nullptr;
    return &g->cursors[index - 1];
}
void set_cursor(int panel, int control, int index, double x, double y) {
    if (Cursor* cur = cursor(panel, control, index)) {
        cur->x = x;
        cur->y = y;
        graph_refresh_cursors(*control_state(panel, control));
    }
}
void get_cursor(int panel, int control, int index, double* x, double* y) {
    if (Cursor* cur = cursor(panel, control, index)) {
        if (x) *x = cur->x;
        if (y) *y = cur->y;
    }
}
void set_cursor_color(int panel, int control, int index, Color color, bool transparent) {
    if (Cursor* cur = cursor(panel, control, index)) {
        cur->color = color;
        cur->transparent = transparent;
        graph_refresh_cursors(*control_state(panel, control));
    }
}
void set_cursor_enabled(int panel, int control, int index, bool enabled) {
    // No redraw is needed because an enabled cursor looks the same. The flag only decides whether
    // a press can grab it.
    if (Cursor* cur = cursor(panel, control, index)) cur->enabled = enabled;
}

// ---- strip charts ----------------------------------------------------------------------
void strip_set_trace_count(int panel, int control, int traces) {
    StripState* s = strip(panel, control);
    // A trace count below 1 is ignored. Surviving traces keep their data and style, and new traces
    // start visible. Graphs are added or removed so that graph t always belongs to trace t.
    if (!s || traces < 1) return;
    s->traces = traces;
    s->data.resize(traces);
    s->styles.resize(traces);
    s->visible.resize(traces, true);
    while (s->plot->graphCount() < traces) s->plot->addGraph();
    while (s->plot->graphCount() > traces) s->plot->removeGraph(s->plot->graphCount() - 1);
}
void strip_set_points_per_screen(int panel, int control, int points) {
    StripState* s = strip(panel, control);
    // Values below 2 are ignored. Traces longer than the new width keep only their newest points.
    if (!s || points < 2) return;
    s->points_per_screen = points;
    for (auto& d : s->data)
        if (static_cast<int>(d.size()) > points) d.erase(d.begin(), d.end() - points);
    strip_schedule_replot(*control_state(panel, control));
}
void strip_set_trace_style(int panel, int control, int trace, const PlotOptions& o, bool visible) {
    StripState* s = strip(panel, control);
    if (!s || trace < 1 || trace > s->traces) return;
    s->styles[trace - 1] = o;
    s->visible[trace - 1] = visible;
    QCPGraph* g = s->plot->graph(trace - 1);
    QPen pen(qcolor(o.color));
    pen.setStyle(pen_style(o.line));
    // Measured values (with points) and fat lines are drawn heavier than reference and level
    // lines.
    pen.setWidth(o.point == PointStyle::Dot || o.style == PlotStyle::FatLine ? 2 : 1);
    g->setPen(pen);
    // Filled squares: they read as dots at this size and draw far faster than discs.
    g->setScatterStyle(o.point == PointStyle::Dot
                           ? QCPScatterStyle(QCPScatterStyle::ssSquare, pen.color(), pen.color(), 3)
                           : QCPScatterStyle(QCPScatterStyle::ssNone));
    g->setVisible(visible);
    strip_schedule_replot(*control_state(panel, control));
}
// The values are interleaved: point p of trace t is at p × traces + t. count / traces points
// arrive, and a remainder is dropped. With 2 traces, 100 points per screen and a count of 300, 150
// points arrive, the first 50 are skipped and 100 are copied.
void strip_append(int panel, int control, const double* values, int count) {
    StripState* s = strip(panel, control);
    if (!s || count <= 0 || !values) return;
    int points = count / s->traces;
    int keep = s->points_per_screen;
    int first = std::max(0, points - keep); // older points would scroll out at once
    const int incoming = points - first;
    for (int t = 0; t < s->traces; ++t) {
        std::vector<double>& d = s->data[t];
        // Reserving at least the screen width plus one, or 1025 elements, means that later
        // erase-and-resize rounds do not reallocate.
        if (d.capacity() < static_cast<size_t>(keep) + 1) d.reserve(std::max(keep, 1024) + 1);
        // Older points that still fit stay in front of the incoming ones.
        const int old_kept = std::clamp(keep - incoming, 0, static_cast<int>(d.size()));
        d.erase(d.begin(), d.end() - old_kept);
        d.resize(static_cast<size_t>(old_kept + incoming));
        double* out = d.data() + old_kept;
        const double* in = values + static_cast<std::ptrdiff_t>(first) * s->traces + t;
        for (int p = 0; p < incoming; ++p) out[p] = in[static_cast<std::ptrdiff_t>(p) * s->traces];
    }
    strip_schedule_replot(*control_state(panel, control));
}
void strip_clear(int panel, int control) {
    StripState* s = strip(panel, control);
    if (!s) return;
    for (auto& d : s->data) d.clear();
    strip_schedule_replot(*control_state(panel, control));
}
std::vector<double> strip_trace_data(int panel, int control, int trace) {
    StripState* s = strip(panel, control);
    if (!s || trace < 1 || trace > s->traces) return {};
    // Returns a copy, which later appends do not change.
    return s->data[trace - 1];
}
StripStats strip_stats(int panel, int control) {
    StripState* s = strip(panel, control);
    return s ? s->stats : StripStats{};
}
bool strip_trace_visible(int panel, int control, int trace) {
    StripState* s = strip(panel, control);
    return s && trace >= 1 && trace <= s->traces && s->visible[trace - 1];
}

// ---- canvas ----------------------------------------------------------------------------
template <typename Draw> static void paint(int panel, int control, Draw draw) {
    // Only canvas controls that have a widget are drawn on. The label's pixmap is copied, painted
    // and set back, so the label shows the new content. The painter is ended by its scope before
    // setPixmap.
    ControlState* c = control_state(panel, control);
    if (!c || c->def.kind != Kind::Canvas || !c->widget) return;
    auto* l = static_cast<QLabel*>(c->widget.data());
    QPixmap pm = l->pixmap();
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    l->setPixmap(pm);
}
void canvas_clear(int panel, int control, Color fill) {
    // p.window() is the whole pixmap, so the entire canvas is filled.
    paint(panel, control, [&](QPainter& p) { p.fillRect(p.window(), qcolor(fill)); });
}
void canvas_line(int panel, int control, int x1, int y1, int x2, int y2, Color color, int pen_width) {
    paint(panel, control, [&](QPainter& p) {
        p.setPen(QPen(qcolor(color), pen_width));
        p.drawLine(x1, y1, x2, y2);
    });
}
void canvas_oval(int panel, int control, int top, int left, int width, int height, Color color) {
    paint(panel, control, [&](QPainter& p) {
        p.setPen(QPen(qcolor(color), 1));
        // The parameters come in top-then-left order, and drawEllipse takes left first.
        p.drawEllipse(left, top, width, height);
    });
}
void canvas_point(int panel, int control, int x, int y, Color color) {
    paint(panel, control, [&](QPainter& p) {
        p.setPen(QPen(qcolor(color), 2));
        p.drawPoint(x, y);
    });
}
void canvas_text(int panel, int control, int x, int y, std::string_view text, Color color) {
    paint(panel, control, [&](QPainter& p) {
        p.setPen(QPen(qcolor(color), 1));
        // y is the vertical centre of the text. Its box starts at x and is 400 pixels wide and 20
        // pixels tall.
        QRect r(x, y - 10, 400, 20);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    });
}

} // namespace rt
