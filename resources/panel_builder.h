#pragma once
// Helpers for writing the panel definitions: a fluent builder around rt::ControlDef, the
// grid every settings panel follows, and controls that recur on several panels.
// Internal to resources/.

#include "resources/userif.h"
#include "runtime/resource.h"

#include <string>
#include <utility>
#include <vector>

// Expands a constant to its value and its name, so that the two never disagree.
#define RES_ID(constant) constant, #constant

namespace res {

using rt::Color;
using rt::ControlDef;
using rt::Kind;
using rt::PanelDef;
using rt::RingItem;
// Ring items as (label, value) pairs.
using ItemList = std::vector<std::pair<std::string, double>>;

// ---- grid --------------------------------------------------------------------------------
constexpr int MARGIN = 8;
constexpr int LABEL_H = 14; // strip the runtime draws a label in, above its control
constexpr int FIELD_H = 20; // numerics, strings, rings
constexpr int BUTTON_H = 24;
constexpr int CHECK_H = 16; // check boxes, radio buttons, LEDs

// Settings panels (child panels left of the live data panel).
constexpr int TAB_W = 272;
constexpr int TAB_H = 420;        // panels placed at top 119
constexpr int HIDDEN_TAB_H = 394; // hidden-settings panels, placed at top 145
constexpr int COL_L = MARGIN;     // left column
constexpr int COL_R = 140;        // right column
constexpr int COL_W = 124;
constexpr int FULL_W = TAB_W - 2 * MARGIN;
// Labelled rows below the panel title: row n has its label at row_top(n) - LABEL_H.
constexpr int ROW_PITCH = LABEL_H + FIELD_H + 4;
constexpr int row_top(int n) {
    return 50 + n * ROW_PITCH;
}

// Live data panel and the help pages that replace it.
constexpr int GRAPH_W = 494;
constexpr int GRAPH_H = 476;

// ---- colours -----------------------------------------------------------------------------
constexpr Color BUTTON_GREY{224, 224, 224};
constexpr Color CHAN_A_COLOR{0, 0, 255};
constexpr Color CHAN_B_COLOR{0, 255, 0};
constexpr Color CHAN_B_TEXT{0, 102, 0}; // channel B's green, dark enough to read as text
constexpr Color HEADER_BLUE{0, 128, 255};
constexpr Color FRAME_GREY{160, 160, 160};
constexpr Color WHITE{255, 255, 255};

// Record fields are signed 16-bit: inputs bound to them accept the whole range, so that a
// record is shown as it is (the unit's limits decide what is plausible).
constexpr double S16_MIN = -32768, S16_MAX = 32767;

// ---- builder -----------------------------------------------------------------------------
class Ctl {
  public:
    Ctl(int id, const char* name, Kind kind) {
        d_.id = id;
        d_.name = name;
        d_.kind = kind;
    }
    Ctl& at(int top, int left, int width, int height) {
        d_.top = top;
        d_.left = left;
        d_.width = width;
        d_.height = height;
        return *this;
    }
    Ctl& label(std::string text) {
        d_.label = std::move(text);
        return *this;
    }
    Ctl& cb(const char* callback) {
        d_.callback = callback;
        return *this;
    }
    Ctl& indicator() {
        d_.indicator = true;
        return *this;
    }
    Ctl& hidden() {
        d_.visible = false;
        return *this;
    }
    Ctl& dimmed() {
        d_.dimmed = true;
        return *this;
    }
    Ctl& value(double v) {
        d_.value = v;
        return *this;
    }
    Ctl& text(std::string t) {
        d_.text = std::move(t);
        return *this;
    }
    Ctl& range(double lo, double hi) {
        d_.min = lo;
        d_.max = hi;
        return *this;
    }
    Ctl& precision(int digits) {
        d_.precision = digits;
        return *this;
    }
    Ctl& items(const ItemList& list) {
        d_.items.clear();
        for (const auto& [label, value] : list) {
            RingItem item;
            item.label = label;
            item.value = value;
            d_.items.push_back(std::move(item));
        }
        return *this;
    }
    Ctl& string_ring() {
        d_.string_ring = true;
        return *this;
    }
    Ctl& table(int rows, int columns, std::vector<std::string> column_labels) {
        d_.rows = rows;
        d_.columns = columns;
        d_.column_labels = std::move(column_labels);
        return *this;
    }
    Ctl& color(Color c) {
        d_.color = c;
        return *this;
    }
    Ctl& text_color(Color c) {
        d_.text_color = c;
        return *this;
    }
    Ctl& font(int point_size, bool bold) {
        d_.font_size = point_size;
        d_.bold = bold;
        return *this;
    }
    Ctl& label_left() {
        d_.label_left = true;
        return *this;
    }
    Ctl& timer(double interval_s, bool enabled) {
        d_.value = interval_s;
        d_.timer_enabled = enabled;
        return *this;
    }
    operator ControlDef() const { return d_; }

