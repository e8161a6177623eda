/*
 * Implements the runtime's panel and control API over Qt, with one Runtime instance holding the
 * resource table, the named callbacks, the loaded panels keyed by handle and a queue of user
 * events. load_panel turns a PanelDef into PanelState and ControlState objects and has widgets
 * made for them. Callback names are resolved only at that point, so modules must register them
 * before panels are loaded. Setters change the state first and then call refresh_widget or
 * refresh_appearance so the widgets follow. dispatch_event runs the right-click handler and
 * callbacks, counting callback depth so that commits are queued for get_user_event only while a
 * callback is running.
 */
#include "runtime/runtime.h"
#include "runtime/runtime_internal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <deque>
#include <unordered_map>

namespace rt {
using namespace detail;

namespace {

// A commit waiting in the queue until get_user_event fetches it.
struct QueuedEvent {
    int panel, control, event;
};

struct Runtime {
    const std::vector<PanelDef>* resources = nullptr;
    std::unordered_map<std::string, Callback> callbacks;
    std::map<int, std::unique_ptr<PanelState>> panels;
    // Only grows, so handles are never reused and 0 stays free to mean "no parent panel".
    int next_handle = 1;
    std::deque<QueuedEvent> queue;
    // Number of callbacks running right now, nested ones included.
    int depth = 0;
    // Set by quit_user_interface and cleared again by run_user_interface.
    bool quit = false;
    int quit_code = 0;
    bool timers_suspended = false;
    int active_panel = 0, active_control = 0;
    bool headless = false;
    double last_dispatch = -1; // timer_seconds() when the dispatcher last ran
    // nullptr means the Qt pop-ups are used.
    Popups* popups = nullptr;
    RightClickHandler right_click = nullptr;
};

Runtime& R() {
    // Created on first use and shared by every function here.
    static Runtime r;
    return r;
}

QElapsedTimer& clock() {
    // The clock starts on its first use, so timer_seconds counts from that moment and not from
    // process start.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

namespace detail {
PanelState* panel_state(int panel) {
    // An unknown handle gives nullptr, and nearly every API function then returns early, so stale
    // handles are ignored without error.
    auto it = R().panels.find(panel);
    return it == R().panels.end() ? nullptr : it->second.get();
}
ControlState* control_state(int panel, int control) {
    PanelState* p = panel_state(panel);
    if (!p) return nullptr;
    auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : it->second.get();
}
} // namespace detail

// ---- callbacks -------------------------------------------------------------------------
void register_callback(const char* name, Callback cb) {
    // Registering a name again replaces the callback, but only for panels loaded afterwards, since
    // load_panel looks callbacks up once.
    R().callbacks[name] = cb;
}
Callback find_callback(const char* name) {
    // A ControlDef without a callback has nullptr here and gets no callback.
    if (!name) return nullptr;
    auto it = R().callbacks.find(name);
    return it == R().callbacks.end() ? nullptr : it->second;
}

void set_resource_table(const std::vector<PanelDef>* panels) {
    // Only the pointer is kept, and PanelState::def points into this table, so the table must
    // outlive every loaded panel.
    R().resources = panels;
}
const PanelDef* panel_def(int resource_id) {
    if (!R().resources) return nullptr;
    // Linear search; with duplicate resource numbers the first entry wins.
    for (const PanelDef& d : *R().resources)
        if (d.resource_id == resource_id) return &d;
    return nullptr;
}
const PanelDef* panel_def_by_name(std::string_view name) {
    if (!R().resources) return nullptr;
    for (const PanelDef& d : *R().resources)
        if (name == d.name) return &d;
    return nullptr;
}

// ---- event loop ------------------------------------------------------------------------
void prepare_process() {
    // Must run before the QApplication exists, because Qt picks its event dispatcher when the
    // application is created.
    qputenv("QT_NO_GLIB", "1");
}

int run_user_interface() {
    // A quit requested before the loop starts skips exec, because QCoreApplication::exit has no
    // effect on a loop that is not running yet.
    if (!R().quit) QApplication::exec();
    R().quit = false; // the request is consumed: a later loop runs again
    return R().quit_code;
}
void quit_user_interface(int code) {
    R().quit = true;
    R().quit_code = code;
    QCoreApplication::exit(code);
}
bool quit_requested() {
    return R().quit;
}

// The runtime's key codes are Qt's own, so key codes pass between widgets and callbacks unchanged.
static_assert(KEY_SPACE == Qt::Key_Space && KEY_RETURN == Qt::Key_Return && KEY_ENTER == Qt::Key_Enter);

// What the dispatcher saw this recently still counts as current: a loop that fetches user
// events between the link's round trips looks at the window at most this often, which no
// one can tell from every time.
constexpr double kDispatchFreshSeconds = 0.001;

void process_system_events() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Stamps the time so get_user_event can skip pumping for the next kDispatchFreshSeconds.
    R().last_dispatch = timer_seconds();
}

void wait_for_events(double max_seconds) {
    // A zero or negative wait means one pass over pending events without blocking.
    if (max_seconds <= 0) {
        process_system_events();
        return;
    }
    // A single-shot timer bounds the wait; anything else that arrives first ends it.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    // Rounds to whole milliseconds with at least 1: 0.25 s gives 250 ms, and 0.0004 s rounds to 0
    // and is raised to 1.
    deadline.start(std::max(1, static_cast<int>(max_seconds * 1000.0 + 0.5)));
    // Blocks until some event arrives, at the latest the deadline timer, and returns after one
    // pass; the timer is stopped when it goes out of scope.
    QThread::currentThread()->eventDispatcher()->processEvents(QEventLoop::AllEvents |
                                                               QEventLoop::WaitForMoreEvents);
    R().last_dispatch = timer_seconds();
}

void post_user_event(int panel, int control, int event) {
    R().queue.push_back({panel, control, event});
}

bool get_user_event(int* panel, int* control, int* event) {
    // Example: a loop polling every 0.2 ms pumps Qt on about every fifth call, and commits made
    // during the pump reach the queue through dispatch_event.
    if (timer_seconds() - R().last_dispatch >= kDispatchFreshSeconds) process_system_events();
    if (R().queue.empty()) return false;
    QueuedEvent e = R().queue.front();
    R().queue.pop_front();
    // Any out-pointer may be null when the caller does not need that field.
    if (panel) *panel = e.panel;
    if (control) *control = e.control;
    if (event) *event = e.event;
    return true;
}
void clear_user_events() {
    R().queue.clear();
}
int callback_depth() {
    return R().depth;
}

void set_right_click_handler(RightClickHandler handler) {
    R().right_click = handler;
}

int dispatch_event(int panel, int control, int event, int d1, int d2) {
    // Control 0 addresses the panel callback; an unknown panel or control returns 0 without
    // calling anything.
    PanelState* p = panel_state(panel);
    if (!p) return 0;
    Callback cb = p->cb;
    if (control != 0) {
        ControlState* c = control_state(panel, control);
        if (!c) return 0;
        cb = c->cb;
    }
    // The right-click handler runs first, and a nonzero result stops the event before the
    // control's callback sees it.
    if (event == EVT_RIGHT_CLICK && R().right_click) {
        // Counted as a running callback like any other.
        ++R().depth;
        const int handled = R().right_click(panel, control);
        --R().depth;
        if (handled) return 1;
    }
    int result = 0;
    if (cb) {
        ++R().depth;
        result = cb(panel, control, event, nullptr, d1, d2);
        --R().depth;
    }
    // Only a callback that is still running (a loop inside a button callback, or a
    // transaction waiting for the unit) can take presses from the queue; outside of one a
    // commit would only go stale. For the same reason, what the last running callback
    // left in the queue goes with it: a press made while a loop was ending must not stop
    // the next loop at its first poll.
    if (event == EVT_COMMIT && result == 0 && R().depth > 0) R().queue.push_back({panel, control, event});
    // Clears only after a top-level callback actually ran; an event without a callback leaves the
    // queue alone.
    if (R().depth == 0 && cb) R().queue.clear();
    return result;
}

void set_active_control(int panel, int control) {
    R().active_panel = panel;
    R().active_control = control;
    // The active control is recorded even when it does not exist; focus moves only when it has a
    // widget.
    if (ControlState* c = control_state(panel, control); c && c->widget) c->widget->setFocus();
}

int active_control(int* panel) {
    if (panel) *panel = R().active_panel;
    return R().active_control;
}

void fake_keystroke(int key_code) {
    int panel = R().active_panel, control = R().active_control;
    // Captures the active control now but dispatches later from the event loop, checking first
    // that the control still exists, because its panel may have been discarded in between. The key
    // code goes in d1.
    QTimer::singleShot(0, qApp, [panel, control, key_code] {
        if (control_state(panel, control)) dispatch_event(panel, control, EVT_KEYPRESS, key_code, 0);
    });
}

// ---- clock and timers ------------------------------------------------------------------
double timer_seconds() {
    // Nanoseconds since the clock started, converted to seconds.
    return static_cast<double>(clock().nsecsElapsed()) * 1e-9;
}

void sleep_seconds(double seconds) {
    if (seconds <= 0) return;
    // Example: 1.25 s becomes {1 s, 250000000 ns}.
    timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    // After a signal, nanosleep leaves the remaining time in t, so the retry sleeps only what is
    // left.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void suspend_timer_callbacks() {
    // Only the flag is set; the timers keep running, and detail::timers_suspended is how the flag
    // is read.
    R().timers_suspended = true;
}
void resume_timer_callbacks() {
    R().timers_suspended = false;
}
namespace detail {
bool timers_suspended() {
    return R().timers_suspended;
}
} // namespace detail

void set_timer_enabled(int panel, int control, bool enabled) {
    ControlState* c = control_state(panel, control);
    // Only controls that own a timer are affected; any other control is ignored.
    if (!c || !c->timer) return;
    c->timer_on = enabled;
    // The control's value is the interval in seconds and is truncated to milliseconds: 0.5 gives
    // 500 ms, and 0 or 0.0004 gives the minimum of 1 ms.
    if (enabled)
        c->timer->start(std::max(1, static_cast<int>(c->value * 1000.0)));
    else
        c->timer->stop();
}
bool timer_enabled(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c && c->timer_on;
}

// ---- panels ----------------------------------------------------------------------------
int load_panel(int parent, int resource_id) {
    const PanelDef* def = panel_def(resource_id);
    // Returns -1 for an unknown resource, -2 for an unknown parent, otherwise a handle of 1 or
    // more.
    if (!def) return -1;
    PanelState* parent_state = nullptr;
    if (parent != 0) {
        parent_state = panel_state(parent);
        if (!parent_state) return -2;
    }
    auto p = std::make_unique<PanelState>();
    p->handle = R().next_handle++;
    p->def = def;
    p->parent = parent;
    // Callback names are resolved once, here; a name registered later is not seen by this panel.
    p->cb = find_callback(def->callback);
    p->title = def->title;
    // A child panel's widget lives inside its parent's widget; a panel with parent 0 gets a
    // top-level window.
    p->widget = create_panel_widget(*p, parent_state ? parent_state->widget.data() : nullptr);
    int h = p->handle;
    PanelState& ps = *p;
    R().panels[h] = std::move(p); // controls look their panel up while they are built
    for (const ControlDef& cd : def->controls) {
        auto c = std::make_unique<ControlState>();
        c->def = cd;
        c->panel = h;
        c->cb = find_callback(cd.callback);
        c->value = cd.value;
        c->text = cd.text;
        c->items = cd.items;
        c->string_values = cd.string_ring;
        c->dimmed = cd.dimmed;
        c->visible = cd.visible;
        c->color = cd.color;
        c->text_color = cd.text_color;
        // Selects the last item whose value equals the initial value, else item 0: values 0, 1, 1
        // with initial value 1 give index 2.
        if (!c->items.empty()) {
            c->index = 0;
            for (size_t i = 0; i < c->items.size(); ++i)
                if (c->items[i].value == cd.value) c->index = static_cast<int>(i);
        }
        // The table starts as rows × columns empty cell texts.
        if (cd.kind == Kind::Table) c->cells.assign(cd.rows, std::vector<std::string>(cd.columns));
        ControlState& cs = *c;
        ps.controls[cd.id] = std::move(c);
        create_control_widget(ps, cs);
    }
    return h;
}

void display_panel(int panel) {
    PanelState* p = panel_state(panel);
    if (!p) return;
    p->visible = true;
    // In headless mode a top-level panel is marked visible but its window stays hidden; child
    // panels are still shown inside it.
    if (p->widget && !(R().headless && p->parent == 0)) {
        p->widget->show();
        // Raised so it lies above the other child panels in the same place.
        if (p->parent) p->widget->raise(); // above the other child panels in the same place
    }
}
void install_popup(int panel) {
    PanelState* p = panel_state(panel);
    if (!p) return;
    // Only top-level windows become application-modal; a child popup is simply displayed.
    if (p->widget && p->parent == 0) p->widget->setWindowModality(Qt::ApplicationModal);
    display_panel(panel);
}
void remove_popup(int panel) {
    hide_panel(panel);
    PanelState* p = panel_state(panel);
    // Modality is taken off only after the panel is hidden.
    if (p && p->widget && p->parent == 0) p->widget->setWindowModality(Qt::NonModal);
}
void hide_panel(int panel) {
    PanelState* p = panel_state(panel);
    if (!p) return;
    p->visible = false;
    if (p->widget) p->widget->hide();
}
void discard_panel(int panel) {
    auto it = R().panels.find(panel);
    if (it == R().panels.end()) return;
    // Children first: their widgets are owned by the parent's widget.
    std::vector<int> children;
    for (auto& [h, ps] : R().panels)
        if (ps->parent == panel) children.push_back(h);
    for (int h : children) discard_panel(h);
    // Looked up again because the recursive discards changed the map.
    it = R().panels.find(panel);
    // The widgets go first, while the states their handlers refer to still exist.
    if (QWidget* w = it->second->widget) {
        for (auto& [id, c] : it->second->controls)
            if (c->timer) c->timer->stop();
        delete w;
    }
    // Destroys the panel state and all its control states; the handle is never handed out again.
    R().panels.erase(it);
}
bool panel_exists(int panel) {
    return panel_state(panel) != nullptr;
}
int panel_resource_id(int panel) {
    PanelState* p = panel_state(panel);
    return p ? p->def->resource_id : 0;
}
std::vector<int> panel_handles() {
    std::vector<int> v;
    for (auto& [h, p] : R().panels) v.push_back(h);
    return v;
}

void set_panel_attr(int panel, PanelAttr attr, int value) {
    PanelState* p = panel_state(panel);
    // Panels without a widget are ignored.
    if (!p || !p->widget) return;
    QWidget* w = p->widget;
    switch (attr) {
    case PanelAttr::Top:
        w->move(w->x(), value);
        break;
    case PanelAttr::Left:
        w->move(value, w->y());
        break;
    case PanelAttr::Width:
        // A maximized window is restored first, so the new size is applied to a normal window.
        if (w->isMaximized()) w->showNormal();
        w->resize(value, w->height());
        break;
    case PanelAttr::Height:
        if (w->isMaximized()) w->showNormal();
        w->resize(w->width(), value);
        break;
    case PanelAttr::Visible:
        value ? display_panel(panel) : hide_panel(panel);
        break;
    case PanelAttr::Maximized:
        if (value)
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        else
            w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        break;
    // Background colour and title are not changed through this function; titles go through
    // set_panel_title.
    case PanelAttr::BackColor:
        break;
    case PanelAttr::Title:
        break;
    }
}
int get_panel_attr(int panel, PanelAttr attr) {
    PanelState* p = panel_state(panel);
    if (!p || !p->widget) return 0;
    QWidget* w = p->widget;
    switch (attr) {
    case PanelAttr::Top:
        return w->y();
    case PanelAttr::Left:
        return w->x();
    case PanelAttr::Width:
        return w->width();
    case PanelAttr::Height:
        return w->height();
    case PanelAttr::Visible:
        // Comes from the state flag and not the widget, so a headless top-level panel reports 1
        // after display_panel.
        return p->visible ? 1 : 0;
    case PanelAttr::Maximized:
        return (w->windowState() & Qt::WindowMaximized) ? 1 : 0;
    default:
        return 0;
    }
}
void set_panel_title(int panel, std::string_view title) {
    PanelState* p = panel_state(panel);
    if (!p) return;
    p->title = std::string(title);
    if (p->widget) p->widget->setWindowTitle(QString::fromStdString(p->title));
}
std::string panel_title(int panel) {
    PanelState* p = panel_state(panel);
    return p ? p->title : std::string();
}

// ---- controls --------------------------------------------------------------------------
bool control_exists(int panel, int control) {
    return control_state(panel, control) != nullptr;
}
Kind control_kind(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? c->def.kind : Kind::TextMessage;
}
const ControlDef* control_def(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? &c->def : nullptr;
}
int control_id_by_name(int panel, std::string_view name) {
    PanelState* p = panel_state(panel);
    if (!p) return 0;
    for (auto& [id, c] : p->controls)
        if (name == c->def.name) return id;
    return 0;
}

std::vector<int> control_ids(int panel) {
    std::vector<int> ids;
    PanelState* p = panel_state(panel);
    if (!p) return ids;
    // Lists only controls from the definition, in definition order; text messages added by
    // new_text_message are not included.
    for (const ControlDef& d : p->def->controls) ids.push_back(d.id);
    return ids;
}

void set_value(int panel, int control, double value) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    switch (c->def.kind) {
    case Kind::Ring:
    case Kind::Combo: {
        // Rings and combos select the first item with that value; a value with no item leaves the
        // selection as it was.
        int i = ring_index_of_value(panel, control, value);
        if (i >= 0) c->index = i;
        break;
    }
    case Kind::Numeric:
        // Clamped to the definition's range: with min 0 and max 10, 12 becomes 10.
        c->value = std::clamp(value, c->def.min, c->def.max);
        break;
    case Kind::Timer:
        c->value = value;
        // A new interval restarts a running timer at once. No widget refresh, since timers have no
        // visible widget.
        if (c->timer_on) set_timer_enabled(panel, control, true);
        return;
    default:
        c->value = value;
        break;
    }
    refresh_widget(*c);
}

void set_text(int panel, int control, std::string_view text) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    // For a string ring, selects the last item whose text value matches; no match leaves the
    // selection.
    if (c->def.kind == Kind::Ring && c->string_values) {
        for (size_t i = 0; i < c->items.size(); ++i)
            if (c->items[i].text_value == text) c->index = static_cast<int>(i);
    } else if (c->def.kind == Kind::TextBox) {
        // A text box is replaced as a whole, split into lines on newlines by textbox_append.
        c->lines.clear();
        textbox_append(panel, control, text);
        return;
    } else {
        c->text.assign(text.data(), text.size()); // keeps its buffer: texts set every frame
        if (c->max_length > 0) {
            // The limit counts characters, as the field does while typing: a multi-byte
            // character is kept whole or not at all.
            int chars = 0;
            for (std::size_t i = 0; i < c->text.size(); ++i) {
                // UTF-8 continuation bytes (10xxxxxx) are not counted. Example: limit 2 and "aéb"
                // (a, C3, A9, b) count a=1, C3=2, skip A9, reach 3 at b, and cut to "aé".
                if ((static_cast<unsigned char>(c->text[i]) & 0xC0) == 0x80) continue;
                if (++chars > c->max_length) {
                    c->text.resize(i);
                    break;
                }
            }
        }
    }
    refresh_widget(*c);
}

