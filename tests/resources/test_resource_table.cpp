// Soundness of the user-interface resource: every panel present under its number, control
// constants consistent, kinds matching their prefixes, and layouts that fit and do not hide
// one control behind another.

#include "resources/resource_table.h"
#include "resources/userif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rt::ControlDef;
using rt::Kind;
using rt::PanelDef;

// Linear search by panel name; it returns nullptr when no panel has the name, and callers turn
// that into an assertion failure.
const PanelDef* find_panel(std::string_view name) {
    for (const PanelDef& p : resource_table())
        if (name == p.name) return &p;
    return nullptr;
}

struct Rect {
    int top, left, width, height;
    // Edges are half-open. {0,0,10,10} and {0,10,10,10} share the line x = 10, but o.left 10 <
    // left + width 10 is false, so controls that merely touch do not overlap.
    bool overlaps(const Rect& o) const {
        return left < o.left + o.width && o.left < left + width && top < o.top + o.height &&
               o.top < top + height;
    }
};

// Rough width of a label in the default 8 pt sans font; generous rather than tight.
int text_width(const std::string& s) {
    // Each byte adds a width by character class, and the sum is rounded to the nearest integer:
    // "Ok" gives 7.5 + 6 = 13.5, returned as 14.
    double w = 0;
    for (unsigned char ch : s) {
        // Skipping continuation bytes counts a multibyte character once, through its lead byte,
        // which falls to the 4.5 default.
        if (ch >= 0x80 && ch < 0xC0) continue; // UTF-8 continuation byte
        if (std::strchr("MWmw", ch)) {
            w += 10;
        } else if (std::strchr("Iijl", ch)) {
            w += 3.5;
        } else if (std::isupper(ch)) {
            w += 7.5;
        } else if (std::isdigit(ch)) {
            w += 6.5;
        } else if (std::islower(ch)) {
            w += 6;
        } else if (ch == ' ') {
            w += 3.5;
        } else {
            w += 4.5;
        }
    }
    return static_cast<int>(w + 0.5);
}

bool has_label_strip(const ControlDef& c) {
    // The listed kinds get no separate label strip in the layout check; any other kind gets one
    // only when its label is non-empty.
    switch (c.kind) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Led:
    case Kind::TextMessage:
    case Kind::BinarySwitch:
    case Kind::Decoration:
    case Kind::Picture:
    case Kind::Timer:
        return false;
    default:
        return !c.label.empty();
    }
}

Rect body(const ControlDef& c) {
    return {c.top, c.left, c.width, c.height};
}

Rect label_rect(const ControlDef& c) {
    // A left label sits 4 pixels left of the control, at the same top and height; otherwise a
    // 14-pixel strip lies just above it. For a control at top 50, left 100 with label "Ok" (width
    // 14), that gives {50, 82, 14, height} or {36, 100, 14, 14}.
    const int w = text_width(c.label);
    if (c.label_left) return {c.top, c.left - 4 - w, w, c.height};
    return {c.top - 14, c.left, w, 14};
}

// Frames, the header picture and the password cover lie over or under other controls on
// purpose.
bool layered(const ControlDef& c) {
    // Layered controls are still checked against the panel edges, but they take no part in the
    // overlap check, neither as the control checked nor as one checked against.
    return c.kind == Kind::Decoration || c.kind == Kind::Picture || c.kind == Kind::Timer ||
           c.id == TMSG_PROTECTED_BY_PW || c.id == CBTN_PASSWORD_UNLOCK;
}

