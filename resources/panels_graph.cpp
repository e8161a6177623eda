// The live data panel and the two help pages that take its place in the main window.

#include "resources/panel_builder.h"

namespace res {

namespace {

// Pairs a control's ID and name, both filled by RES_ID, with the label drawn above its readout.
struct Readout {
    int id;
    const char* name;
    const char* label;
};

// One channel's row of live numerics. VAL, FILT and DERIV share a slot: the program shows
// the one the channel's filter and derivation switches select.
void live_numerics(std::vector<ControlDef>& c, int top, bool channel_a) {
    // Channel B takes the darker green text colour so that its digits stay readable on the panel.
    const Color colour = channel_a ? CHAN_A_COLOR : CHAN_B_TEXT;
    // Both tables are built on every call, but only the one for the requested channel is read.
    const Readout a[] = {
        {RES_ID(NUMR_RAWA), "RAW A"},   {RES_ID(NUMR_MAXrA), "MAX RAW A"},
        {RES_ID(NUMR_VALA), "VAL A"},   {RES_ID(NUMR_MINA), "MIN A"},
        {RES_ID(NUMR_MAXA), "MAX A"},   {RES_ID(NUMR_SMOOTHA), "SMOOTH A"},
        {RES_ID(NUMR_CNTRA), "CNTR A"}, {RES_ID(NUMR_RESULTA), "RESULT A"},
    };
    const Readout b[] = {
        {RES_ID(NUMR_RAWB), "RAW B"},   {RES_ID(NUMR_MAXrB), "MAX RAW B"},
        {RES_ID(NUMR_VALB), "VAL B"},   {RES_ID(NUMR_MINB), "MIN B"},
        {RES_ID(NUMR_MAXB), "MAX B"},   {RES_ID(NUMR_SMOOTHB), "SMOOTH B"},
        {RES_ID(NUMR_CNTRB), "CNTR B"}, {RES_ID(NUMR_RESULTB), "RESULT B"},
    };
    // These are this channel's two alternates of VAL. The loop stacks them on slot 2 right after
    // VAL itself.
    const Readout filt =
        channel_a ? Readout{RES_ID(NUMR_FILTA), "FILT A"} : Readout{RES_ID(NUMR_FILTB), "FILT B"};
    const Readout deriv =
        channel_a ? Readout{RES_ID(NUMR_DERIVA), "DERIV A"} : Readout{RES_ID(NUMR_DERIVB), "DERIV B"};
    // These are the widths of the eight slots in table order. With 4 px gaps, the row ends at 8 +
    // 450 + 7·4 = 486, leaving MARGIN before the 494 px panel edge.
    const int widths[] = {50, 66, 50, 50, 50, 60, 50, 74};
    const Readout* row = channel_a ? a : b;
    int x = MARGIN;
    for (int k = 0; k < 8; ++k) {
        const Readout& r = row[k];
        // Only RESULT, the eighth slot, shows 3 decimals; every other readout shows whole numbers.
        const bool result = k == 7;
        c.push_back(readout(r.id, r.name, r.label)
                        .at(top, x, widths[k], FIELD_H)
                        .cb("CC_NUMERICS_HELP")
                        .text_color(colour)
                        .precision(result ? 3 : 0));
        // Slot 2 is VAL. FILT and DERIV go on exactly its rectangle, hidden, so switching between
        // the three changes which one is visible without moving anything.
        if (k == 2)
            for (const Readout& alt : {filt, deriv})
                c.push_back(readout(alt.id, alt.name, alt.label)
                                .at(top, x, widths[k], FIELD_H)
                                .cb("CC_NUMERICS_HELP")
                                .text_color(colour)
                                .hidden());
        // x advances only after the alternates have been placed, so they share VAL's left edge.
        x += widths[k] + 4;
    }
}

// Buttons shared by both help pages, in the same place on each.
void help_buttons(std::vector<ControlDef>& c) {
    // y = 476 - 8 - 24 = 444 puts the buttons on the bottom margin of a page that is GRAPH_H tall.
    constexpr int y = GRAPH_H - MARGIN - BUTTON_H;
    // PREV and NEXT both call CC_CMDB_HELP_SWICH, so that callback can tell them apart only by
    // control ID.
    c.push_back(
        button(RES_ID(CMDB_HELP_PREV), "<< PREV").at(y, MARGIN, 100, BUTTON_H).cb("CC_CMDB_HELP_SWICH"));
    c.push_back(button(RES_ID(CMDB_HELP_NEXT), "NEXT >>").at(y, 116, 100, BUTTON_H).cb("CC_CMDB_HELP_SWICH"));
    // CLOSE is right-aligned: left = 494 - 8 - 100 = 386.
    c.push_back(button(RES_ID(CMDB_HELP_CLOSE), "CLOSE HELP")
                    .at(y, GRAPH_W - MARGIN - 100, 100, BUTTON_H)
                    .cb("CC_CMDB_HELP_CLOSE"));
}

} // namespace

// Builds the live data panel top to bottom; y carries the running top edge through the numeric
// rows, the lamp row and the status line.
PanelDef graph1_panel() {
    PanelDef p = panel(RES_ID(GRAPH1), "Live data", GRAPH_W, GRAPH_H, "CC_GRAPH1");
    auto& c = p.controls;

    // Strip chart, and in the same place the two video graphs (one view at a time).
    constexpr int cw = 372, ch = 286, gh = (ch - 4) / 2;
    c.push_back(Ctl(RES_ID(STRIPCHART), Kind::StripChart).at(MARGIN, MARGIN, cw, ch).cb("CC_STRIPCHART"));
    // gh = (286 - 4) / 2 = 141. Graph A runs from 8 to 149 and graph B from 8 + 286 - 141 = 153 to
    // 294, so together they cover the strip chart's area with a 4 px gap between them.
    c.push_back(
        Ctl(RES_ID(OSCILLOGPH_A), Kind::Graph).at(MARGIN, MARGIN, cw, gh).cb("CC_OSCILLOGPH").hidden());
    c.push_back(Ctl(RES_ID(OSCILLOGPH_B), Kind::Graph)
                    .at(MARGIN + ch - gh, MARGIN, cw, gh)
                    .cb("CC_OSCILLOGPH")
                    .hidden());
    // The right column starts 8 px after the chart: rx = 8 + 372 + 8 = 388, and its width is rw =
    // 494 - 8 - 388 = 98.
    constexpr int rx = MARGIN + cw + 8, rw = GRAPH_W - MARGIN - rx;
    // The returned bottom edge (8 + 264 = 272) is not used here, because the numerics start below
    // the chart, which ends at 294.
    trace_selectors(c, MARGIN, rx, rw);

    // The first numeric row sits at 8 + 286 + 8 + 14 = 316, with its labels in the strip above it.
    int y = MARGIN + ch + 8 + LABEL_H;
    live_numerics(c, y, true);
    // Channel B's row comes one field, gap and label strip lower: 316 + 38 = 354. After it, y =
    // 354 + 30 = 384.
    y += FIELD_H + 4 + LABEL_H;
    live_numerics(c, y, false);
    y += FIELD_H + 10;

    // Digital inputs and outputs, analog output.
    struct Lamp {
        int id;
        const char* name;
        const char* caption;
    };
    const Lamp lamps[] = {{RES_ID(ILED_IN0), "IN0"},
                          {RES_ID(ILED_IN1), "IN1"},
                          {RES_ID(ILED_OUT0), "OUT0"},
                          {RES_ID(ILED_OUT1), "OUT1"},
                          {RES_ID(ILED_OUT2), "OUT2"}};
    // Lamps with their captions, wide enough for "OUT0"; the analog output's label goes
    // left of its field, after the last lamp.
    int lx = MARGIN;
    for (const Lamp& lamp : lamps) {
        // The caption's first letter picks the width: 42 for inputs, 50 for outputs. With that, lx
        // runs 8, 54, 100, 154, 208, and the last lamp ends at 258.
        const int w = lamp.caption[0] == 'I' ? 42 : 50;
        c.push_back(Ctl(lamp.id, lamp.name, Kind::Led)
                        .label(lamp.caption)
                        .at(y + 2, lx, w, CHECK_H)
                        .indicator()
                        .cb("CC_CONTROLER_IF"));
        lx += w + 4;
    }
    // The field spans 344 to 384, ending 4 px before the right column. Its left-hand label gets
    // the space after the last lamp.
    c.push_back(numeric(RES_ID(NUMS_ANALOGOUT), "ANALOG OUT")
                    .at(y, rx - 4 - 40, 40, FIELD_H)
                    .label_left()
                    .indicator()
                    .cb("CC_CONTROLER_IF"));
    // Raising the button by 2 px centres the 24 px button on the 20 px row. It shares its ID and
    // callback with OSCI1's RESTORE button.
    c.push_back(
        button(RES_ID(CMDB_ACVIDEO), "OSCILLOGRAPH").at(y - 2, rx, rw, BUTTON_H).cb("CC_CMDB_ACVIDEO"));
    // The status line's top is 384 + 24 + 6 + 14 = 428. Its 40 px box ends at 468, inside the 476
    // px panel.
    y += BUTTON_H + 6 + LABEL_H;

    // Status line with its two progress readouts.
    c.push_back(message(RES_ID(TEXT_STATUSLINE), "").at(y, MARGIN, cw, 40).color(WHITE));
    // The two readouts share the right column: DONE sits at its left edge, and LEFT sits flush
    // right at 388 + 98 - 47 = 439.
    c.push_back(readout(RES_ID(NUMR_STATUSLINE), "DONE %").at(y, rx, 47, FIELD_H).precision(1));
    c.push_back(readout(RES_ID(NUMR_STATUSLEFT), "LEFT %").at(y, rx + rw - 47, 47, FIELD_H).precision(1));
    return p;
}

// The help text page has no panel callback; only its buttons have callbacks.
PanelDef graph2_panel() {
    PanelDef p = panel(RES_ID(GRAPH2), "Help", GRAPH_W, GRAPH_H, nullptr);
    auto& c = p.controls;
    constexpr int w = GRAPH_W - 2 * MARGIN;
    c.push_back(Ctl(RES_ID(TXTB_HELP_OVERVIEW), Kind::TextBox)
                    .label("OVERVIEW")
                    .at(MARGIN + LABEL_H, MARGIN, w, 170)
                    .indicator()
                    .color(WHITE));
    // The overview box spans 22 to 192. The details box starts at 214, so its label strip (200 to
    // 214) clears the overview box, and it ends at 434, above the buttons at 444.
    c.push_back(Ctl(RES_ID(TXTB_HELP_DETAIL), Kind::TextBox)
                    .label("DETAILS")
                    .at(214, MARGIN, w, 220)
                    .indicator()
                    .color(WHITE));
    help_buttons(c);
    return p;
}

PanelDef graph3_panel() {
    PanelDef p = panel(RES_ID(GRAPH3), "Help animation", GRAPH_W, GRAPH_H, nullptr);
    auto& c = p.controls;
    // chart1 = 8 + 14 = 22, which leaves the first chart's label strip above it.
    constexpr int w = GRAPH_W - 2 * MARGIN, chart1 = MARGIN + LABEL_H, chart1_h = 170;
    // Chart titles are long sentences: both charts span the page.
    c.push_back(Ctl(RES_ID(CHRT_HELP_ANA1), Kind::StripChart)
                    .label("No visualisation available.")
                    .at(chart1, MARGIN, w, chart1_h));
    // Readouts of the chart-1 traces, two rows of four under it; the program names and
    // shows as many as a page uses.
    const Readout dat[] = {{RES_ID(NUMR_DAT1), "."}, {RES_ID(NUMR_DAT2), "."}, {RES_ID(NUMR_DAT3), "."},
                           {RES_ID(NUMR_DAT4), "."}, {RES_ID(NUMR_DAT5), "."}, {RES_ID(NUMR_DAT6), "."},
                           {RES_ID(NUMR_DAT7), "."}, {RES_ID(NUMR_DAT8), "."}};
    // dt = 22 + 170 + 8 + 14 = 214. dw = (478 - 12) / 4 = 116 with integer division, giving four
    // readouts and three 4 px gaps across the page.
    constexpr int dt = chart1 + chart1_h + 8 + LABEL_H, dw = (w - 3 * 4) / 4;
    // k / 4 picks the row and k % 4 the column. For example, k = 5 lands in row 1, column 1, at
    // top 214 + 38 = 252 and left 8 + 120 = 128.
    for (int k = 0; k < 8; ++k)
        c.push_back(readout(dat[k].id, dat[k].name, dat[k].label)
                        .at(dt + (k / 4) * (FIELD_H + 4 + LABEL_H), MARGIN + (k % 4) * (dw + 4), dw, FIELD_H)
                        .hidden());
    // chart2 = 214 + 40 + 4 + 8 + 28 = 294, whose label strip clears the second readout row ending
    // at 272. Its height of 476 - 8 - 24 - 10 - 294 = 140 stops it 10 px above the buttons.
    constexpr int chart2 = dt + 2 * FIELD_H + 4 + 8 + 2 * LABEL_H;
    c.push_back(Ctl(RES_ID(CHRT_HELP_DIGI1), Kind::StripChart)
                    .label("No visualisation available.")
                    .at(chart2, MARGIN, w, GRAPH_H - MARGIN - BUTTON_H - 10 - chart2));
    help_buttons(c);
    // PAUSE sits in the gap between NEXT, which ends at 216, and CLOSE, which starts at 386.
    c.push_back(button(RES_ID(CBTN_RUNSTOP), "PAUSE")
                    .at(GRAPH_H - MARGIN - BUTTON_H, 224, 100, BUTTON_H)
                    .cb("CC_CBTN_RUNSTOP"));
    // The timer has no rectangle. timer() stores the 0.05 s interval in the value field and
    // creates it disabled.
    c.push_back(Ctl(RES_ID(ANI_TIMER), Kind::Timer).timer(0.05, false).cb("CC_ANI_TIMER"));
    return p;
}

} // namespace res
