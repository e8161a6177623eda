// One Qt widget class per control kind. Widgets report operator actions through
// dispatch_event(); the program writes through refresh_widget()/refresh_appearance().

#include "runtime/runtime_internal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <charconv>
#include <cmath>

namespace rt::detail {

namespace {

QColor qcolor(Color c) {
    return QColor(c.r, c.g, c.b);
}
// Builds the rgb() form that the style sheets in refresh_appearance expect.
QString css(Color c) {
    return QString("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b);
}

// Top-level windows and child panels: close, resize, double click and right click on the
// background go to the panel's callback.
class PanelWidget : public QWidget {
  public:
    PanelWidget(int handle, QWidget* parent) : QWidget(parent), handle_(handle) {}

  protected:
    // The window is not closed by Qt. It is the panel's callback on EVT_CLOSE that decides what
    // happens.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        dispatch_event(handle_, 0, EVT_CLOSE);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Only visible top-level windows report a size change. Child panels, and sizing done
        // before the window is shown, produce no event.
        if (isWindow() && isVisible()) dispatch_event(handle_, 0, EVT_PANEL_SIZE);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) dispatch_event(handle_, 0, EVT_LEFT_DOUBLE_CLICK);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only right clicks on the background are reported. Left presses are left to Qt.
        if (e->button() == Qt::RightButton) dispatch_event(handle_, 0, EVT_RIGHT_CLICK);
    }

  private:
    int handle_;
};

// Mouse and key events on a control, delivered to its callback before the widget sees them.
class ControlEvents : public QObject {
  public:
    // Parented to the watched widget, so the filter is deleted together with it.
    ControlEvents(int panel, int control, QObject* parent)
        : QObject(parent), panel_(panel), control_(control) {}

  protected:
    // A nonzero result from the callback consumes the event, so the widget never sees it. Only
    // left and right presses, left double clicks and key presses are offered to the callback.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::RightButton) return dispatch_event(panel_, control_, EVT_RIGHT_CLICK) != 0;
            if (m->button() == Qt::LeftButton) return dispatch_event(panel_, control_, EVT_LEFT_CLICK) != 0;
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton)
                return dispatch_event(panel_, control_, EVT_LEFT_DOUBLE_CLICK) != 0;
            return false;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (dispatch_event(panel_, control_, EVT_KEYPRESS, k->key(), 0) != 0) return true;
            // Return and Enter operate a focused button as Space does (Qt does that only
            // in dialogs). Tab, Shift+Tab and the arrows go on to move the focus.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
                ControlState* c = control_state(panel_, control_);
                auto* b =
                    c && c->def.kind == Kind::Button ? qobject_cast<QPushButton*>(c->widget.data()) : nullptr;
                if (b && b->isEnabled()) {
                    b->click();
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
        }
    }

  private:
    int panel_, control_;
};

class LedWidget : public QWidget {
  public:
    LedWidget(ControlState& c, QWidget* parent) : QWidget(parent), c_(c) {}
    // Redrawn only when it changes: live data sets it many times a second.
    void show_state() {
        if (c_.value == shown_) return;
        shown_ = c_.value;
        update();
    }

  protected:
    // The lamp's diameter is min(height, 16) − 2, vertically centred. A height of 20 gives a
    // 14-pixel lamp at y 3. The caption starts 6 pixels to the right of it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int d = std::min(height(), 16) - 2;
        // The colour {224, 224, 224} stands for "no colour set", and the lamp then lights green.
        QColor on = qcolor(c_.color == Color{224, 224, 224} ? Color{0, 200, 0} : c_.color);
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.setBrush(c_.value != 0 ? on : QColor(60, 60, 60));
        // A dimmed LED is drawn at half opacity, caption included.
        if (c_.dimmed) p.setOpacity(0.5);
        int y = (height() - d) / 2;
        p.drawEllipse(1, y, d, d);
        p.setPen(qcolor(c_.text_color));
        p.drawText(QRect(d + 6, 0, width() - d - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(c_.def.label));
    }

