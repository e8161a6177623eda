// Data recorder, oscillograph settings and linearisation.

#include "resources/panel_builder.h"

namespace res {

// Builds the data recorder tab, top to bottom: mode ring, two count fields, autosend condition,
// two button rows, two file/ID fields and two progress rows. Each row's top is derived from the
// one above through constexpr offsets.
PanelDef tab5_panel() {
    PanelDef p = panel(RES_ID(TAB5), "Data recorder", TAB_W, TAB_H, "CC_TAB5");
    auto& c = p.controls;
    c.push_back(identifier("DATA RECORDER"));
    c.push_back(
        ring(RES_ID(EDIT_SELECTRECMODE), "RECORDING MODE")
            .at(row_top(0), COL_L, FULL_W, FIELD_H)
            .items(
                {{"AUTO LIMITED", 0}, {"AUTO UNLIMITED", 1}, {"MANUAL RECORDING", 2}, {"AUTO TRIGGERED", 3}})
            .cb("CC_EDIT_SELECTRECMODE"));
    // Long labels: placed left of their fields.
    constexpr int nx = 200, nw = TAB_W - MARGIN - nx, n1 = row_top(0) + FIELD_H + 8, n2 = n1 + FIELD_H + 6;
    // nx is 200 and nw is TAB_W - MARGIN - 200, so the field ends at the right margin. The
    // interval runs 0..3600 seconds and starts at 1.
    c.push_back(numeric(RES_ID(EDIT_INTERVAL), "RECORD-TIME INTERVAL [sec]")
                    .at(n1, nx, nw, FIELD_H)
                    .label_left()
                    .range(0, 3600)
                    .value(1));
    // 1..32767, starting at 1000, matching the maximum named in the label.
    c.push_back(numeric(RES_ID(EDIT_NBRRECORDS), "RECORD VALUES (MAX 32 767)")
                    .at(n2, nx, nw, FIELD_H)
                    .label_left()
                    .range(1, 32767)
                    .value(1000));
    constexpr int ac = n2 + FIELD_H + 8 + LABEL_H;
    // Used only in "AUTO TRIGGERED"; the button set of the first mode dims it.
    c.push_back(condition_ring(RES_ID(RING_AUTOSENDCOND), "AUTOSEND CONDITION")
                    .at(ac, COL_L, FULL_W, FIELD_H)
                    .dimmed());

    // Start and stop, or in "MANUAL RECORDING" the capture button in their place.
    constexpr int b1 = ac + FIELD_H + 10, b2 = b1 + BUTTON_H + 4;
    c.push_back(
        button(RES_ID(CMDB_STARTREC), "START RECORD").at(b1, COL_L, COL_W, BUTTON_H).cb("CC_CBTN_RUN"));
    c.push_back(
        button(RES_ID(CMDB_STOPREC), "STOP RECORD").at(b1, COL_R, COL_W, BUTTON_H).cb("CC_CBTN_STOP"));
    // Same top and left as start/stop, and FULL_W covers both of them. It starts hidden, so
    // start/stop show first.
    c.push_back(button(RES_ID(CMDB_MANUALREC), "CAPTURE DATA FRAME")
                    .at(b1, COL_L, FULL_W, BUTTON_H)
                    .cb("CC_CMDB_MANUALREC")
                    .hidden());
    c.push_back(button(RES_ID(CMDB_SELECTFILE), "SELECT RECORD FILE")
                    .at(b2, COL_L, COL_W, BUTTON_H)
                    .cb("CC_CMDB_SELECTFILE"));
    c.push_back(
        button(RES_ID(CMDB_SHOWGRAPH), "SHOW GRAPH").at(b2, COL_R, COL_W, BUTTON_H).cb("CC_CMDB_SHOWGRAPH"));

    constexpr int f1 = b2 + BUTTON_H + 8 + LABEL_H, f2 = f1 + FIELD_H + 4 + LABEL_H;
    // Both string fields are marked indicator() and take no callback.
    c.push_back(string_field(RES_ID(TEXT_RECFILE), "RECORD FILE").at(f1, COL_L, FULL_W, FIELD_H).indicator());
    c.push_back(string_field(RES_ID(EDIT_IDENTIFIER), "PANEL ID").at(f2, COL_L, FULL_W, FIELD_H).indicator());

    // Progress: percentage and text for the time and for the data sets.
    constexpr int t1 = f2 + FIELD_H + 10 + LABEL_H, t2 = t1 + FIELD_H + 4 + LABEL_H, tx = 70;
    // The percentage readouts run 0..100 with one decimal. Their message fields start at tx = 70
    // and reach the right margin.
    c.push_back(
        readout(RES_ID(NUMS_TIMEREM), "TIME [%]").at(t1, COL_L, 56, FIELD_H).range(0, 100).precision(1));
    c.push_back(message(RES_ID(TEXT_TIMEREM), "").at(t1, tx, TAB_W - MARGIN - tx, FIELD_H));
    c.push_back(
        readout(RES_ID(NUMS_RECVALUES), "DATA [%]").at(t2, COL_L, 56, FIELD_H).range(0, 100).precision(1));
    c.push_back(message(RES_ID(TEXT_RECVALUES), "").at(t2, tx, TAB_W - MARGIN - tx, FIELD_H));
    // This tab gets no password_cover, unlike the other tab panels built in these files.
    return p;
}

// Builds the oscillograph tab with one 140-high section per channel, spaced 148 apart (s = 34,
// then 182). Each section holds trigger mode, master button, sample and pretrigger counts and a
// trigger condition.
PanelDef tab6_panel() {
    PanelDef p = panel(RES_ID(TAB6), "Oscillograph", TAB_W, TAB_H, "CC_TAB6");
    auto& c = p.controls;
    c.push_back(identifier("OSCILLOGRAPH"));
    // The trigger mode ring's label names the mode; the program rewrites it. Every channel
    // starts at Auto, so that a record loaded into the panels keeps its skip counts.
    const ItemList modes = {{"Off", -1}, {"Auto", 0}, {"Once", 1}};
    constexpr int section_h = 140;
    for (int ch = 0; ch < 2; ++ch) {
        const bool a = ch == 0;
        // r1 is 38 below the section top; r2 and r3 follow, each a field, 4 and a label lower.
        const int s = 34 + ch * (section_h + 8), r1 = s + 38, r2 = r1 + FIELD_H + 4 + LABEL_H,
                  r3 = r2 + FIELD_H + 4 + LABEL_H, w = 120;
        append(c, channel_section(ch, s, section_h));
        // value(0) selects "Auto", which the ring's starting label also names.
        c.push_back(
            (a ? ring(RES_ID(RING_ONCEA), "Trigger = Auto") : ring(RES_ID(RING_ONCEB), "Trigger = Auto"))
                .at(r1, 12, w, FIELD_H)
                .items(modes)
                .value(0)
                .cb("CC_RING_ONCE"));
        c.push_back(
            (a ? button(RES_ID(CBTN_MASTER_A), "A = MASTER") : button(RES_ID(CBTN_MASTER_B), "B = MASTER"))
                .at(r1 - 2, COL_R, w, BUTTON_H)
                .cb("CC_CBTN_MASTER"));
        // Starts at 1 and is limited to the signed 16-bit range; pretrigger below has the same
        // range but no initial value.
        c.push_back((a ? numeric(RES_ID(NUMS_TAKESAMPLES_A), "TAKE SAMPLES")
                       : numeric(RES_ID(NUMS_TAKESAMPLES_B), "TAKE SAMPLES"))
                        .at(r2, 12, w, FIELD_H)
                        .range(S16_MIN, S16_MAX)
                        .value(1)
                        .cb("CC_NUMS_TAKESAMPLES"));
        c.push_back((a ? numeric(RES_ID(NUMS_PRETRIGGER_A), "PRETRIGGER")
                       : numeric(RES_ID(NUMS_PRETRIGGER_B), "PRETRIGGER"))
                        .at(r2, COL_R, w, FIELD_H)
                        .range(S16_MIN, S16_MAX)
                        .cb("CC_PRETRIGGER"));
        c.push_back((a ? condition_ring(RES_ID(RING_TRIGGERCOND_A), "TRIGGER CONDITION")
                       : condition_ring(RES_ID(RING_TRIGGERCOND_B), "TRIGGER CONDITION"))
                        .at(r3, 12, TAB_W - 24, FIELD_H));
    }
    append(c, password_cover(TAB_H));
    return p;
}

// Builds the linearisation tab: per channel a 160-high section spaced 166 apart (s = 34, then 200)
// with enable box, file name, info text and load/clear buttons, then three shared buttons below.
PanelDef tab9_panel() {
    PanelDef p = panel(RES_ID(TAB9), "Linearisation", TAB_W, TAB_H, "CC_TAB9");
    auto& c = p.controls;
    c.push_back(identifier("LINEARISATION"));
    constexpr int section_h = 160;
    for (int ch = 0; ch < 2; ++ch) {
        const bool a = ch == 0;
        const int s = 34 + ch * (section_h + 6), inner = TAB_W - 24, half = 120;
        append(c, channel_section(ch, s, section_h));
        c.push_back((a ? checkbox(RES_ID(CHKB_USE_LINEAR_A), "USE LINEARISATION")
                       : checkbox(RES_ID(CHKB_USE_LINEAR_B), "USE LINEARISATION"))
                        .at(s + 4, 128, 132, CHECK_H));
        // Shows "<no file selected>" until the program writes a file name.
        c.push_back(
            (a ? string_field(RES_ID(STRG_LINEAR_FILE_A), "") : string_field(RES_ID(STRG_LINEAR_FILE_B), ""))
                .at(s + 26, 12, inner, FIELD_H)
                .indicator()
                .text("<no file selected>"));
        // 76 high from s + 50, so it ends at s + 126, just above the buttons at s + 130.
        c.push_back((a ? Ctl(RES_ID(TEXT_LINEAR_INFO_A), Kind::TextBox)
                       : Ctl(RES_ID(TEXT_LINEAR_INFO_B), Kind::TextBox))
                        .at(s + 50, 12, inner, 76)
                        .indicator()
                        .color(WHITE));
        c.push_back((a ? button(RES_ID(CMDB_LOAD_LINFILE_A), "LOAD FILE")
                       : button(RES_ID(CMDB_LOAD_LINFILE_B), "LOAD FILE"))
                        .at(s + 130, 12, half, BUTTON_H)
                        .cb("CC_CMDB_LOAD_LINFILE"));
        // Left edge TAB_W - 12 - half puts its right edge 12 from the panel edge, mirroring the
        // load button's left 12.
        c.push_back((a ? button(RES_ID(CMDB_CLEAR_LINFILE_A), "CLEAR FILE")
                       : button(RES_ID(CMDB_CLEAR_LINFILE_B), "CLEAR FILE"))
                        .at(s + 130, TAB_W - 12 - half, half, BUTTON_H)
                        .cb("CC_CMDB_CLEAR_LINFILE"));
    }
    // Sending is allowed only after a check in which both channels came out good.
    constexpr int bt = 34 + 2 * 160 + 6 + 8, bw = 82;
    // bt = 34 + 320 + 6 + 8 = 368, which is 8 below the end of channel B's section at 200 + 160 =
    // 360. Buttons 82 wide at lefts MARGIN, 95 and 182.
    c.push_back(
        button(RES_ID(CMDB_CHECK_LIN), "CHECK DATA").at(bt, MARGIN, bw, BUTTON_H).cb("CC_CMDB_CHECK_LIN"));
    c.push_back(button(RES_ID(CMDB_SEND_LIN), "SEND TABLES")
                    .at(bt, 95, bw, BUTTON_H)
                    .cb("CC_CMDB_SEND_LIN")
                    .dimmed());
    c.push_back(
        button(RES_ID(CMDB_REFRESH_LIN), "READ INFO").at(bt, 182, bw, BUTTON_H).cb("CC_CMDB_REFRESH_LIN"));
    append(c, password_cover(TAB_H));
    return p;
}

} // namespace res