// Controls that share a place and are never shown together: the program shows one side and
// hides the other.
struct Alternatives {
    const char* panel;
    // Each control of one may share its place with each control of other; two controls on the same
    // side are still checked against each other.
    std::set<int> one, other;
};
const std::vector<Alternatives>& alternatives() {
    // Built once on first call. NUMR_FILTA and NUMR_DERIVA are both on the other side of the
    // second entry, so only the third entry lets them overlap.
    static const std::vector<Alternatives> list = {
        {"GRAPH1", {STRIPCHART}, {OSCILLOGPH_A, OSCILLOGPH_B}},
        {"GRAPH1", {NUMR_VALA}, {NUMR_FILTA, NUMR_DERIVA}},
        {"GRAPH1", {NUMR_FILTA}, {NUMR_DERIVA}},
        {"GRAPH1", {NUMR_VALB}, {NUMR_FILTB, NUMR_DERIVB}},
        {"GRAPH1", {NUMR_FILTB}, {NUMR_DERIVB}},
        {"TAB1", {COMB_SELPORT}, {COMB_IPADDRESS}},
        {"TAB1", {RING_SELBAUD}, {TEXT_PORTNUM}},
        {"TAB1", {TEXT_PANELID}, {PWDC_PASSWORD}},
        {"TAB5", {CMDB_STARTREC, CMDB_STOPREC}, {CMDB_MANUALREC}},
        {"TAB7",
         {RING_SCANSETTING, NUMS_SCANRATE, NUMR_FREQUENCY, NUMR_ROUTTIME, NUMS_NORMTIMECONST, CMDB_NORM_NOW,
          RING_NORMCOND1, RING_DIRTOUTPUT},
         {GRPH_TRANSFER, NUMR_MINAT, NUMR_MINVAL, NUMR_MAXAT, NUMR_MAXVAL}},
    };
    return list;
}

bool may_share_place(const PanelDef& p, int a, int b) {
    for (const Alternatives& alt : alternatives()) {
        if (std::string_view(alt.panel) != p.name) continue;
        // The test is symmetric, so it does not matter in which order the layout check meets two
        // controls.
        if ((alt.one.count(a) && alt.other.count(b)) || (alt.one.count(b) && alt.other.count(a))) return true;
    }
    return false;
}

TEST(ResourceTable, HoldsEveryPanelUnderItsNumber) {
    const std::map<std::string, int> expected = {
        {"GRAPH1", GRAPH1}, {"GRAPH2", GRAPH2}, {"GRAPH3", GRAPH3}, {"MPANEL", MPANEL}, {"OSCI1", OSCI1},
        {"POPUP1", POPUP1}, {"TAB1", TAB1},     {"TAB10", TAB10},   {"TAB11", TAB11},   {"TAB12", TAB12},
        {"TAB2", TAB2},     {"TAB3", TAB3},     {"TAB4", TAB4},     {"TAB5", TAB5},     {"TAB6", TAB6},
        {"TAB7", TAB7},     {"TAB8", TAB8},     {"TAB9", TAB9}};
    ASSERT_EQ(resource_table().size(), expected.size());
    int number = 0;
    for (const PanelDef& p : resource_table()) {
        // Numbers must run 1, 2, 3 and so on in table order. Names sort as strings, so TAB10 to
        // TAB12 come before TAB2.
        EXPECT_EQ(p.resource_id, ++number) << p.name; // alphabetical order of the names
        ASSERT_TRUE(expected.count(p.name)) << p.name;
        EXPECT_EQ(p.resource_id, expected.at(p.name));
    }
    // Pinning the first and last constants catches a table and a header that shifted together,
    // which the loop alone would accept.
    EXPECT_EQ(GRAPH1, 1);
    EXPECT_EQ(TAB9, 18);
}