  private:
    ControlState& c_;
    // Starts at 0, which matches a lamp painted as off when first shown.
    double shown_ = 0;
};

// Numeric indicators: a sunken panel with its text drawn right-aligned. Live data changes
// them many times a second; drawing the text directly costs a fraction of a label with a
// style sheet, and an unchanged text is not drawn again at all.
class Readout : public QFrame {
  public:
    explicit Readout(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setAutoFillBackground(true);
    }
    void set_text(const QString& text) {
        // An unchanged text costs nothing. A new text is refitted first, and then only the
        // contents area is repainted.
        if (text == text_) return;
        text_ = text;
        fit_text();
        update(contentsRect());
    }
    void set_color(const QColor& color) {
        if (color == color_) return;
        color_ = color;
        update();
    }
    // The whole number is shown, in smaller type where it is wider than the box; a number
    // too wide even then shows as "###", never as a part of itself.
    bool shows_in_full() const { return fits_; }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        fit_text();
    }
    void changeEvent(QEvent* e) override {
        QFrame::changeEvent(e);
        if (e->type() == QEvent::FontChange) fit_text();
    }
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        // A disabled readout uses the palette's disabled text colour in place of its own colour.
        p.setPen(isEnabled() ? color_ : palette().color(QPalette::Disabled, QPalette::WindowText));
        p.setFont(fits_ ? shown_font_ : font());
        p.drawText(text_rect(), Qt::AlignRight | Qt::AlignVCenter, fits_ ? text_ : QStringLiteral("###"));
    }

  private:
    QRect text_rect() const {
        // The same indent from the frame as a label's.
        const int indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        return contentsRect().adjusted(indent, 0, -indent, 0);
    }
    // Tries the widget font, then steps down by 0.5 to 60% of its size. A 10 pt font is tried at
    // 9.5, 9.0, and so on down to 6.0. If none fits, fits_ stays false and paintEvent shows "###".
    // Pixel-sized fonts are truncated to whole pixels, so their half steps repeat sizes.
    void fit_text() {
        const int room = text_rect().width();
        QFont f = font();
        fits_ = QFontMetrics(f).horizontalAdvance(text_) <= room;
        const bool points = f.pointSizeF() > 0;
        const double base = points ? f.pointSizeF() : f.pixelSize();
        // Down to about two thirds of the size, which still reads well.
        for (double size = base - 0.5; !fits_ && size >= base * 0.6; size -= 0.5) {
            if (points)
                f.setPointSizeF(size);
            else
                f.setPixelSize(static_cast<int>(size));
            fits_ = QFontMetrics(f).horizontalAdvance(text_) <= room;
        }
        shown_font_ = f;
    }

    QString text_;
    QColor color_ = Qt::black;
    QFont shown_font_;
    bool fits_ = true;
};

void commit(ControlState& c, int d1 = 0, int d2 = 0) {
    // While apply_widget writes into a widget, the signals Qt emits for those writes must not
    // reach the callback as operator actions.
    if (c.updating) return;
    dispatch_event(c.panel, c.def.id, EVT_COMMIT, d1, d2);
}

} // namespace

bool readout_fits(int panel, int control) {
    ControlState* c = control_state(panel, control);
    auto* r = c ? dynamic_cast<Readout*>(c->widget.data()) : nullptr;
    // Controls that are not readouts, and unknown controls, count as shown in full.
    return r == nullptr || r->shows_in_full();
}

