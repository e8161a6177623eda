// Parameter panels: channel, teach tables, general settings and the three hidden panels.

#include "resources/panel_builder.h"

#include <string>

namespace res {

namespace {

// Two-entry ring list: "ON" carries the caller's value and "OFF" is always 0. The channel panel
// passes 1 for norming and -1 for the timer, so the two ON states read back as different values.
ItemList on_off(double on_value) {
    return {{"ON", on_value}, {"OFF", 0}};
}

ItemList average_items() {
    ItemList items;
    // v doubles through 1, 2, 4 … 16384; the next value, 32768, ends the loop. That gives 15
    // entries, each labelled with the decimal text of its own value.
    for (int v = 1; v <= 16384; v *= 2) items.push_back({std::to_string(v), double(v)});
    return items;
}

ItemList evalmode_items() {
    const char* labels[] = {"A",
                            "B",
                            "min{ A }",
                            "min{ B }",
                            "max{ A }",
                            "max{ B }",
                            "( A + B ) / 2",
                            "(4095 * A) / ( A + B )",
                            "( B - A + 4095 ) / 2",
                            "( 4095 - avg. integral A )",
                            "avg. integral A",
                            "( 4095 - avg. integral B )",
                            "avg. integral B",
                            "max{ A } - min{ A }",
                            "max{ B } - min{ B }",
                            "counter { A }",
                            "counter { B }",
                            "derivation of { A }",
                            "derivation of { B }",
                            "norm div. (wire mode 1)",
                            "raw diff. (wire mode 2)"};
    // Values are given by position, starting at 1: "A" is 1, "B" is 2 and the twenty-first label,
    // "raw diff. (wire mode 2)", is 21. Inserting or reordering a label shifts every later mode
    // value.
    ItemList items;
    double mode = 1;
    for (const char* l : labels) items.push_back({l, mode++});
    return items;
}

// Values are the label's time in milliseconds, for example "0.1s" is 100 and "10s" is 10000.
// "STAT" is the only entry with 0.
ItemList holdtime_items() {
    return {{"STAT", 0},  {"1ms", 1},   {"2ms", 2},    {"5ms", 5},    {"10ms", 10},
            {"20ms", 20}, {"50ms", 50}, {"0.1s", 100}, {"0.2s", 200}, {"0.5s", 500},
            {"1s", 1000}, {"2s", 2000}, {"10s", 10000}};
}

// A labelled input of a record field.
Ctl field(int id, const char* name, std::string label) {
    // Every control made through field() takes the S16_MIN..S16_MAX range here. Tab 2, tab 7, tab
    // 8 and tab 10 use it for their plain record inputs.
    return numeric(id, name, std::move(label)).range(S16_MIN, S16_MAX);
}

} // namespace

// Builds the channel tab. Controls are pushed in order into p.controls on rows given by
// row_top(n), each row having a left (COL_L) and a right (COL_R) column or spanning FULL_W. The
// password cover is appended after all of them.
PanelDef tab2_panel() {
    PanelDef p = panel(RES_ID(TAB2), "Channel", TAB_W, TAB_H, "CC_TAB2");
    auto& c = p.controls;
    // The heading is 160 wide and tinted with CHAN_A_COLOR.
    c.push_back(identifier("CHANNEL", 160, CHAN_A_COLOR));
    c.push_back(
        button(RES_ID(CMDB_RESET), "RESET").at(MARGIN, 176, TAB_W - MARGIN - 176, 22).cb("CC_CMDB_RESET"));

    // The input ring is filled at start-up: channel A offers only its own input, channel B
    // its own, input 1 or off.
    c.push_back(field(RES_ID(NUMS_POWER), "Power [digits]:").at(row_top(0), COL_L, COL_W, FIELD_H));
    c.push_back(ring(RES_ID(RING_CHAN), "INPUT").at(row_top(0), COL_R, COL_W, FIELD_H).cb("CC_RING_CHAN"));
    c.push_back(field(RES_ID(NUMS_TRIGGER), "Triggerlevel [digits]:").at(row_top(1), COL_L, COL_W, FIELD_H));
    c.push_back(field(RES_ID(NUMR_HYSTERESIS), "HYSTERESIS").at(row_top(1), COL_R, COL_W, FIELD_H));
    c.push_back(ring(RES_ID(RING_NORM), "NORMING").at(row_top(2), COL_L, COL_W, FIELD_H).items(on_off(1)));
    // Starts at 1, the first entry of the power-of-two list.
    c.push_back(ring(RES_ID(RING_AVERAGE), "AVERAGE")
                    .at(row_top(2), COL_R, COL_W, FIELD_H)
                    .items(average_items())
                    .value(1));

    // Timer: off at first, so its settings start dimmed.
    c.push_back(ring(RES_ID(RING_TIMER), "TIMER")
                    .at(row_top(3), COL_L, COL_W, FIELD_H)
                    .items(on_off(-1))
                    .cb("CC_RING_TIMER"));
    // The timer ring above uses on_off(-1), so ON reads -1. This field and the start-condition
    // ring report to the same CC_RING_TIMER callback as that ring, and they start dimmed together
    // with the no-retrigger checkbox.
    c.push_back(field(RES_ID(NUMS_TIMER), "TIMER [ms]")
                    .at(row_top(3), COL_R, COL_W, FIELD_H)
                    .cb("CC_RING_TIMER")
                    .dimmed());
    c.push_back(condition_ring(RES_ID(RING_STARTTIMER), "START TIMER ON")
                    .at(row_top(4), COL_L, COL_W, FIELD_H)
                    .cb("CC_RING_TIMER")
                    .dimmed());
    // The checkbox has no callback and is CHECK_H tall, set 2 below the row top instead of using
    // the FIELD_H height of its neighbours.
    c.push_back(checkbox(RES_ID(CHKB_TIMER_ONCE), "NO RETRIGGERING")
                    .at(row_top(4) + 2, COL_R, COL_W, CHECK_H)
                    .dimmed());

    c.push_back(
        condition_ring(RES_ID(RING_COUNTEVENTS), "COUNT EVENTS").at(row_top(5), COL_L, COL_W, FIELD_H));
    // No initial value is set, unlike the average and evaluation mode rings.
    c.push_back(ring(RES_ID(RING_HOLDTIME), "MIN. ON HOLD TIME")
                    .at(row_top(5), COL_R, COL_W, FIELD_H)
                    .items(holdtime_items()));
    c.push_back(
        condition_ring(RES_ID(RING_OUTPUT), "SWITCHING OUTPUT").at(row_top(6), COL_L, FULL_W, FIELD_H));
    // Starts at 1, which is mode "A" in the position-numbered list.
    c.push_back(ring(RES_ID(RING_EVALMODE), "EVALUATION MODE")
                    .at(row_top(7), COL_L, FULL_W, FIELD_H)
                    .items(evalmode_items())
                    .value(1));
    c.push_back(condition_ring(RES_ID(RING_EVALCOND), "EVALUATION (FROM --> TO)")
                    .at(row_top(8), COL_L, FULL_W, FIELD_H));
    // "From" and "to" share row 9 as two half-width rings below the full-width evaluation
    // condition on row 8.
    c.push_back(condition_ring(RES_ID(RING_EVALFROM), "EVAL. FROM").at(row_top(9), COL_L, COL_W, FIELD_H));
    c.push_back(condition_ring(RES_ID(RING_EVALTO), "EVAL. TO").at(row_top(9), COL_R, COL_W, FIELD_H));

    // Sized to the full TAB_H panel height and appended after every other control of this tab.
    append(c, password_cover(TAB_H));
    return p;
}

// Builds the teach tables tab as two channel sections, each 122 high and spaced 130 apart, so
// channel A starts at 34 and channel B at 164.
PanelDef tab4_panel() {
    PanelDef p = panel(RES_ID(TAB4), "Teach tables", TAB_W, TAB_H, "CC_TAB4");
    auto& c = p.controls;
    c.push_back(identifier("TEACH TABLES"));
    constexpr int section_h = 122;
    for (int ch = 0; ch < 2; ++ch) {
        const int s = 34 + ch * (section_h + 8);
        append(c, channel_section(ch, s, section_h));
        // table is 24 below the section top (58 for A, 188 for B). row lies under the 48-high
        // table plus an 8 gap and a label height.
        const int table = s + 24, row = table + 48 + 8 + LABEL_H;
        const std::vector<std::string> columns = {"REFERENCE", "HIGH TOL.", "LOW TOL."};
        if (ch == 0) {
            c.push_back(
                Ctl(RES_ID(TABL_TEACHA), Kind::Table).at(table, 12, TAB_W - 24, 48).table(1, 3, columns));
            c.push_back(
                button(RES_ID(CMDB_TEACHA), "TEACH A").at(row - 2, 12, 120, BUTTON_H).cb("CC_CMDB_TEACH"));
            c.push_back(ring(RES_ID(RING_EXTTEACH_A), "EXTERNAL TEACH A")
                            .at(row, COL_R, 120, FIELD_H)
                            .items({{"OFF", 0}, {"IN0", 1}, {"IN1", 2}, {"BTN", 4}}));
        } else {
            c.push_back(
                Ctl(RES_ID(TABL_TEACHB), Kind::Table).at(table, 12, TAB_W - 24, 48).table(1, 3, columns));
            c.push_back(
                button(RES_ID(CMDB_TEACHB), "TEACH B").at(row - 2, 12, 120, BUTTON_H).cb("CC_CMDB_TEACH"));
            c.push_back(ring(RES_ID(RING_EXTTEACH_B), "EXTERNAL TEACH B")
                            .at(row, COL_R, 120, FIELD_H)
                            .items({{"OFF", 0}, {"IN0", 1}, {"IN1", 2}, {"BTN", 4}}));
        }
    }
    append(c, password_cover(TAB_H));
    return p;
}

// Builds the general settings tab: scan rate, normalisation, dirt output and analog output on rows
// 0-6. The transfer-curve graph and its four end-point inputs occupy the same area, hidden at
// start.
PanelDef tab7_panel() {
    PanelDef p = panel(RES_ID(TAB7), "General settings", TAB_W, TAB_H, "CC_TAB7");
    auto& c = p.controls;
    c.push_back(identifier("GENERAL SETTINGS", FULL_W, Color{102, 0, 0}));

    // Scan rate, normalisation and dirt output. The transfer curve display takes their
    // place while it is open.
    c.push_back(ring(RES_ID(RING_SCANSETTING), "SCANRATE SETTING")
                    .at(row_top(0), COL_L, COL_W, FIELD_H)
                    .items({{"MAX", 0}, {"SET", -1}})
                    .cb("CC_RING_SCANSETTING"));
    // Worked limit: 60 × 546 = 32760 fits in the signed 16-bit maximum of 32767, while 547 would
    // give 32820. The field starts at 20 and dimmed.
    c.push_back(numeric(RES_ID(NUMS_SCANRATE), "SCANRATE [µs]")
                    .at(row_top(0), COL_R, COL_W, FIELD_H)
                    .range(0, 546) // 60 x the interval must fit the record's 16-bit field
                    .value(20)
                    .dimmed()
                    .cb("CC_NUMS_SCANRATE"));
    // The two readouts show 3 and 2 decimals and take no callback.
    c.push_back(readout(RES_ID(NUMR_FREQUENCY), "FREQUENCY [kHz]")
                    .at(row_top(1), COL_L, COL_W, FIELD_H)
                    .precision(3));
    c.push_back(readout(RES_ID(NUMR_ROUTTIME), "A/D ROUTINE [µs]")
                    .at(row_top(1), COL_R, COL_W, FIELD_H)
                    .precision(2));
    c.push_back(field(RES_ID(NUMS_NORMTIMECONST), "NORM. TIMECONST. [s]")
                    .at(row_top(2), COL_L, COL_W, FIELD_H)
                    .cb("CC_NUMS_NORMTIMECONSTANT"));
    // Set 1 above the row top at a fixed height of 22, like the reset button of the channel tab.
    c.push_back(button(RES_ID(CMDB_NORM_NOW), "NORM NOW")
                    .at(row_top(2) - 1, COL_R, COL_W, 22)
                    .cb("CC_CMDB_NORM_NOW"));
    c.push_back(condition_ring(RES_ID(RING_NORMCOND1), "NORMING CONDITION")
                    .at(row_top(3), COL_L, FULL_W, FIELD_H)
                    .cb("CC_RING_NORMCOND1"));
    c.push_back(ring(RES_ID(RING_DIRTOUTPUT), "DIRT ACCU. OUTPUT")
                    .at(row_top(4), COL_L, COL_W, FIELD_H)
                    .items({{"OFF", 0}, {"ON", 1}})
                    .cb("CC_RING_DIRTOUTPUT"));

    // Transfer curve display (hidden until shown): graph and the two end points.
    constexpr int gt = 34, gh = 136, ft = gt + gh + 4, fh = 46, pt = ft + 4 + LABEL_H;
    // Layout: the graph spans 34..170 (gt 34, gh 136) and the frames start at ft = 174 with height
    // 46. The end-point inputs sit at pt = 178 + LABEL_H, inside the frames.
    c.push_back(
        Ctl(RES_ID(GRPH_TRANSFER), Kind::Graph).at(gt, COL_L, FULL_W, gh).cb("CC_GRPH_TRANSFER").hidden());
    // The frames run from 6 to 134 and from 138 to 266; the inputs at lefts 12/74 and 144/206,
    // each 56 wide, fall inside them.
    c.push_back(frame(RES_ID(DECO_TRANSFER_MIN)).at(ft, 6, 128, fh).hidden());
    c.push_back(frame(RES_ID(DECO_TRANSFER_MAX)).at(ft, 138, 128, fh).hidden());
    // One end-point input: volts selects the 0..10, two-decimal form instead of whole digits
    // 0..4095.
    struct Point {
        int id;
        const char* name;
        const char* label;
        int left;
        bool volts;
    };
    const Point points[] = {{RES_ID(NUMR_MINAT), "IN 1", 12, false},
                            {RES_ID(NUMR_MINVAL), "OUT 1 [V]", 74, true},
                            {RES_ID(NUMR_MAXAT), "IN 2", 144, false},
                            {RES_ID(NUMR_MAXVAL), "OUT 2 [V]", 206, true}};
    // Each end point is hidden at start and reports to the shared CC_MANU_SCALE callback.
    for (const Point& q : points)
        c.push_back(numeric(q.id, q.name, q.label)
                        .at(pt, q.left, 56, FIELD_H)
                        .range(0, q.volts ? 10 : 4095)
                        .precision(q.volts ? 2 : 0)
                        .cb("CC_MANU_SCALE")
                        .hidden());

    // Analog output source and scaling (the scaling list is refilled with the source).
    c.push_back(ring(RES_ID(RING_ANALOGOUTMODE), "ANALOG OUTPUT SOURCE")
                    .at(row_top(5), COL_L, FULL_W, FIELD_H)
                    .items({{"OFF", 0},
                            {"RESULT A", 1},
                            {"RESULT B", 2},
                            {"RESULT (A+B)/2", 3},
                            {"CNTR A", 4},
                            {"CNTR B", 5},
                            {"RAW A", 6},
                            {"RAW B", 7},
                            {"VAL A", 8},
                            {"VAL B", 9},
                            {"DERIV A", 10},
                            {"DERIV B", 11}})
                    .cb("CC_RING_ANALOGOUTMODE"));
    // Starts with the single entry "NO SCALE" = 0 and names the same CC_RING_ANALOGOUTMODE
    // callback as the source ring.
    c.push_back(ring(RES_ID(RING_ANALOG_SCALING), "ANALOG OUTPUT SCALING")
                    .at(row_top(6), COL_L, FULL_W, FIELD_H)
                    .items({{"NO SCALE", 0}})
                    .cb("CC_RING_ANALOGOUTMODE"));
    // Buttons go 8 below the bottom of the scaling ring on row 6.
    constexpr int bt = row_top(6) + FIELD_H + 8;
    // Show and close both name CC_CMDB_CLOSE, so the callback tells them apart by control id.
    c.push_back(button(RES_ID(CMDB_SHOW_TRANSCURVE), "SHOW CURVE")
                    .at(bt, COL_L, COL_W, BUTTON_H)
                    .cb("CC_CMDB_CLOSE"));
    c.push_back(button(RES_ID(CMDB_CLOSE_TRANSCURVE), "CLOSE CURVE")
                    .at(bt, COL_R, COL_W, BUTTON_H)
                    .cb("CC_CMDB_CLOSE"));

    append(c, password_cover(TAB_H));
    return p;
}

// Uses HIDDEN_TAB_H instead of TAB_H; the cover below is sized to match.
PanelDef tab8_panel() {
    PanelDef p = panel(RES_ID(TAB8), "Hidden settings", TAB_W, HIDDEN_TAB_H, "CC_TAB8");
    auto& c = p.controls;
    c.push_back(identifier("HIDDEN SETTINGS"));
    c.push_back(field(RES_ID(NUMR_DIRT_LEVEL_A), "DIRT LEVEL A").at(row_top(0), COL_L, COL_W, FIELD_H));
    c.push_back(field(RES_ID(NUMR_DIRT_TIME_A), "DIRT TIMEOUT A").at(row_top(0), COL_R, COL_W, FIELD_H));
    c.push_back(field(RES_ID(NUMR_DIRT_LEVEL_B), "DIRT LEVEL B").at(row_top(1), COL_L, COL_W, FIELD_H));
    c.push_back(field(RES_ID(NUMR_DIRT_TIME_B), "DIRT TIMEOUT B").at(row_top(1), COL_R, COL_W, FIELD_H));
    c.push_back(ring(RES_ID(RING_SWITCH_ANAOUT), "ANALOG OUTPUT SWITCH")
                    .at(row_top(2), COL_L, FULL_W, FIELD_H)
                    .items({{"DISABLE", 0}, {"IN0", 2}, {"IN1", 8}, {"IN0 and IN1", 10}})
                    .cb("CC_RING_SWITCH_ANAOUT"));
    // Values 0..9 follow list order; the ring has no callback and no initial value.
    c.push_back(ring(RES_ID(RING_USAGE_OF_POTI), "USAGE OF POTENTIOMETER")
                    .at(row_top(3), COL_L, FULL_W, FIELD_H)
                    .items({{"NONE", 0},
                            {"SET GAIN (SMALL SC.) OF CHAN A & B", 1},
                            {"SET GAIN (SMALL SC.) OF CHAN B", 2},
                            {"SET GAIN (SMALL SC.) OF CHAN A", 3},
                            {"SET GAIN (WIDE SC.) OF CHAN A & B", 4},
                            {"SET GAIN (WIDE SC.) OF CHAN B", 5},
                            {"SET GAIN (WIDE SC.) OF CHAN A", 6},
                            {"SET TRIG.-LVL OF CHAN A & B", 7},
                            {"SET TRIG.-LVL OF CHAN B", 8},
                            {"SET TRIG.-LVL OF CHAN A", 9}}));
    append(c, password_cover(HIDDEN_TAB_H));
    return p;
}

PanelDef tab10_panel() {
    PanelDef p = panel(RES_ID(TAB10), "Hidden settings", TAB_W, HIDDEN_TAB_H, "CC_TAB10");
    auto& c = p.controls;
    c.push_back(identifier("HIDDEN SETTINGS"));
    // One list serves both channels' filter rings. "LEAVE SET." is -1 and "OFF" is 0.
    const ItemList filters = {{"LEAVE SET.", -1},
                              {"OFF", 0},
                              {"f_s / 600 lowpass", 1},
                              {"f_s / 10 lowpass", 2},
                              {"f_s / 100 lowpass", 3}};
    constexpr int section_h = 102;
    for (int ch = 0; ch < 2; ++ch) {
        const bool a = ch == 0;
        // Sections are 102 high and spaced 110 apart (s = 34, then 144). r1 lies one label height
        // under s + 24, and r2 sits a field, a gap of 4 and a label below r1.
        const int s = 34 + ch * (section_h + 8), r1 = s + 24 + LABEL_H, r2 = r1 + FIELD_H + 4 + LABEL_H;
        append(c, channel_section(ch, s, section_h));
        // Both branches carry the same label, so the channel picks only the control id.
        c.push_back((a ? ring(RES_ID(RING_IIR_FILTER_A), "IIR FILTER")
                       : ring(RES_ID(RING_IIR_FILTER_B), "IIR FILTER"))
                        .at(r1, 12, TAB_W - 24, FIELD_H)
                        .items(filters));
        c.push_back((a ? field(RES_ID(NUMR_RESET_PREVDAT_A), "PREV. SAMPLES")
                       : field(RES_ID(NUMR_RESET_PREVDAT_B), "PREV. SAMPLES"))
                        .at(r2, 12, 80, FIELD_H));
        c.push_back((a ? checkbox(RES_ID(CHKB_USE_FILT_A), "USE FILTERED")
                       : checkbox(RES_ID(CHKB_USE_FILT_B), "USE FILTERED"))
                        .at(r2 - LABEL_H, COL_R, 120, CHECK_H));
        c.push_back((a ? checkbox(RES_ID(CHKB_USE_DERIV_A), "USE DERIVATION")
                       : checkbox(RES_ID(CHKB_USE_DERIV_B), "USE DERIVATION"))
                        .at(r2 + 4, COL_R, 120, CHECK_H));
    }
    append(c, password_cover(HIDDEN_TAB_H));
    return p;
}

PanelDef tab11_panel() {
    PanelDef p = panel(RES_ID(TAB11), "Hidden settings", TAB_W, HIDDEN_TAB_H, "CC_TAB11");
    auto& c = p.controls;
    c.push_back(identifier("HIDDEN SETTINGS"));
    // Shared by both rings: NEG is -1, NONE is 0, POS is 1. Neither ring takes a callback.
    const ItemList effect = {{"NEG", -1}, {"NONE", 0}, {"POS", 1}};
    c.push_back(ring(RES_ID(RNGS_CNTR_AonB), "EFFECT OF CNTR A ON CNTR B")
                    .at(row_top(0), COL_L, COL_W, FIELD_H)
                    .items(effect));
    c.push_back(ring(RES_ID(RNGS_CNTR_BonA), "EFFECT OF CNTR B ON CNTR A")
                    .at(row_top(1), COL_L, COL_W, FIELD_H)
                    .items(effect));
    append(c, password_cover(HIDDEN_TAB_H));
    return p;
}

} // namespace res