TEST(ResourceTable, ControlConstantsAreConsistent) {
    std::map<int, std::string> name_of;
    std::map<std::string, int> id_of;
    for (const PanelDef& p : resource_table()) {
        std::set<int> on_panel;
        for (const ControlDef& c : p.controls) {
            // Ids start at 2, and an id may appear only once on a panel.
            EXPECT_GE(c.id, 2) << p.name << " " << c.name;
            EXPECT_TRUE(on_panel.insert(c.id).second) << p.name << ": " << c.name << " twice";
            // Across panels, one id keeps one name and one name keeps one id, so a control
            // repeated on several panels must repeat both.
            auto [n, fresh_id] = name_of.emplace(c.id, c.name);
            EXPECT_EQ(n->second, c.name) << "constant " << c.id << " has two names";
            auto [i, fresh_name] = id_of.emplace(c.name, c.id);
            EXPECT_EQ(i->second, c.id) << c.name << " has two values";
            if (c.callback) {
                EXPECT_EQ(std::string_view(c.callback).substr(0, 3), "CC_") << c.name;
            }
        }
        if (p.callback) {
            EXPECT_EQ(std::string_view(p.callback).substr(0, 3), "CC_") << p.name;
        }
    }
    // Constants are numbered without gaps, so a gap is a constant placed on no panel.
    ASSERT_FALSE(name_of.empty());
    // With the smallest id at 2, a size equal to the largest id minus 1 means every id from 2 up
    // is used: ids 2 to 10 make 9 entries.
    EXPECT_EQ(name_of.begin()->first, 2);
    EXPECT_EQ(static_cast<int>(name_of.size()), name_of.rbegin()->first - 1);
}

TEST(ResourceTable, KindsFollowPrefixes) {
    // A prefix may allow several kinds; names that match no prefix are not checked.
    const std::vector<std::pair<std::string, std::set<Kind>>> rules = {
        {"CMDB_", {Kind::Button}},
        {"CBTN_", {Kind::Button}},
        {"RING_", {Kind::Ring}},
        {"RNGS_", {Kind::Ring}},
        {"NUMS_", {Kind::Numeric}},
        {"NUMR_", {Kind::Numeric}},
        {"CHKB_", {Kind::CheckBox}},
        {"RBTN_", {Kind::RadioButton}},
        {"STRG_", {Kind::String}},
        {"TMSG_", {Kind::TextMessage}},
        {"TXTB_", {Kind::TextBox}},
        {"DECO", {Kind::Decoration}},
        {"ILED_", {Kind::Led}},
        {"COMB_", {Kind::Combo}},
        {"PWDC_", {Kind::Password}},
        {"TABL_", {Kind::Table}},
        {"GRPH_", {Kind::Graph}},
        {"OSCILLOGPH", {Kind::Graph}},
        {"CHRT_", {Kind::StripChart}},
        {"CANV_", {Kind::Canvas}},
        {"PICT_", {Kind::Picture}},
        {"BINS_", {Kind::BinarySwitch}},
        {"VSLIDE_", {Kind::Slide}},
        {"HSLIDE_", {Kind::Slide}},
        {"TEXT_", {Kind::TextMessage, Kind::String, Kind::TextBox}},
        {"EDIT_", {Kind::Ring, Kind::Numeric, Kind::String}},
    };
    for (const PanelDef& p : resource_table())
        for (const ControlDef& c : p.controls) {
            std::string_view name = c.name;
            // find_if takes the first matching prefix, so a longer prefix must come before any
            // shorter one it begins with.
            auto rule = std::find_if(rules.begin(), rules.end(),
                                     [&](const auto& r) { return name.starts_with(r.first); });
            if (rule == rules.end()) continue;
            EXPECT_TRUE(rule->second.count(c.kind)) << p.name << ": " << c.name;
        }
}

TEST(ResourceTable, RingItemsAreDistinct) {
    for (const PanelDef& p : resource_table())
        for (const ControlDef& c : p.controls) {
            // Only rings and binary switches carry items; all other kinds are passed over.
            if (c.kind != Kind::Ring && c.kind != Kind::BinarySwitch) continue;
            std::set<double> values;
            std::set<std::string> labels;
            for (const rt::RingItem& item : c.items) {
                EXPECT_FALSE(item.label.empty()) << c.name;
                EXPECT_TRUE(values.insert(item.value).second)
                    << c.name << ": value " << item.value << " twice";
                EXPECT_TRUE(labels.insert(item.label).second) << c.name << ": " << item.label << " twice";
            }
            // A control with no items or with string_ring set is exempt from the starting-value
            // check.
            if (!c.items.empty() && !c.string_ring) {
                EXPECT_TRUE(values.count(c.value)) << c.name << " starts on a value it does not offer";
            }
        }
}