// A positive precision gives fixed decimals. A Numeric control with a whole value below 1e15
// prints without a decimal point, so 3.0 gives "3". Any other value uses the shortest round-trip
// form, so 0.1 gives "0.1".
std::string format_number(const ControlState& c, double v) {
    if (c.def.precision > 0) {
        QString s = QString::number(v, 'f', c.def.precision);
        return s.toStdString();
    }
    if (c.def.kind == Kind::Numeric && std::floor(v) == v && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

QWidget* create_panel_widget(PanelState& p, QWidget* parent) {
    auto* w = new PanelWidget(p.handle, parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, qcolor(p.def->background));
    w->setPalette(pal);
    // Child panels sit hidden at the parent's origin until they are displayed. Top-level windows
    // get their title and a Ctrl+S shortcut.
    if (parent) {
        w->setGeometry(0, 0, p.def->width, p.def->height);
        w->hide();
    } else {
        w->resize(p.def->width, p.def->height);
        w->setWindowTitle(QString::fromStdString(p.title));
        const int handle = p.handle;
        // The shortcut works anywhere in the window and reaches the panel callback as a key press
        // with KEY_CTRL_S, whichever control has the focus.
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), w);
        save->setContext(Qt::WindowShortcut);
        QObject::connect(save, &QShortcut::activated, w,
                         [handle] { dispatch_event(handle, 0, EVT_KEYPRESS, KEY_CTRL_S, 0); });
    }
    return w;
}

