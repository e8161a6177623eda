// Connection, password, and the resource's unused third tab.

#include "resources/panel_builder.h"

namespace res {

// Builds the connection panel top to bottom. The RS232 and TCP/IP controls come in pairs placed on
// the same rectangles, so the interface ring's callback has to keep only one control of each pair
// visible.
PanelDef tab1_panel() {
    PanelDef p = panel(RES_ID(TAB1), "Connection", TAB_W, TAB_H, "CC_TAB1");
    auto& c = p.controls;
    c.push_back(identifier("CONNECTION"));

    // RS232 and TCP/IP share the two rows: the interface ring shows one set and hides the
    // other.
    c.push_back(ring(RES_ID(RING_COMMODE), "INTERFACE")
                    .at(row_top(0), COL_L, COL_W, FIELD_H)
                    .items({{"RS232", 0}, {"TCP/IP", 1}})
                    .cb("CC_RING_COMMODE"));
    // The COM port combo is the RS232 partner of the server address combo below it. Both sit at
    // row_top(0) = 50 in the right column.
    c.push_back(Ctl(RES_ID(COMB_SELPORT), Kind::Combo)
                    .label("COM PORT")
                    .at(row_top(0), COL_R, COL_W, FIELD_H)
                    .cb("CC_COMB_SELPORT"));
    c.push_back(Ctl(RES_ID(COMB_IPADDRESS), Kind::Combo)
                    .label("SERVER ADDRESS")
                    .at(row_top(0), COL_R, COL_W, FIELD_H)
                    .cb("CC_COMB_IPADDRESS")
                    .hidden());
    // Item values are indices 0 to 6, not baud rates. value(1) picks the item whose value is 1, so
    // 19200 is the initial choice.
    c.push_back(ring(RES_ID(RING_SELBAUD), "BAUDRATE")
                    .at(row_top(1), COL_L, COL_W, FIELD_H)
                    .items({{"9600", 0},
                            {"19200", 1},
                            {"38400", 2},
                            {"57600", 3},
                            {"115200", 4},
                            {"230400", 5},
                            {"460800", 6}})
                    .value(1));
    // The port number takes the baud ring's rectangle at row_top(1) = 50 + 38 = 88. It starts
    // hidden, like the server address, so the RS232 set is the one shown first.
    c.push_back(string_field(RES_ID(TEXT_PORTNUM), "PORT NUMBER (Default 10001)")
                    .at(row_top(1), COL_L, COL_W, FIELD_H)
                    .text("10001")
                    .hidden());
    c.push_back(button(RES_ID(CMDB_CHANGEBAUD), "CHANGE BAUDRATE")
                    .at(row_top(1), COL_R, COL_W, 22)
                    .cb("CC_CMDB_CHANGEBAUD")
                    .dimmed());

    // Pairing and link commands; those that need a paired unit start dimmed.
    constexpr int b1 = 118, b2 = b1 + BUTTON_H + 4;
    // b1 = 118 leaves 10 px under row 1, which ends at 88 + 20 = 108. The second button row is at
    // b2 = 118 + 24 + 4 = 146.
    c.push_back(
        button(RES_ID(CMDB_TRYCONNECT), "CONNECT").at(b1, COL_L, COL_W, BUTTON_H).cb("CC_CMDB_TRYCONNECT"));
    c.push_back(button(RES_ID(CMDB_COMACCEPT), "ACCEPT")
                    .at(b1, COL_R, COL_W, BUTTON_H)
                    .cb("CC_CMDB_COMACCEPT")
                    .dimmed());
    c.push_back(button(RES_ID(CMDB_EXPORT_HWFILE), "EXPORT HW INFO")
                    .at(b2, COL_L, COL_W, BUTTON_H)
                    .cb("CC_CMDB_EXPORT_HWFILE")
                    .dimmed());
    c.push_back(button(RES_ID(CMDB_DISCONNECT), "DISCONNECT")
                    .at(b2, COL_R, COL_W, BUTTON_H)
                    .cb("CC_CMDB_DISCONNECT"));

    // Panel ID, and in its place the service password field (shown by a keyword).
    constexpr int ft = b2 + BUTTON_H + 6, fh = 48, field = ft + 6 + LABEL_H;
    // The frame top is ft = 146 + 24 + 6 = 176 and its height is 48. The field inside goes at 176
    // + 6 + 14 = 196, which leaves its label strip room inside the frame.
    c.push_back(frame(RES_ID(DECO3)).at(ft, 4, TAB_W - 8, fh));
    // A second frame sits on the same rectangle, hidden; it belongs with the password field the
    // same way DECO3 belongs with the panel ID.
    c.push_back(frame(RES_ID(DECO4)).at(ft, 4, TAB_W - 8, fh).hidden());
    c.push_back(string_field(RES_ID(TEXT_PANELID), "PANEL ID")
                    .at(field, 12, TAB_W - 24, FIELD_H)
                    .cb("CC_TEXT_PANELID"));
    // The password field shares the panel ID field's rectangle and starts hidden, so the panel ID
    // is what shows first.
    c.push_back(Ctl(RES_ID(PWDC_PASSWORD), Kind::Password)
                    .label("SERVICE PASSWORD")
                    .at(field, 12, TAB_W - 24, FIELD_H)
                    .cb("CC_PWDC_PASSWORD")
                    .hidden());

    // The log's label strip starts 8 px under the frame: 176 + 48 + 8 + 14 = 246. The text box
    // then fills down to TAB_H - MARGIN, a height of 420 - 8 - 246 = 166.
    constexpr int log = ft + fh + 8 + LABEL_H;
    c.push_back(Ctl(RES_ID(TEXT_CONNECTSTAT), Kind::TextBox)
                    .label("CONNECTION LOG")
                    .at(log, COL_L, FULL_W, TAB_H - MARGIN - log)
                    .indicator()
                    .color(WHITE)
                    .cb("CC_TEXT_CONNECTSTAT"));
    return p;
}

// Defines TAB3 with no callback on a panel only 40 px tall, which is enough for its one message at
// MARGIN.
PanelDef tab3_panel() {
    // Left over in the resource and never loaded: channel B uses a second TAB2.
    PanelDef p = panel(RES_ID(TAB3), "Unused", TAB_W, 40, nullptr);
    p.controls.push_back(message(RES_ID(TEXTMSG), "NOT USED").at(MARGIN, MARGIN, FULL_W, FIELD_H));
    return p;
}

// Builds the password panel. Only the entry field and UNLOCK start enabled; LOCK, the new and
// confirm fields and CHANGE PASSWORD start dimmed.
PanelDef tab12_panel() {
    PanelDef p = panel(RES_ID(TAB12), "Password", TAB_W, TAB_H, "CC_TAB12");
    auto& c = p.controls;
    c.push_back(identifier("PASSWORD"));
    // Start-up turns the three fields into masked fields; the states below are the locked
    // ones the program starts in.
    c.push_back(string_field(RES_ID(STRG_PASSWORD_ENTER), "PASSWORD").at(row_top(0), COL_L, FULL_W, FIELD_H));
    // b1 = 50 + 20 + 8 = 78, which puts the buttons 8 px under the entry field.
    constexpr int b1 = row_top(0) + FIELD_H + 8;
    c.push_back(button(RES_ID(CBTN_UNLOCK), "UNLOCK").at(b1, COL_L, COL_W, BUTTON_H).cb("CC_CBTN_UNLOCK"));
    c.push_back(button(RES_ID(CBTN_LOCK), "LOCK").at(b1, COL_R, COL_W, BUTTON_H).cb("CC_CBTN_LOCK").dimmed());
    // The new-password field goes at 78 + 24 + 14 + 14 = 130: a 14 px gap after the buttons, plus
    // its label strip.
    constexpr int n = b1 + BUTTON_H + 14 + LABEL_H;
    c.push_back(
        string_field(RES_ID(STRG_PASSWORD_NEW), "NEW PASSWORD").at(n, COL_L, FULL_W, FIELD_H).dimmed());
    // The confirm field goes at 130 + 20 + 4 + 14 = 168. The change button follows at 168 + 20 + 8
    // = 196.
    constexpr int k = n + FIELD_H + 4 + LABEL_H;
    c.push_back(string_field(RES_ID(STRG_PASSWORD_CONFIRM), "CONFIRM NEW PASSWORD")
                    .at(k, COL_L, FULL_W, FIELD_H)
                    .dimmed());
    c.push_back(button(RES_ID(CBTN_CHANGE_PASSWORD), "CHANGE PASSWORD")
                    .at(k + FIELD_H + 8, COL_L, FULL_W, BUTTON_H)
                    .cb("CC_CBTN_CHANGE_PASSWORD")
                    .dimmed());
    return p;
}

} // namespace res