// Child panels sit inside the main window at their fixed offsets, settings panels left of
// the live data panel, and no main-window control is hidden behind them.
TEST(ResourceTable, ChildPanelsFitTheMainWindow) {
    struct Place {
        const char* panel;
        int top, left;
    };
    // TAB8, TAB10 and TAB11 sit 26 pixels lower than the other left panels; the GRAPH panels share
    // one place on the right.
    const Place places[] = {{"TAB1", 119, 8},    {"TAB2", 119, 8},   {"TAB4", 119, 8},  {"TAB5", 119, 8},
                            {"TAB6", 119, 8},    {"TAB7", 119, 8},   {"TAB9", 119, 8},  {"TAB12", 119, 8},
                            {"TAB8", 145, 8},    {"TAB10", 145, 8},  {"TAB11", 145, 8}, {"GRAPH1", 63, 288},
                            {"GRAPH2", 63, 288}, {"GRAPH3", 63, 288}};
    const PanelDef* main = find_panel("MPANEL");
    ASSERT_NE(main, nullptr);
    std::vector<Rect> areas;
    for (const Place& place : places) {
        const PanelDef* p = find_panel(place.panel);
        ASSERT_NE(p, nullptr) << place.panel;
        EXPECT_LE(place.top + p->height, main->height) << place.panel;
        EXPECT_LE(place.left + p->width, main->width) << place.panel;
        // Left panels must end by x = 288, where the right-hand panels begin.
        if (place.left == 8) {
            EXPECT_LE(place.left + p->width, 288) << place.panel;
        }
        areas.push_back({place.top, place.left, p->width, p->height});
    }
    // These buttons are the only MPANEL controls allowed inside the child areas.
    const std::set<int> in_tab_area = {CBTN_HIDDEN1, CBTN_HIDDEN2, CBTN_HIDDEN3};
    for (const ControlDef& c : main->controls) {
        if (in_tab_area.count(c.id)) continue;
        for (const Rect& a : areas) {
            // Only control bodies are compared here, not label strips.
            EXPECT_FALSE(body(c).overlaps(a)) << "MPANEL " << c.name;
        }
    }
}

TEST(ResourceTable, LayoutsFitAndDoNotOverlap) {
    for (const PanelDef& p : resource_table()) {
        const Rect panel{0, 0, p.width, p.height};
        std::vector<std::pair<const ControlDef*, Rect>> occupied; // bodies and label strips
        for (const ControlDef& c : p.controls) {
            // Timers are not laid out, so they are skipped entirely, even for the edge check.
            if (c.kind == Kind::Timer) continue;
            std::vector<Rect> parts = {body(c)};
            if (has_label_strip(c)) parts.push_back(label_rect(c));
            for (const Rect& r : parts) {
                // Each part must lie fully inside the panel: a label above a control at top 10 has
                // its strip at top -4 and fails.
                EXPECT_TRUE(r.top >= 0 && r.left >= 0 && r.top + r.height <= panel.height &&
                            r.left + r.width <= panel.width)
                    << p.name << ": " << c.name << " (or its label) leaves the panel";
                EXPECT_GT(r.width, 0) << p.name << ": " << c.name;
                EXPECT_GT(r.height, 0) << p.name << ": " << c.name;
            }
            // A label above its control is drawn in a strip as wide as the control, at least 200.
            if (has_label_strip(c) && !c.label_left) {
                // A control 120 wide may carry a label above it up to 200 wide.
                EXPECT_LE(text_width(c.label), std::max(c.width, 200)) << p.name << ": label of " << c.name;
            }
            if (c.kind == Kind::Button) {
                EXPECT_GE(c.height, 22) << p.name << ": " << c.name;
            }
            if (layered(c)) continue;
            for (const Rect& r : parts)
                for (const auto& [other, rect] : occupied)
                    if (other != &c && !may_share_place(p, c.id, other->id)) {
                        EXPECT_FALSE(r.overlaps(rect))
                            << p.name << ": " << c.name << " overlaps " << other->name;
                    }
            for (const Rect& r : parts) occupied.push_back({&c, r});
        }
    }
}

} // namespace