// The signal lambdas capture the ControlState by reference, so it must stay at one address for as
// long as its widget exists.
void create_control_widget(PanelState& p, ControlState& c) {
    QWidget* parent = p.widget;
    const ControlDef& d = c.def;
    QWidget* w = nullptr;
    switch (d.kind) {
    case Kind::Button: {
        auto* b = new QPushButton(parent);
        QObject::connect(b, &QPushButton::clicked, b, [&c] { commit(c); });
        w = b;
        break;
    }
    case Kind::Ring: {
        auto* cb = new QComboBox(parent);
        // activated fires only on the operator's choice, not on setCurrentIndex. The updating
        // check still guards against a commit during apply_widget.
        QObject::connect(cb, &QComboBox::activated, cb, [&c](int i) {
            if (c.updating) return;
            c.index = i;
            commit(c);
        });
        w = cb;
        break;
    }
    case Kind::Combo: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(cb, &QComboBox::activated, cb, [&c, cb](int i) {
            if (c.updating) return;
            c.index = i;
            c.text = cb->itemText(i).toStdString();
            commit(c);
        });
        // Text typed into an editable combo is committed only on Return. Items are never added to
        // the list.
        QObject::connect(cb->lineEdit(), &QLineEdit::returnPressed, cb, [&c, cb] {
            if (c.updating) return;
            c.text = cb->currentText().toStdString();
            commit(c);
        });
        w = cb;
        break;
    }
    case Kind::Numeric:
        if (d.indicator) {
            w = new Readout(parent);
        } else {
            auto* sb = new QDoubleSpinBox(parent);
            // valueChanged then fires when editing finishes, not after every keystroke.
            sb->setKeyboardTracking(false);
            sb->setDecimals(d.precision);
            // The definition's limits are clamped to ±1e12 before they reach the spin box.
            sb->setRange(std::max(d.min, -1e12), std::min(d.max, 1e12));
            sb->setSingleStep(d.increment);
            sb->setAlignment(Qt::AlignRight);
            QObject::connect(sb, &QDoubleSpinBox::valueChanged, sb, [&c](double v) {
                if (c.updating) return;
                c.value = v;
                commit(c);
            });
            w = sb;
        }
        break;
    case Kind::CheckBox: {
        auto* cb = new QCheckBox(parent);
        // clicked is emitted only by the operator (or click()), not by setChecked, so no updating
        // check is needed.
        QObject::connect(cb, &QCheckBox::clicked, cb, [&c](bool on) {
            c.value = on ? 1 : 0;
            commit(c);
        });
        w = cb;
        break;
    }
    case Kind::RadioButton: {
        auto* rb = new QRadioButton(parent);
        // Radio buttons on one panel do not uncheck each other. Grouping is left to the program.
        rb->setAutoExclusive(false);
        QObject::connect(rb, &QRadioButton::clicked, rb, [&c](bool on) {
            c.value = on ? 1 : 0;
            commit(c);
        });
        w = rb;
        break;
    }
    case Kind::String:
    case Kind::Password: {
        auto* le = new QLineEdit(parent);
        le->setReadOnly(d.indicator);
        QObject::connect(le, &QLineEdit::textEdited, le,
                         [&c](const QString& t) { c.text = t.toStdString(); });
        QObject::connect(le, &QLineEdit::returnPressed, le, [&c] { commit(c); });
        w = le;
        break;
    }
    case Kind::TextMessage: {
        auto* l = new QLabel(parent);
        l->setWordWrap(false);
        // A non-indicator message with no text starts with its label as text.
        if (!d.indicator && c.text.empty()) c.text = d.label.empty() ? c.text : d.label;
        w = l;
        break;
    }
    case Kind::TextBox: {
        auto* te = new QPlainTextEdit(parent);
        te->setReadOnly(true);
        te->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        w = te;
        if (!c.text.empty()) {
            // Text set before the widget existed is moved into the box through textbox_append and
            // then cleared from the control.
            textbox_append(c.panel, d.id, c.text);
            c.text.clear();
        }
        break;
    }
    case Kind::Decoration: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        w = f;
        break;
    }
    case Kind::Led:
        w = new LedWidget(c, parent);
        break;
    case Kind::Table: {
        auto* t = new QTableWidget(d.rows, d.columns, parent);
        QStringList headers;
        for (const std::string& h : d.column_labels) headers << QString::fromStdString(h);
        if (!headers.isEmpty()) t->setHorizontalHeaderLabels(headers);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        t->verticalHeader()->setDefaultSectionSize(20);
        QObject::connect(t, &QTableWidget::cellChanged, t, [&c, t](int r, int col) {
            if (c.updating) return;
            c.cells[r][col] = t->item(r, col) ? t->item(r, col)->text().toStdString() : std::string();
            commit(c, r + 1, col + 1);
        });
        w = t;
        break;
    }
    case Kind::Graph:
        create_graph(c);
        // The plot was created with the panel widget as parent in create_graph.
        w = reinterpret_cast<QWidget*>(c.graph->plot);
        break;
    case Kind::StripChart:
        create_strip(c);
        w = reinterpret_cast<QWidget*>(c.strip->plot);
        break;
    case Kind::Canvas: {
        auto* l = new QLabel(parent);
        QPixmap pm(std::max(1, d.width), std::max(1, d.height));
        pm.fill(Qt::white);
        l->setPixmap(pm);
        w = l;
        break;
    }
    case Kind::Picture: {
        auto* l = new QLabel(parent);
        w = l;
        break;
    }
    case Kind::BinarySwitch: {
        auto* b = new QPushButton(parent);
        b->setCheckable(true);
        QObject::connect(b, &QPushButton::clicked, b, [&c](bool on) {
            c.value = on ? 1 : 0;
            // The caption is switched to the new state before the callback runs.
            refresh_widget(c);
            commit(c);
        });
        w = b;
        break;
    }
    case Kind::Slide: {
        auto* s = new QSlider(d.height > d.width ? Qt::Vertical : Qt::Horizontal, parent);
        // Limits beyond ±1e299 count as unset and become 0 and 100. The slider holds integers, so
        // fractional limits are truncated.
        double lo = d.min > -1e299 ? d.min : 0, hi = d.max < 1e299 ? d.max : 100;
        s->setRange(static_cast<int>(lo), static_cast<int>(hi));
        QObject::connect(s, &QSlider::valueChanged, s, [&c](int v) {
            if (c.updating) return;
            c.value = v;
            commit(c);
        });
        w = s;
        break;
    }
    case Kind::Timer: {
        // A timer has no widget. Its interval is c.value seconds, as milliseconds with at least 1
        // ms. The function returns before the geometry, filter and label set-up, which would need
        // a widget.
        c.timer = new QTimer(parent);
        c.timer_on = d.timer_enabled;
        QObject::connect(c.timer, &QTimer::timeout, c.timer, [&c] {
            if (!timers_suspended()) dispatch_event(c.panel, c.def.id, EVT_TIMER_TICK);
        });
        // Ticks fall silent while timers_suspended() is true; the timer itself keeps running.
        if (c.timer_on) c.timer->start(std::max(1, static_cast<int>(c.value * 1000.0)));
        return;
    }
    }
    c.widget = w;
    w->installEventFilter(new ControlEvents(c.panel, d.id, w));
    // An editable combo's line edit and a text box's viewport receive the mouse and key events
    // themselves, so they get filters of their own too.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
        cb->lineEdit()->installEventFilter(new ControlEvents(c.panel, d.id, cb));
    if (auto* te = qobject_cast<QPlainTextEdit*>(w))
        te->viewport()->installEventFilter(new ControlEvents(c.panel, d.id, te));
    w->setGeometry(d.left, d.top, std::max(1, d.width), std::max(1, d.height));
    if (d.font_size > 0 || d.bold) {
        QFont f = w->font();
        if (d.font_size > 0) f.setPointSize(d.font_size);
        f.setBold(d.bold);
        w->setFont(f);
    }
    // These kinds show their label on the widget itself. Every other kind gets a separate QLabel.
    bool captioned = d.kind == Kind::Button || d.kind == Kind::CheckBox || d.kind == Kind::RadioButton ||
                     d.kind == Kind::Led || d.kind == Kind::TextMessage || d.kind == Kind::BinarySwitch ||
                     d.kind == Kind::Decoration || d.kind == Kind::Picture;
    if (!captioned && !d.label.empty()) {
        c.label = new QLabel(QString::fromStdString(d.label), parent);
        if (d.label_left) {
            c.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A label to the left ends 4 pixels before the control and is at most 196 pixels wide.
            // With left 100 it is 96 pixels wide and starts at x 0.
            int width = std::clamp(d.left - 4, 0, 196);
            c.label->setGeometry(d.left - 4 - width, d.top, width, std::max(1, d.height));
        } else {
            // A label above the control is 14 pixels tall and at least 200 pixels wide.
            c.label->setGeometry(d.left, d.top - 14, std::max(d.width, 200), 14);
        }
    }
    // Frames and pictures stay behind the controls they surround.
    if (d.kind == Kind::Decoration || d.kind == Kind::Picture) w->lower();
    refresh_widget(c);
    refresh_appearance(c);
}

