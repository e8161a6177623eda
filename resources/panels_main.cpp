// Top-level windows: the main window, the oscillograph window and the column pop-up.

#include "resources/panel_builder.h"

namespace res {

namespace {

// Blue header strip; the program writes a three-line text over it at (6, 12) in 12 pt,
// which reaches down to about y 63.
std::vector<ControlDef> header_strip(int width) {
    // The picture and the decoration occupy the same 63 px strip in the same blue.
    return {
        Ctl(RES_ID(PICT_HEADER), Kind::Picture).at(0, MARGIN, width, 63).color(HEADER_BLUE),
        Ctl(RES_ID(DECO_HEADER), Kind::Decoration).at(0, MARGIN, width, 63).color(HEADER_BLUE),
    };
}

// The X zoom item values halve at each step, from 1024 for FULL down to 128 for FAST.
ItemList xscale_items() {
    return {{"FULL", 1024}, {"MED1", 512}, {"MED2", 256}, {"FAST", 128}};
}
// The Y zoom item values run from 4096 for FULL down to 32 for MAX ZOOM.
ItemList yscale_items() {
    return {{"FULL", 4096}, {"1024", 1024}, {"256", 256}, {"MAX ZOOM", 32}};
}

} // namespace

// Appends the ten trace check boxes and the two zoom rings as one column, moving y down after each
// control. It returns the bottom edge, which a caller may use or ignore.
int trace_selectors(std::vector<ControlDef>& c, int top, int left, int width) {
    struct Box {
        int id;
        const char* name;
        const char* caption;
    };
    const Box a[] = {{RES_ID(CHKB_RAWA), "RAW A"},
                     {RES_ID(CHKB_VALA), "VAL A"},
                     {RES_ID(CHKB_EXTA), "MIN/MAX A"},
                     {RES_ID(CHKB_CNTRA), "CNTR A"},
                     {RES_ID(CHKB_RESULTA), "RESULT A"}};
    const Box b[] = {{RES_ID(CHKB_RAWB), "RAW B"},
                     {RES_ID(CHKB_VALB), "VAL B"},
                     {RES_ID(CHKB_EXTB), "MIN/MAX B"},
                     {RES_ID(CHKB_CNTRB), "CNTR B"},
                     {RES_ID(CHKB_RESULTB), "RESULT B"}};
    int y = top;
    // VAL of each channel is the only box that starts checked, picked by comparing control IDs.
    for (const Box& box : a) {
        // The value traces are the ones shown from the start.
        c.push_back(checkbox(box.id, box.name, box.caption)
                        .at(y, left, width, CHECK_H)
                        .cb("CC_TRACE_SELECT")
                        .text_color(CHAN_A_COLOR)
                        .value(box.id == CHKB_VALA ? 1 : 0));
        // Each box advances y by 18 px, so five boxes take 90.
        y += CHECK_H + 2;
    }
    // An extra 6 px separates channel A's boxes from channel B's.
    y += 6;
    for (const Box& box : b) {
        c.push_back(checkbox(box.id, box.name, box.caption)
                        .at(y, left, width, CHECK_H)
                        .cb("CC_TRACE_SELECT")
                        .text_color(CHAN_B_TEXT)
                        .value(box.id == CHKB_VALB ? 1 : 0));
        y += CHECK_H + 2;
    }
    // From a top t, the ten boxes and gap reach t + 186. Adding 6 + 14 puts Y-ZOOM at t + 206,
    // X-ZOOM at t + 244, and the return value at t + 264.
    y += 6 + LABEL_H;
    // The initial values 4096 and 1024 match the FULL items of the two rings by item value.
    c.push_back(ring(RES_ID(RING_POPUP_YSCALE), "Y-ZOOM")
                    .at(y, left, width, FIELD_H)
                    .cb("CC_TRACE_SELECT")
                    .items(yscale_items())
                    .value(4096));
    y += FIELD_H + 4 + LABEL_H;
    c.push_back(ring(RES_ID(RING_POPUP_XSCALE), "X-ZOOM")
                    .at(y, left, width, FIELD_H)
                    .cb("CC_TRACE_SELECT")
                    .items(xscale_items())
                    .value(1024));
    return y + FIELD_H;
}

// Builds the 790 by 548 main window. Every run and transfer button except HELP starts dimmed.
PanelDef mpanel_panel() {
    PanelDef p = panel(RES_ID(MPANEL), "Main", 790, 548, "CC_MPANEL");
    auto& c = p.controls;
    append(c, header_strip(372));

    // Run and transfer buttons right of the header strip, above the live data panel.
    constexpr int x0 = 388, bw = 76, step = 80, row1 = 4, row2 = 34, bh = 26;
    // In row 1, RUN, VIDEO and STOP sit at 388, 468 and 548, 80 px apart. HELP is right-aligned at
    // 782 - 76 = 706.
    c.push_back(button(RES_ID(CBTN_GO), "RUN").at(row1, x0, bw, bh).cb("CC_CBTN_RUN").dimmed());
    c.push_back(button(RES_ID(CBTN_VIDEO), "VIDEO").at(row1, x0 + step, bw, bh).cb("CC_CBTN_VIDEO").dimmed());
    c.push_back(
        button(RES_ID(CBTN_STOP), "STOP").at(row1, x0 + 2 * step, bw, bh).cb("CC_CBTN_STOP").dimmed());
    c.push_back(button(RES_ID(CBTN_HELP), "HELP").at(row1, 782 - bw, bw, bh).cb("CC_CBTN_HELP"));
    // SEND and GET share CC_EXCHANGE, so that callback has to tell them apart by control ID.
    c.push_back(button(RES_ID(CBTN_SEND), "SEND").at(row2, x0, bw, bh).cb("CC_EXCHANGE").dimmed());
    c.push_back(button(RES_ID(CBTN_GET), "GET").at(row2, x0 + step, bw, bh).cb("CC_EXCHANGE").dimmed());
    // ry = 34 + (26 - 16) / 2 = 39, which centres the 16 px radio buttons on the 26 px button row.
    constexpr int ry = row2 + (bh - CHECK_H) / 2;
    // The three memory radio buttons share CC_MEMORY, and none of them is given an initial value
    // here.
    c.push_back(
        Ctl(RES_ID(RBTN_MEMRAM), Kind::RadioButton).label("RAM").at(ry, 556, 54, CHECK_H).cb("CC_MEMORY"));
    c.push_back(Ctl(RES_ID(RBTN_MEMEEPROM), Kind::RadioButton)
                    .label("EEPROM")
                    .at(ry, 614, 72, CHECK_H)
                    .cb("CC_MEMORY"));
    c.push_back(
        Ctl(RES_ID(RBTN_MEMFILE), Kind::RadioButton).label("FILE").at(ry, 690, 56, CHECK_H).cb("CC_MEMORY"));

    // Panel selector: two rows of four between the header and the settings panels.
    struct Sel {
        int id;
        const char* name;
        const char* caption;
    };
    // Two rows of four selectors, all calling CC_PANELSELECT.
    const Sel selectors[2][4] = {
        {{RES_ID(CBTN_CONNECT), "CONNECT"},
         {RES_ID(CBTN_CHANA), "CHAN A"},
         {RES_ID(CBTN_CHANB), "CHAN B"},
         {RES_ID(CBTN_TEACHTABLE), "TEACH"}},
        {{RES_ID(CBTN_RECORDER), "RECORDER"},
         {RES_ID(CBTN_LINEAR), "LINEAR"},
         {RES_ID(CBTN_OSCILLOGRAPH), "OSCILLO"},
         {RES_ID(CBTN_CONCERNALL), "GENERAL"}},
    };
    // The selectors step 69 px, so the fourth column spans 215 to 280. The rows at 66 and 92 fit
    // between the header strip, which ends at 63, and the panels at 119.
    constexpr int sel_w = 65, sel_step = 69, sel_h = 22, sel_top[2] = {66, 92};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            const Sel& s = selectors[r][k];
            // CONNECT alone gets a darker grey, picked by comparing control IDs.
            c.push_back(button(s.id, s.name, s.caption)
                            .at(sel_top[r], MARGIN + k * sel_step, sel_w, sel_h)
                            .cb("CC_PANELSELECT")
                            .color(s.id == CBTN_CONNECT ? Color{192, 192, 192} : BUTTON_GREY));
        }
    // The hidden-settings selectors take the row above the hidden panels (placed at 145);
    // they appear only after the service entry, when no panel at 119 is shown.
    const Sel hidden[3] = {{RES_ID(CBTN_HIDDEN1), "HIDDEN 1"},
                           {RES_ID(CBTN_HIDDEN2), "HIDDEN 2"},
                           {RES_ID(CBTN_HIDDEN3), "HIDDEN 3"}};
    // The three hidden selectors are 87 px wide at 91 px steps, in the row at top 119.
    for (int k = 0; k < 3; ++k)
        c.push_back(button(hidden[k].id, hidden[k].name, hidden[k].caption)
                        .at(119, MARGIN + k * 91, 87, sel_h)
                        .cb("CC_PANELSELECT")
                        .hidden());
    // While locked a block covers the parameter transfer (SEND, GET and the memory choice)
    // and carries the button that leads to the password panel. The selectors stay usable:
    // a protected panel shows its own cover.
    constexpr int bx = x0 - 4, bw2 = 750 - bx, btop = row2 - 2;
    // With bx = 384, the block spans 384 to 750 and 32 to 62. That covers SEND (from 388), the
    // FILE radio (ending at 746) and the 34 to 60 button row.
    c.push_back(Ctl(RES_ID(DECO_PASSWORD_BLOCK), Kind::Decoration)
                    .at(btop, bx, bw2, bh + 4)
                    .color(BUTTON_GREY)
                    .hidden());
    // The unlock button is centred on the block at 384 + (366 - 150) / 2 = 492. It shares
    // CC_PANELSELECT with the selectors.
    c.push_back(button(RES_ID(CBTN_PASSWORD_UNLOCK), "PASSWORD UNLOCK")
                    .at(row2, bx + (bw2 - 150) / 2, 150, bh)
                    .cb("CC_PANELSELECT")
                    .hidden());
    return p;
}

