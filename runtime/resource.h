#pragma once
// Panel and control definitions: the data from which the runtime builds every window.
// The program's resource table (resources/) is a list of PanelDef; the runtime knows
// nothing else about the program.

#include <string>
#include <vector>

namespace rt {

struct Color {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};
constexpr Color rgb(int r, int g, int b) {
    return Color{r, g, b};
}

enum class Kind {
    Button,       // CMDB_, CBTN_: command button, label is its caption
    Ring,         // RING_, RNGS_: drop-down list of (label, value) items
    Numeric,      // NUMS_ (input) and NUMR_ (indicator when indicator = true)
    CheckBox,     // CHKB_
    RadioButton,  // RBTN_
    String,       // STRG_, text inputs named TEXT_/EDIT_ that hold free text
    TextMessage,  // TEXT_/TMSG_: static text
    TextBox,      // TXTB_ and multi-line logs: lines of text
    Decoration,   // DECO_: frame
    Led,          // ILED_
    Combo,        // COMB_: text field with a history list
    Password,     // PWDC_: masked field
    Table,        // TABL_
    Graph,        // GRPH_ and named graphs: plots, cursors, axes
    StripChart,   // CHRT_ and STRIPCHART: traces scrolling to the left
    Canvas,       // CANV_: drawing surface
    Picture,      // PICT_
    BinarySwitch, // BINS_: two-state switch with an off and an on text
    Slide,        // VSLIDE_/HSLIDE_: slider (vertical when height > width)
    Timer,        // invisible timer control (interval in seconds, enabled)
};

struct RingItem {
    std::string label;
    double value = 0;
    std::string text_value; // used when the ring's values are strings
};

// A control callback is named; modules register their callbacks under these names
// (see callbacks.h), so that a panel can be loaded before every module exists.
struct ControlDef {
    int id = 0;            // control constant of userif.h
    const char* name = ""; // constant's name, e.g. "CMDB_TRYCONNECT" (automation console)
    Kind kind = Kind::TextMessage;
    std::string label; // caption or label ("" = none)
    int top = 0, left = 0, width = 0, height = 0;
    const char* callback = nullptr; // callback name or nullptr
    bool indicator = false;         // read-only (NUMR_, LED, text box logs)
    bool visible = true;
    bool dimmed = false;
    double value = 0; // initial numeric value (ring: item value; timer: interval s)
    std::string text; // initial text value
    double min = -1e300, max = 1e300, increment = 1;
    int precision = 0;           // digits after the point for numerics
    std::vector<RingItem> items; // rings; binary switch: two items (off, on)
    int rows = 0, columns = 0;   // tables
    std::vector<std::string> column_labels;
    Color color{224, 224, 224}; // button colour / decoration frame / background
    Color text_color{0, 0, 0};
    int font_size = 0; // 0 = default
    bool bold = false;
    bool label_left = false; // label placed left of the control instead of above
    bool timer_enabled = true;
    bool string_ring = false; // ring values are texts (text_value)
};

struct PanelDef {
    int resource_id = 0;   // resource number (1..18)
    const char* name = ""; // panel constant's name, e.g. "TAB1"
    std::string title;
    int width = 0, height = 0;
    const char* callback = nullptr;
    Color background{236, 236, 236};
    std::vector<ControlDef> controls;
};

} // namespace rt