namespace {

// Indicators whose updates are batched by schedule_refresh, because live data may set them many
// times a second.
bool is_readout(const ControlState& c) {
    switch (c.def.kind) {
    case Kind::Numeric:
    case Kind::String:
        return c.def.indicator;
    case Kind::Led:
    case Kind::TextMessage:
        return true;
    default:
        return false;
    }
}

std::vector<std::pair<int, int>>& pending_refreshes() {
    // Holds the (panel, control) pairs waiting for the refresh timer, each at most once.
    static std::vector<std::pair<int, int>> pending;
    return pending;
}

QTimer* refresh_timer() {
    // Created on first use and parented to the application. Being single-shot at 33 ms caps
    // batched redraws at about 30 per second.
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setSingleShot(true);
        t->setInterval(33);
        QObject::connect(t, &QTimer::timeout, t, [] { flush_refreshes(); });
        return t;
    }();
    return timer;
}

void apply_widget(ControlState& c);

} // namespace

void flush_refreshes() {
    std::vector<std::pair<int, int>>& pending = pending_refreshes();
    for (auto [panel, control] : pending) {
        // A control deleted since it was scheduled is skipped because the lookup fails.
        if (ControlState* c = control_state(panel, control)) {
            c->refresh_pending = false;
            if (c->strip)
                strip_replot_now(*c);
            else
                apply_widget(*c);
        }
    }
    pending.clear();
}