double get_value(int panel, int control) {
    ControlState* c = control_state(panel, control);
    if (!c) return 0;
    switch (c->def.kind) {
    case Kind::Ring:
        // An empty ring or an index out of range gives 0.
        return (c->index >= 0 && c->index < static_cast<int>(c->items.size())) ? c->items[c->index].value : 0;
    case Kind::String:
    case Kind::Combo:
    case Kind::Password:
    case Kind::TextMessage:
        // Text kinds parse their text, so a combo answers from its text and not its selection;
        // text that is not a number gives 0.
        return std::atof(c->text.c_str());
    default:
        return c->value;
    }
}

std::string get_text(int panel, int control) {
    ControlState* c = control_state(panel, control);
    if (!c) return {};
    switch (c->def.kind) {
    case Kind::Ring:
        if (c->index < 0 || c->index >= static_cast<int>(c->items.size())) return {};
        // A string ring gives the selected item's text value, any other ring its label.
        return c->string_values ? c->items[c->index].text_value : c->items[c->index].label;
    // Joined with '\n' and no trailing newline: lines "a" and "b" give "a\nb", which set_text
    // splits back the same way.
    case Kind::TextBox: {
        std::string s;
        for (size_t i = 0; i < c->lines.size(); ++i) {
            if (i) s += '\n';
            s += c->lines[i];
        }
        return s;
    }
    case Kind::Numeric:
    case Kind::Led:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Slide:
    case Kind::BinarySwitch:
        return format_number(*c, c->value);
    default:
        return c->text;
    }
}