// Builds the oscillograph window at the same size as the main window.
PanelDef osci1_panel() {
    PanelDef p = panel(RES_ID(OSCI1), "Oscillograph", 790, 548, "CC_OSCI1");
    auto& c = p.controls;
    // The header strip here is 392 px wide, against 372 on the main window.
    append(c, header_strip(392));
    c.push_back(Ctl(RES_ID(CANV_LEGEND), Kind::Canvas).at(18, 408, 300, 32).color(WHITE));
    // RESTORE shares its control ID and its CC_CMDB_ACVIDEO callback with the OSCILLOGRAPH button
    // on GRAPH1.
    c.push_back(button(RES_ID(CMDB_ACVIDEO), "RESTORE").at(20, 716, 66, BUTTON_H).cb("CC_CMDB_ACVIDEO"));

    // Analog graph with its zoom sliders, digital graph below it.
    constexpr int gx = 48, gw = 580, gtop = 76, gh = 304;
    // The front slider starts at 0 and the back slider at 100, so the initial window spans the
    // full 0 to 100 range.
    c.push_back(Ctl(RES_ID(VSLIDE_FRONT), Kind::Slide)
                    .at(gtop, MARGIN, 16, gh)
                    .range(0, 100)
                    .value(0)
                    .cb("CC_VSLIDE"));
    // The back sliders follow their front slider (the window width is the zoom span).
    c.push_back(Ctl(RES_ID(VSLIDE_BACK), Kind::Slide)
                    .at(gtop, MARGIN + 20, 16, gh)
                    .range(0, 100)
                    .value(100)
                    .indicator()
                    .cb("CC_VSLIDE"));
    c.push_back(Ctl(RES_ID(OSCILLOGPH), Kind::Graph).at(gtop, gx, gw, gh).cb("CC_CURSOR"));
    // The digital graph is 100 px tall, sits 6 px under the analog graph, and has no callback.
    c.push_back(Ctl(RES_ID(OSCILLOGPH_2), Kind::Graph).at(gtop + gh + 6, gx, gw, 100));
    // hs = 76 + 304 + 6 + 100 + 8 = 494. The back slider at 514 ends at 530, inside the 548 px
    // window.
    constexpr int hs = gtop + gh + 6 + 100 + 8;
    c.push_back(Ctl(RES_ID(HSLIDE_FRONT), Kind::Slide)
                    .at(hs, gx, gw, CHECK_H)
                    .range(0, 100)
                    .value(0)
                    .cb("CC_HSLIDE"));
    c.push_back(Ctl(RES_ID(HSLIDE_BACK), Kind::Slide)
                    .at(hs + CHECK_H + 4, gx, gw, CHECK_H)
                    .range(0, 100)
                    .value(100)
                    .indicator()
                    .cb("CC_HSLIDE"));

    // Right column: traces, zoom, time unit and the measuring cursors.
    constexpr int rx = 640, rw = 142, half = 69;
    // The trace selectors from 76 return 76 + 264 = 340, so the unit switch sits at 350.
    int y = trace_selectors(c, gtop, rx, rw) + 10;
    c.push_back(Ctl(RES_ID(BINS_SCALEX), Kind::BinarySwitch)
                    .label("X-AXIS UNIT")
                    .at(y, rx, rw, BUTTON_H)
                    .items({{"X IN SAMPLES", 0}, {"X IN MILLISECONDS", 1}})
                    .color(BUTTON_GREY)
                    .cb("CC_BINS_SCALEX"));
    // y = 350 + 24 + 10 = 384 before the cursors.
    y += BUTTON_H + 10;
    // Each entry holds three RES_ID pairs plus three labels: a cursor's check box, then its X and
    // Y readouts.
    struct Cursor {
        int box;
        const char* box_name;
        const char* caption;
        int x;
        const char* x_name;
        const char* x_label;
        int y;
        const char* y_name;
        const char* y_label;
    };
    const Cursor cursors[] = {
        {RES_ID(CHKB_CURSOR1), "CURSOR 1", RES_ID(NUMR_CURS1X), "X1", RES_ID(NUMR_CURS1Y), "Y1"},
        {RES_ID(CHKB_CURSOR2), "CURSOR 2", RES_ID(NUMR_CURS2X), "X2", RES_ID(NUMR_CURS2Y), "Y2"},
    };
    // Each cursor takes 16 + 4 + 14 + 20 + 8 = 62 px. Cursor 1's box is at 384 with readouts at
    // 418, and cursor 2's box is at 446 with readouts at 480.
    for (const Cursor& k : cursors) {
        c.push_back(checkbox(k.box, k.box_name, k.caption).at(y, rx, rw, CHECK_H).cb("CC_CURSOR_EN"));
        y += CHECK_H + 4 + LABEL_H;
        // X readouts show 2 decimals and Y readouts keep the default precision; all of them start
        // dimmed.
        c.push_back(readout(k.x, k.x_name, k.x_label).at(y, rx, half, FIELD_H).precision(2).dimmed());
        c.push_back(readout(k.y, k.y_name, k.y_label).at(y, rx + rw - half, half, FIELD_H).dimmed());
        y += FIELD_H + 8;
    }
    // dX and dY sit at 508 + 10 = 518 and end at 538, inside the 548 px window.
    y += LABEL_H - 4;
    c.push_back(readout(RES_ID(NUMR_CURSdX), "dX").at(y, rx, half, FIELD_H).precision(2).dimmed());
    c.push_back(readout(RES_ID(NUMR_CURSdY), "dY").at(y, rx + rw - half, half, FIELD_H).dimmed());
    return p;
}

// Builds the pop-up with a ring that gets no items or callback here. SELECT at 8 and DISCARD at
// 154 are both 138 px wide, with an 8 px gap between them.
PanelDef popup1_panel() {
    PanelDef p = panel(RES_ID(POPUP1), "Show recorded data", 300, 88, "CC_POPUP1");
    auto& c = p.controls;
    c.push_back(ring(RES_ID(RING_GRAPH_SELECTION), "DATA COLUMN").at(24, MARGIN, 284, FIELD_H));
    c.push_back(button(RES_ID(CMDB_SELECT), "SELECT").at(56, MARGIN, 138, BUTTON_H).cb("CC_CMDB_SELECT"));
    c.push_back(button(RES_ID(CMDB_DISCARD), "DISCARD").at(56, 154, 138, BUTTON_H).cb("CC_CMDB_DISCARD"));
    return p;
}

} // namespace res