void schedule_refresh(ControlState& c) {
    // Ten readout changes within 20 ms produce one redraw. The first change starts the timer, and
    // the later ones find refresh_pending already set.
    if (c.refresh_pending) return;
    c.refresh_pending = true;
    pending_refreshes().emplace_back(c.panel, c.def.id);
    if (!refresh_timer()->isActive()) refresh_timer()->start();
}

void refresh_widget(ControlState& c) {
    // Widgets that are not readouts are written at once. Readouts wait for the next timer flush.
    if (!c.widget) return;
    if (!is_readout(c)) {
        apply_widget(c);
        return;
    }
    schedule_refresh(c);
}

namespace {

void apply_widget(ControlState& c) {
    QWidget* w = c.widget;
    if (!w) return;
    // Kept true for the whole write, so that valueChanged, cellChanged and similar signals emitted
    // by the setters do not commit.
    c.updating = true;
    const ControlDef& d = c.def;
    QString text = QString::fromStdString(c.text);
    switch (d.kind) {
    case Kind::Button:
        static_cast<QPushButton*>(w)->setText(QString::fromStdString(d.label));
        break;
    case Kind::Ring:
    case Kind::Combo: {
        auto* cb = static_cast<QComboBox*>(w);
        // The item list is rebuilt only when a label differs, which keeps an open list and the
        // current selection stable.
        bool same = cb->count() == static_cast<int>(c.items.size());
        for (int i = 0; same && i < cb->count(); ++i)
            same = cb->itemText(i).toStdString() == c.items[i].label;
        if (!same) {
            cb->clear();
            for (const RingItem& it : c.items) cb->addItem(QString::fromStdString(it.label));
        }
        if (d.kind == Kind::Ring)
            cb->setCurrentIndex(c.index);
        else
            cb->setEditText(text);
        break;
    }
    case Kind::Numeric:
        if (d.indicator)
            static_cast<Readout*>(w)->set_text(QString::fromStdString(format_number(c, c.value)));
        else
            static_cast<QDoubleSpinBox*>(w)->setValue(c.value);
        break;
    case Kind::CheckBox:
        static_cast<QCheckBox*>(w)->setText(QString::fromStdString(d.label));
        static_cast<QCheckBox*>(w)->setChecked(c.value != 0);
        break;
    case Kind::RadioButton:
        static_cast<QRadioButton*>(w)->setText(QString::fromStdString(d.label));
        static_cast<QRadioButton*>(w)->setChecked(c.value != 0);
        break;
    case Kind::String:
    case Kind::Password: {
        auto* le = static_cast<QLineEdit*>(w);
        // Setting the same text again would move the operator's cursor to the end.
        if (le->text() != text) le->setText(text);
        break;
    }
    case Kind::TextMessage:
        static_cast<QLabel*>(w)->setText(text);
        if (c.auto_size) {
            w->adjustSize();
            // The fitted size is written back into the definition, so that refresh_appearance's
            // setGeometry keeps it.
            c.def.width = w->width();
            c.def.height = w->height();
        }
        break;
    case Kind::TextBox: {
        auto* te = static_cast<QPlainTextEdit*>(w);
        QStringList lines;
        for (const std::string& l : c.lines) lines << QString::fromStdString(l);
        // The whole text is rebuilt from c.lines, and the scroll position is restored to
        // first_visible_line afterwards.
        te->setPlainText(lines.join('\n'));
        te->verticalScrollBar()->setValue(c.first_visible_line);
        break;
    }
    case Kind::Led:
        static_cast<LedWidget*>(w)->show_state();
        break;
    case Kind::Table: {
        auto* t = static_cast<QTableWidget*>(w);
        // Only cells present in c.cells are written. Existing items change only when their text
        // differs.
        for (int r = 0; r < static_cast<int>(c.cells.size()); ++r)
            for (int col = 0; col < static_cast<int>(c.cells[r].size()); ++col) {
                QString v = QString::fromStdString(c.cells[r][col]);
                QTableWidgetItem* it = t->item(r, col);
                if (!it)
                    t->setItem(r, col, new QTableWidgetItem(v));
                else if (it->text() != v)
                    it->setText(v);
            }
        break;
    }
    case Kind::BinarySwitch: {
        auto* b = static_cast<QPushButton*>(w);
        b->setChecked(c.value != 0);
        int i = c.value != 0 ? 1 : 0;
        // Item 0 captions the off state and item 1 the on state. Without such an item the caption
        // is "OFF" or "ON".
        QString caption = i < static_cast<int>(c.items.size()) ? QString::fromStdString(c.items[i].label)
                                                               : QString(c.value != 0 ? "ON" : "OFF");
        b->setText(caption);
        break;
    }
    case Kind::Slide:
        static_cast<QSlider*>(w)->setValue(static_cast<int>(std::lround(c.value)));
        break;
    default:
        break;
    }
    c.updating = false;
}

} // namespace