void set_attr(int panel, int control, Attr attr, int value) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    switch (attr) {
    case Attr::Dimmed:
        if (c->def.kind == Kind::Timer) { // a dimmed timer is a stopped one
            // Dimming stops the timer and undimming starts it again.
            set_timer_enabled(panel, control, value == 0);
            return;
        }
        c->dimmed = value != 0;
        break;
    case Attr::Visible:
        c->visible = value != 0;
        break;
    case Attr::Top:
        c->def.top = value;
        break;
    case Attr::Left:
        c->def.left = value;
        break;
    case Attr::Width:
        c->def.width = value;
        break;
    case Attr::Height:
        c->def.height = value;
        break;
    case Attr::FirstVisibleLine:
        // Negative values become 0.
        c->first_visible_line = std::max(0, value);
        break;
    case Attr::MaxLength:
        c->max_length = value;
        break;
    case Attr::Precision:
        c->def.precision = value;
        break;
    case Attr::ZPlaneOrder:
        // 0 raises the widget above its siblings and any other value lowers it; nothing else needs
        // refreshing.
        if (c->widget) value == 0 ? c->widget->raise() : c->widget->lower();
        return;
    default:
        return;
    }
    // Geometry and precision live in the control's own copy of its definition, and
    // refresh_appearance applies them.
    refresh_appearance(*c);
}