  private:
    ControlDef d_;
};

inline Ctl button(int id, const char* name, std::string caption) {
    return Ctl(id, name, Kind::Button).label(std::move(caption)).color(BUTTON_GREY);
}
inline Ctl ring(int id, const char* name, std::string label) {
    return Ctl(id, name, Kind::Ring).label(std::move(label));
}
// A condition ring: its items are texts, filled at start-up.
inline Ctl condition_ring(int id, const char* name, std::string label) {
    return ring(id, name, std::move(label)).string_ring();
}
inline Ctl numeric(int id, const char* name, std::string label) {
    return Ctl(id, name, Kind::Numeric).label(std::move(label));
}
inline Ctl readout(int id, const char* name, std::string label) {
    return numeric(id, name, std::move(label)).indicator();
}
inline Ctl checkbox(int id, const char* name, std::string caption) {
    return Ctl(id, name, Kind::CheckBox).label(std::move(caption));
}
inline Ctl string_field(int id, const char* name, std::string label) {
    return Ctl(id, name, Kind::String).label(std::move(label));
}
inline Ctl message(int id, const char* name, std::string text) {
    return Ctl(id, name, Kind::TextMessage).text(std::move(text));
}
inline Ctl frame(int id, const char* name) {
    return Ctl(id, name, Kind::Decoration).color(FRAME_GREY);
}

// ---- recurring controls ------------------------------------------------------------------
// Title of a settings panel: the program writes its text (and colour) at start-up.
inline Ctl identifier(std::string text, int width = FULL_W, Color color = Color{0, 0, 0}) {
    return string_field(RES_ID(STRG_IDENTIFIER), "")
        .at(MARGIN, MARGIN, width, 22)
        .indicator()
        .text(std::move(text))
        .text_color(color)
        .font(10, true);
}

// Cover of a password-protected panel: a block over everything below the title and its
// message, both hidden until the lock is applied.
inline std::vector<ControlDef> password_cover(int panel_height) {
    constexpr int top = 34;
    return {
        Ctl(RES_ID(DECO_PASSWORD_BLOCK), Kind::Decoration)
            .at(top, 4, TAB_W - 8, panel_height - top - 4)
            .color(BUTTON_GREY)
            .hidden(),
        message(RES_ID(TMSG_PROTECTED_BY_PW), "PROTECTED BY PASSWORD")
            .at(top + (panel_height - top) / 2 - 10, 36, 200, 20)
            .font(10, true)
            .hidden(),
    };
}

// Frame and title of one channel's section on a panel that holds both channels.
inline std::vector<ControlDef> channel_section(int channel, int top, int height) {
    const bool a = channel == 0;
    return {
        a ? frame(RES_ID(DECO_CHAN_A)).at(top, 4, TAB_W - 8, height)
          : frame(RES_ID(DECO_CHAN_B)).at(top, 4, TAB_W - 8, height),
        (a ? message(RES_ID(TMSG_CHAN_A), "CHANNEL A") : message(RES_ID(TMSG_CHAN_B), "CHANNEL B"))
            .at(top + 4, 12, 112, CHECK_H)
            .text_color(a ? CHAN_A_COLOR : CHAN_B_TEXT)
            .font(0, true),
    };
}

inline void append(std::vector<ControlDef>& to, const std::vector<ControlDef>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline PanelDef panel(int resource_id, const char* name, std::string title, int width, int height,
                      const char* callback) {
    PanelDef p;
    p.resource_id = resource_id;
    p.name = name;
    p.title = std::move(title);
    p.width = width;
    p.height = height;
    p.callback = callback;
    return p;
}

// Trace check boxes and zoom rings, the same on GRAPH1 and OSCI1: a column of the given width
// from (top, left). Returns the y below the column.
int trace_selectors(std::vector<ControlDef>& controls, int top, int left, int width);

// ---- the panels (one function per panel, grouped in panels_*.cpp) ------------------------
PanelDef mpanel_panel();
PanelDef osci1_panel();
PanelDef popup1_panel();
PanelDef graph1_panel();
PanelDef graph2_panel();
PanelDef graph3_panel();
PanelDef tab1_panel();
PanelDef tab2_panel();
PanelDef tab3_panel();
PanelDef tab4_panel();
PanelDef tab5_panel();
PanelDef tab6_panel();
PanelDef tab7_panel();
PanelDef tab8_panel();
PanelDef tab9_panel();
PanelDef tab10_panel();
PanelDef tab11_panel();
PanelDef tab12_panel();

} // namespace res