void refresh_appearance(ControlState& c) {
    QWidget* w = c.widget;
    if (!w) return;
    const ControlDef& d = c.def;
    // Geometry, enabled state and visibility are reapplied from the definition on every call,
    // together with the separate label if there is one.
    w->setGeometry(d.left, d.top, std::max(1, d.width), std::max(1, d.height));
    w->setEnabled(!c.dimmed);
    w->setVisible(c.visible);
    if (c.label) {
        c.label->setText(QString::fromStdString(d.label));
        c.label->setVisible(c.visible);
        c.label->setEnabled(!c.dimmed);
    }
    switch (d.kind) {
    case Kind::Button:
        // The style sheet replaces the native look, so the pressed and disabled states are given
        // explicitly.
        w->setStyleSheet(
            QString("QPushButton{background:%1;color:%2;border:1px solid #8a8a8a;border-radius:3px;}"
                    "QPushButton:pressed{background:#b0b0b0;}"
                    "QPushButton:disabled{color:#9a9a9a;}")
                .arg(css(c.color), css(c.text_color)));
        break;
    case Kind::TextMessage:
        // {224, 224, 224} means "no background set": only the text colour is applied.
        if (c.color != Color{224, 224, 224}) {
            w->setAutoFillBackground(true);
            w->setStyleSheet(QString("background:%1;color:%2;").arg(css(c.color), css(c.text_color)));
        } else {
            w->setStyleSheet(QString("color:%1;").arg(css(c.text_color)));
        }
        break;
    case Kind::String:
    case Kind::Password:
        static_cast<QLineEdit*>(w)->setEchoMode(c.mask ? QLineEdit::Password : QLineEdit::Normal);
        if (c.max_length > 0) static_cast<QLineEdit*>(w)->setMaxLength(c.max_length);
        w->setStyleSheet(QString("QLineEdit{color:%1;}").arg(css(c.text_color)));
        break;
    case Kind::Combo:
        w->setStyleSheet(QString("QComboBox{background:%1;}").arg(css(c.color)));
        break;
    case Kind::Decoration:
        w->setStyleSheet(
            QString("QFrame{border:2px solid %1;border-radius:4px;%2}")
                .arg(css(c.color), c.filled ? "background:" + css(c.fill_color) + ";" : QString()));
        break;
    case Kind::Picture:
        w->setStyleSheet(QString("background:%1;").arg(css(c.color)));
        break;
    case Kind::CheckBox:
    case Kind::RadioButton:
        w->setStyleSheet(QString("color:%1;").arg(css(c.text_color)));
        break;
    case Kind::Numeric:
        if (d.indicator) static_cast<Readout*>(w)->set_color(qcolor(c.text_color));
        break;
    case Kind::Led:
        w->update();
        break;
    case Kind::StripChart:
        // Drawing is skipped while the chart is hidden, so becoming visible has to schedule a
        // redraw.
        if (c.visible) strip_schedule_replot(c);
        break;
    default:
        break;
    }
}

} // namespace rt::detail

namespace rt {

bool readout_shows_in_full(int panel, int control) {
    return detail::readout_fits(panel, control);
}

} // namespace rt