int get_attr(int panel, int control, Attr attr) {
    ControlState* c = control_state(panel, control);
    if (!c) return 0;
    switch (attr) {
    case Attr::Dimmed:
        // A timer reports dimmed while it is not running.
        return c->def.kind == Kind::Timer ? !c->timer_on : c->dimmed;
    case Attr::Visible:
        return c->visible;
    case Attr::Top:
        return c->def.top;
    case Attr::Left:
        return c->def.left;
    case Attr::Width:
        return c->def.width;
    case Attr::Height:
        return c->def.height;
    case Attr::FirstVisibleLine:
        return c->first_visible_line;
    case Attr::VisibleLines:
        // Derived from the height: 90 gives (90 - 6) / 14 = 6, while 10 gives 0 and is raised to
        // 1.
        return std::max(1, (c->def.height - 6) / 14);
    case Attr::MaxLength:
        return c->max_length;
    case Attr::Precision:
        return c->def.precision;
    default:
        return 0;
    }
}

void set_color(int panel, int control, Attr attr, Color col) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    // Text colour always goes to text_color; for a decoration, Color fills the frame and marks it
    // filled; anything else sets the button or background colour.
    if (attr == Attr::TextColor) {
        c->text_color = col;
    } else if (c->def.kind == Kind::Decoration && attr == Attr::Color) {
        c->filled = true;
        c->fill_color = col;
    } else {
        c->color = col;
    }
    refresh_appearance(*c);
}
Color get_color(int panel, int control, Attr attr) {
    ControlState* c = control_state(panel, control);
    if (!c) return {};
    if (attr == Attr::TextColor) return c->text_color;
    // An unfilled decoration reports its frame colour.
    if (c->def.kind == Kind::Decoration && attr == Attr::Color && c->filled) return c->fill_color;
    return c->color;
}
void set_label(int panel, int control, std::string_view label) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    c->def.label = std::string(label);
    refresh_appearance(*c);
    refresh_widget(*c);
}
std::string get_label(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? c->def.label : std::string();
}
void set_tooltip(int panel, int control, std::string_view text) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    c->tooltip = std::string(text);
    if (c->widget) c->widget->setToolTip(QString::fromStdString(c->tooltip));
}
std::string get_tooltip(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? c->tooltip : std::string();
}
void set_dimmed(int panel, int control, bool dimmed) {
    // The bool is passed on as 0 or 1.
    set_attr(panel, control, Attr::Dimmed, dimmed);
}
void set_visible(int panel, int control, bool visible) {
    set_attr(panel, control, Attr::Visible, visible);
}
bool is_dimmed(int panel, int control) {
    return get_attr(panel, control, Attr::Dimmed) != 0;
}
bool is_visible(int panel, int control) {
    return get_attr(panel, control, Attr::Visible) != 0;
}

int new_text_message(int panel, std::string_view text, int top, int left, int point_size, bool bold,
                     Color text_color, Color back_color) {
    PanelState* p = panel_state(panel);
    if (!p) return 0;
    auto c = std::make_unique<ControlState>();
    // Ids come from the panel's own counter, and the new control never enters the definition, so
    // control_ids does not list it. Returns 0 for an unknown panel.
    int id = p->next_dynamic_id++;
    c->def.id = id;
    c->def.name = "";
    c->def.kind = Kind::TextMessage;
    c->def.top = top;
    c->def.left = left;
    c->def.font_size = point_size;
    c->def.bold = bold;
    c->panel = panel;
    c->text = std::string(text);
    c->text_color = text_color;
    c->color = back_color;
    // The text message sizes itself to its text, since no width or height is given.
    c->auto_size = true;
    ControlState& cs = *c;
    p->controls[id] = std::move(c);
    create_control_widget(*p, cs);
    return id;
}

// ---- rings and lists -------------------------------------------------------------------
int ring_count(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? static_cast<int>(c->items.size()) : 0;
}
static void insert_item(ControlState* c, int index, RingItem item) {
    // A negative index or one past the end appends the item.
    if (index < 0 || index > static_cast<int>(c->items.size())) index = static_cast<int>(c->items.size());
    c->items.insert(c->items.begin() + index, std::move(item));
    // The first item of an empty selection becomes selected; inserting at or before the selected
    // item shifts the index, so with A, B and B selected, inserting at 0 keeps B selected at index
    // 2.
    if (c->index < 0)
        c->index = 0;
    else if (index <= c->index && c->items.size() > 1)
        ++c->index;
    refresh_widget(*c);
}
void ring_insert(int panel, int control, int index, std::string_view label, double value) {
    if (ControlState* c = control_state(panel, control))
        insert_item(c, index, RingItem{std::string(label), value, {}});
}
void ring_insert_text(int panel, int control, int index, std::string_view label, std::string_view value) {
    if (ControlState* c = control_state(panel, control))
        insert_item(c, index, RingItem{std::string(label), 0, std::string(value)});
}
void ring_delete(int panel, int control, int index, int count) {
    ControlState* c = control_state(panel, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
    int n = static_cast<int>(c->items.size());
    // A negative count deletes to the end. Example: 5 items, index 1, count 2 gives last 3 and
    // removes items 1 and 2.
    int last = (count < 0) ? n : std::min(n, index + count);
    c->items.erase(c->items.begin() + index, c->items.begin() + last);
    // A selection after the removed range moves down with it (4 becomes 2); one inside moves to
    // the first item after the gap, or to the new last item when the gap reached the end.
    if (c->index >= last)
        c->index -= last - index;
    else if (c->index >= index)
        c->index = c->items.empty() ? -1 : std::min(index, static_cast<int>(c->items.size()) - 1);
    if (c->items.empty()) c->index = -1;
    refresh_widget(*c);
}
void ring_clear(int panel, int control) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    c->items.clear();
    c->index = -1;
    refresh_widget(*c);
}
void ring_set_string_values(int panel, int control, bool strings) {
    if (ControlState* c = control_state(panel, control)) c->string_values = strings;
}
int ring_index(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? c->index : -1;
}
void ring_set_index(int panel, int control, int index) {
    ControlState* c = control_state(panel, control);
    // Out-of-range indexes are ignored; a combo also copies the item's label into its text.
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
    c->index = index;
    if (c->def.kind == Kind::Combo) c->text = c->items[index].label;
    refresh_widget(*c);
}
std::string ring_label(int panel, int control, int index) {
    ControlState* c = control_state(panel, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[index].label;
}
double ring_value(int panel, int control, int index) {
    ControlState* c = control_state(panel, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return 0;
    return c->items[index].value;
}
std::string ring_text_value(int panel, int control, int index) {
    ControlState* c = control_state(panel, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[index].text_value;
}
int ring_index_of_value(int panel, int control, double value) {
    ControlState* c = control_state(panel, control);
    if (!c) return -1;
    for (size_t i = 0; i < c->items.size(); ++i)
        if (c->items[i].value == value) return static_cast<int>(i);
    return -1;
}

void make_password_field(int panel, int control, char mask, int max_length) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    c->mask = mask;
    c->max_length = max_length;
    // Any earlier text is cleared, and later set_text calls are cut to max_length characters.
    c->text.clear();
    refresh_appearance(*c);
    refresh_widget(*c);
}

// ---- text boxes ------------------------------------------------------------------------
void textbox_append(int panel, int control, std::string_view text) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    size_t start = 0;
    while (true) {
        // "a\nb" adds "a" and "b"; a trailing newline adds an empty last line, and empty text adds
        // one empty line.
        size_t nl = text.find('\n', start);
        c->lines.emplace_back(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    refresh_widget(*c);
}
void textbox_clear(int panel, int control) {
    ControlState* c = control_state(panel, control);
    if (!c) return;
    c->lines.clear();
    // Scrolling goes back to the top together with the lines.
    c->first_visible_line = 0;
    refresh_widget(*c);
}
int textbox_line_count(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? static_cast<int>(c->lines.size()) : 0;
}
std::vector<std::string> textbox_lines(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? c->lines : std::vector<std::string>{};
}

// ---- tables ----------------------------------------------------------------------------
static std::string* cell(int panel, int control, int row, int column) {
    ControlState* c = control_state(panel, control);
    // Rows and columns count from 1; anything outside the grid gives nullptr, so setters do
    // nothing and getters return 0 or "".
    if (!c || row < 1 || column < 1 || row > static_cast<int>(c->cells.size()) ||
        column > static_cast<int>(c->cells[row - 1].size()))
        return nullptr;
    return &c->cells[row - 1][column - 1];
}
void table_set_cell(int panel, int control, int row, int column, double value) {
    if (std::string* s = cell(panel, control, row, column)) {
        *s = format_number(*control_state(panel, control), value);
        refresh_widget(*control_state(panel, control));
    }
}
void table_set_cell_text(int panel, int control, int row, int column, std::string_view text) {
    if (std::string* s = cell(panel, control, row, column)) {
        *s = std::string(text);
        refresh_widget(*control_state(panel, control));
    }
}
double table_cell(int panel, int control, int row, int column) {
    std::string* s = cell(panel, control, row, column);
    // Text that is not a number reads as 0.
    return s ? std::atof(s->c_str()) : 0.0;
}
std::string table_cell_text(int panel, int control, int row, int column) {
    std::string* s = cell(panel, control, row, column);
    return s ? *s : std::string();
}
int table_rows(int panel, int control) {
    ControlState* c = control_state(panel, control);
    return c ? static_cast<int>(c->cells.size()) : 0;
}
int table_columns(int panel, int control) {
    ControlState* c = control_state(panel, control);
    // The column count comes from the first row; a table with no rows reports 0.
    return (c && !c->cells.empty()) ? static_cast<int>(c->cells[0].size()) : 0;
}

// ---- pop-ups and modes -----------------------------------------------------------------
Popups* default_qt_popups();
void set_popups(Popups* p) {
    R().popups = p;
}
Popups& popups() {
    // Without pop-ups set, or after set_popups(nullptr), the Qt pop-ups are used.
    return R().popups ? *R().popups : *default_qt_popups();
}

bool save_panel_image(int panel, const std::string& path) {
    PanelState* p = panel_state(panel);
    if (!p || !p->widget) return false;
    p->widget->ensurePolished();
    // Pending refreshes are applied so the image shows the current state.
    flush_refreshes();
    // Strip charts of hidden windows are not redrawn while they run; draw them now.
    for (auto& [h, ps] : R().panels)
        if (h == panel || ps->parent == panel)
            for (auto& [id, c] : ps->controls) {
                if (c->strip) strip_replot_now(*c);
                if (c->graph) graph_replot_now(*c);
            }
    QPixmap image = p->widget->grab();
    // Saved as PNG; false when the file cannot be written.
    return image.save(QString::fromStdString(path), "PNG");
}

void set_headless(bool h) {
    // Takes effect on later display_panel calls; windows already shown stay visible.
    R().headless = h;
}
bool headless() {
    return R().headless;
}

} // namespace rt
