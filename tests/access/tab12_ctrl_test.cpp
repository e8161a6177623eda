// The password lock against a scripted unit over TCP: every reply value of unlock and
// change with the lock state, cover and texts that follow, the order-128 requests sent,
// the link failures, the firmware guard, TAB12's button states and the service entry.
#include "access/tab12_ctrl.h"

#include "access/lock_state.h"
#include "link/identification.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "link/tab1_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/link/link_peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace linktest;

namespace {

// Records each message popup as "title|text" so that tests compare whole lists of them; confirm
// always answers no and file selection always returns an empty name.
struct RecordedPopups : rt::Popups {
    std::vector<std::string> messages; // "title|text"
    void message(std::string_view title, std::string_view text) override {
        messages.push_back(std::string(title) + "|" + std::string(text));
    }
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::string file_select(const rt::FileRequest&) override { return {}; }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
};

// One instance for the whole suite, installed in SetUpTestSuite; tests clear its messages before
// the presses they check.
RecordedPopups popups;

// Builds the exact frame the lock is expected to send, an ORD_PASSWORD order with
// PASSWORD_PAYLOAD_WORDS words made from the two texts, so that recorded requests compare byte for
// byte.
Bytes password_request(uint16_t value, std::string_view first, std::string_view second) {
    std::vector<uint16_t> words(PASSWORD_PAYLOAD_WORDS);
    password_payload(first, second, words.data());
    return make_frame(ORD_PASSWORD, value, words);
}

// The lock reports on graph1's status line as "action ... result", with the result left empty when
// the reply value is not one the action knows.
std::string status_line() {
    return rt::get_text(graph1, TEXT_STATUSLINE);
}

// The cover as password_protection leaves it: on every protected panel and the main panel.
bool covered() {
    // Tracks "all shown" and "none shown" together so that a half-applied cover fails the check
    // instead of reading as either state; the result is true only when every cover control is
    // visible.
    bool all = true, none = true;
    for (int p : {tab2, tab3, tab4, tab6, tab7, tab8, tab9, tab10, tab11})
        for (int c : {DECO_PASSWORD_BLOCK, TMSG_PROTECTED_BY_PW}) {
            all = all && rt::is_visible(p, c);
            none = none && !rt::is_visible(p, c);
        }
    for (int c : {DECO_PASSWORD_BLOCK, CBTN_PASSWORD_UNLOCK}) {
        all = all && rt::is_visible(mpanel, c);
        none = none && !rt::is_visible(mpanel, c);
    }
    EXPECT_TRUE(all || none) << "cover partly shown";
    // Tabs 1, 5 and 12 must not carry the cover controls at all, so they stay usable while locked.
    for (int p : {tab1, tab5, tab12}) EXPECT_FALSE(rt::control_exists(p, DECO_PASSWORD_BLOCK));
    return all;
}

// Tests often put texts into the new and confirm fields that an unlock must ignore, which shows
// which fields each button reads.
void fill_fields(const char* enter, const char* fresh, const char* confirm) {
    rt::set_text(tab12, STRG_PASSWORD_ENTER, enter);
    rt::set_text(tab12, STRG_PASSWORD_NEW, fresh);
    rt::set_text(tab12, STRG_PASSWORD_CONFIRM, confirm);
}
// True only when all three fields are empty; checked after presses that must clear them whatever
// the reply.
bool fields_empty() {
    return rt::get_text(tab12, STRG_PASSWORD_ENTER).empty() &&
           rt::get_text(tab12, STRG_PASSWORD_NEW).empty() &&
           rt::get_text(tab12, STRG_PASSWORD_CONFIRM).empty();
}

class Lock : public ::testing::Test {
  protected:
    // Callbacks are registered before any panel is loaded so that dispatched events reach them;
    // the password fields get a '*' mask and a 20-character limit, which the last test checks.
    static void SetUpTestSuite() {
        rt::set_popups(&popups);
        rt::set_resource_table(&resource_table());
        register_tab1_callbacks("R-OPT-MOD7 Rudaz E4.05");
        register_tab12_callbacks();
        mpanel = rt::load_panel(0, MPANEL);
        osci1 = rt::load_panel(0, OSCI1);
        int* const handles[] = {&tab1, &tab2, &tab3, &tab4,  &tab5,  &tab6,
                                &tab7, &tab8, &tab9, &tab10, &tab11, &tab12};
        const int resources[] = {TAB1, TAB2, TAB2, TAB4, TAB5, TAB6, TAB7, TAB8, TAB9, TAB10, TAB11, TAB12};
        // All twelve tab panels are children of the main panel, matching the handles to the
        // resources pair by pair.
        for (int i = 0; i < 12; ++i) *handles[i] = rt::load_panel(mpanel, resources[i]);
        graph1 = rt::load_panel(mpanel, GRAPH1);
        for (int c : {STRG_PASSWORD_ENTER, STRG_PASSWORD_NEW, STRG_PASSWORD_CONFIRM})
            rt::make_password_field(tab12, c, '*', 20);
        rt::make_password_field(tab1, PWDC_PASSWORD, '*', 20);
    }
    // Each test starts without a link, with firmware 4.05 (new enough for the password orders), a
    // fresh scripted peer on loopback and the lock applied.
    void SetUp() override {
        popups.messages.clear();
        init_rs232(connect, 0, 0, -1);
        exch_active = 0;
        uc_version = 4.05;
        rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
        peer = std::make_unique<TcpPeer>();
        // init_tcp answers 1 when the connection to the peer is made; without it every later
        // request would fail.
        ASSERT_EQ(init_tcp(connect, peer->port(), "127.0.0.1", 1), 1);
        set_state(LOCK_LOCKED);
    }
    // The link is closed before the peer goes away, then pending system events are let run.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        peer.reset();
        rt::process_system_events();
    }
    // Sets the stored status and the cover from the same state; PasswordPanelButtonsByLockState
    // sets them apart on purpose.
    static void set_state(int32_t state) {
        password_lock_status = state;
        password_protection(state);
    }
    // A commit event on a tab12 control, as a click on the button would send.
    void press(int control) { rt::dispatch_event(tab12, control, rt::EVT_COMMIT); }

    std::unique_ptr<TcpPeer> peer;
};

// Unlock always sends PW_VERIFY with the entered text and an empty second text, whatever the new
// and confirm fields hold; only OK and no-protection change the state, while PW_REPLY_STORED and
// an unknown 999 leave it and the status result empty.
TEST_F(Lock, UnlockByReplyValue) {
    struct Case {
        uint16_t reply;
        int32_t before, after;
        const char* status;
    };
    const Case cases[] = {
        {PW_REPLY_OK, LOCK_LOCKED, LOCK_UNLOCKED, "Verify password ... Password OK"},
        {PW_REPLY_NO_PROTECTION, LOCK_LOCKED, LOCK_NO_PROTECTION,
         "Verify password ... No protection enabled"},
        {PW_REPLY_WRONG, LOCK_LOCKED, LOCK_LOCKED, "Verify password ... Password wrong"},
        {PW_REPLY_STORED, LOCK_LOCKED, LOCK_LOCKED, "Verify password ... "}, // not an answer to verify
        {999, LOCK_LOCKED, LOCK_LOCKED, "Verify password ... "},
        {999, LOCK_UNLOCKED, LOCK_UNLOCKED, "Verify password ... "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        set_state(c.before);
        // Cleared per case so that the size check counts only this press's request.
        peer->requests.clear();
        peer->script.push_back(reply(make_frame(ORD_PASSWORD, c.reply)));
        fill_fields("secret", "x", "y");
        press(CBTN_UNLOCK);
        ASSERT_EQ(peer->requests.size(), 1u);
        EXPECT_EQ(peer->requests[0], password_request(PW_VERIFY, "secret", ""));
        EXPECT_EQ(password_lock_status, c.after);
        EXPECT_EQ(covered(), c.after == LOCK_LOCKED);
        EXPECT_EQ(status_line(), c.status);
        EXPECT_TRUE(fields_empty());
    }
    // None of the reply values leads to a popup.
    EXPECT_TRUE(popups.messages.empty());
}

// The master password makes unlock send the clear value 0xA0FF instead of PW_VERIFY, and the
// status names a clear, not a verify.
TEST_F(Lock, UnlockWithTheMasterPasswordClearsIt) {
    peer->script.push_back(reply(make_frame(ORD_PASSWORD, PW_REPLY_OK)));
    fill_fields("openall", "", "");
    press(CBTN_UNLOCK);
    ASSERT_EQ(peer->requests.size(), 1u);
    EXPECT_EQ(peer->requests[0], password_request(0xA0FF, "openall", ""));
    EXPECT_EQ(password_lock_status, LOCK_UNLOCKED);
    EXPECT_FALSE(covered());
    EXPECT_EQ(status_line(), "Clear password ... Password OK");
}

// Each case starts from no protection; an empty new text and the master password as new text both
// send PW_CLEAR, any other sends PW_CHANGE; a wrong password locks, and PW_REPLY_OK, unknown to a
// change, leaves the state as it was.
TEST_F(Lock, ChangeByReplyValue) {
    struct Case {
        const char* fresh;
        uint16_t value; // sent
        uint16_t reply;
        int32_t after;
        const char* status;
    };
    const Case cases[] = {
        {"next1", PW_CHANGE, PW_REPLY_STORED, LOCK_UNLOCKED, "Change password ... New password stored"},
        {"next1", PW_CHANGE, PW_REPLY_WRONG, LOCK_LOCKED, "Change password ... Password wrong"},
        {"next1", PW_CHANGE, PW_REPLY_NO_PROTECTION, LOCK_UNLOCKED,
         "Change password ... No protection enabled"},
        {"", PW_CLEAR, PW_REPLY_NO_PROTECTION, LOCK_UNLOCKED, "Clear password ... No protection enabled"},
        {"openall", PW_CLEAR, PW_REPLY_NO_PROTECTION, LOCK_UNLOCKED,
         "Clear password ... No protection enabled"},
        {"next1", PW_CHANGE, PW_REPLY_OK, LOCK_NO_PROTECTION,
         "Change password ... "}, // unknown here: no change
    };
    for (const Case& c : cases) {
        // Reply values repeat across cases, so the trace joins the new text and the reply.
        SCOPED_TRACE(c.fresh + std::string("/") + std::to_string(c.reply));
        set_state(LOCK_NO_PROTECTION);
        peer->requests.clear();
        peer->script.push_back(reply(make_frame(ORD_PASSWORD, c.reply)));
        fill_fields("old", c.fresh, c.fresh);
        press(CBTN_CHANGE_PASSWORD);
        ASSERT_EQ(peer->requests.size(), 1u);
        EXPECT_EQ(peer->requests[0], password_request(c.value, "old", c.fresh));
        EXPECT_EQ(password_lock_status, c.after);
        EXPECT_EQ(covered(), c.after == LOCK_LOCKED);
        EXPECT_EQ(status_line(), c.status);
        EXPECT_TRUE(fields_empty());
    }
}

// Mismatched texts, an empty new text with a filled confirm, and non-ASCII bytes in matching texts
// are each refused locally with one popup, the fields cleared and the state kept.
TEST_F(Lock, ChangeRefusedBeforeAnythingIsSent) {
    struct Case {
        const char *fresh, *confirm, *message;
    };
    const Case cases[] = {
        {"next1", "next2", "Password error|Passwords don't match"},
        {"", "x", "Password error|Passwords don't match"},
        {"n\xC3\xA4xt", "n\xC3\xA4xt",
         "Password error|A password may only hold letters, digits\nand signs of plain ASCII."},
    };
    set_state(LOCK_UNLOCKED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        popups.messages.clear();
        fill_fields("old", c.fresh, c.confirm);
        press(CBTN_CHANGE_PASSWORD);
        EXPECT_EQ(popups.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(fields_empty());
        EXPECT_EQ(password_lock_status, LOCK_UNLOCKED);
    }
    // Pending events are let run before checking that the peer received no request.
    rt::process_system_events();
    EXPECT_TRUE(peer->requests.empty());
}

// A timeout drops the link (connected becomes 0, the connect log gets three lines and the status
// says "No connection"); an unknown order or a CRC error keep it and only show the status; in
// every case the lock stays, the cover shows and the fields keep their texts.
TEST_F(Lock, LinkFailuresKeepTheLockAndTheFields) {
    struct Case {
        Action answer;
        int control;
        const char* status;
        bool link_lost;
    };
    // One payload word gives the frame a payload byte to corrupt.
    Bytes bad_crc = make_frame(ORD_PASSWORD, PW_REPLY_OK, {1});
    bad_crc[8] ^= 0x01; // a payload byte: the payload CRC no longer fits
    const Case cases[] = {
        {silence(), CBTN_UNLOCK, "Timeout while receiving.", true},
        {reply(make_frame(0, 0)), CBTN_UNLOCK, "Unknown order number.", false},
        {reply(bad_crc), CBTN_CHANGE_PASSWORD, "CRC8 error on received frame.", false},
        {silence(), CBTN_CHANGE_PASSWORD, "Timeout while receiving.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A timeout drops the connection, so each case opens a fresh peer and link and closes them
        // at its end, on top of the fixture's own calls.
        SetUp();
        rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
        peer->script.push_back(c.answer);
        fill_fields("secret", "next1", "next1");
        press(c.control);
        // After a lost link the status shows "No connection", not the timeout text, which goes to
        // the connect log instead.
        EXPECT_EQ(status_line(), c.link_lost ? "No connection" : c.status);
        EXPECT_EQ(connect.connected, c.link_lost ? 0 : 1);
        const auto log = rt::textbox_lines(tab1, TEXT_CONNECTSTAT);
        if (c.link_lost)
            EXPECT_EQ(log,
                      (std::vector<std::string>{"", "CONNECT PROTOCOL ERROR:", "TIMEOUT WHILE RECEIVING"}));
        else
            EXPECT_TRUE(log.empty());
        EXPECT_EQ(password_lock_status, LOCK_LOCKED);
        EXPECT_TRUE(covered());
        EXPECT_EQ(rt::get_text(tab12, STRG_PASSWORD_ENTER), "secret");
        EXPECT_EQ(rt::get_text(tab12, STRG_PASSWORD_NEW), "next1");
        TearDown();
    }

    // Without a link nothing is sent; the log says so.
    init_rs232(connect, 0, 0, -1);
    rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
    fill_fields("secret", "", "");
    press(CBTN_UNLOCK);
    // With no link the log gets an empty line and "NO CONNECTION", and no request is attempted.
    EXPECT_EQ(rt::textbox_lines(tab1, TEXT_CONNECTSTAT), (std::vector<std::string>{"", "NO CONNECTION"}));
    EXPECT_EQ(status_line(), "No connection");
}

// With firmware 4.04 each of the three buttons only shows the guard popup: nothing is sent, the
// state stays unlocked and the entered text stays.
TEST_F(Lock, OldFirmwareOnlyShowsTheGuard) {
    uc_version = 4.04;
    set_state(LOCK_UNLOCKED);
    fill_fields("secret", "next1", "next1");
    for (int control : {CBTN_LOCK, CBTN_UNLOCK, CBTN_CHANGE_PASSWORD}) press(control);
    EXPECT_EQ(popups.messages,
              std::vector<std::string>(3, std::string(FIRMWARE_GUARD_TITLE) + "|" + FIRMWARE_GUARD_TEXT));
    rt::process_system_events();
    EXPECT_TRUE(peer->requests.empty());
    EXPECT_EQ(password_lock_status, LOCK_UNLOCKED);
    EXPECT_EQ(rt::get_text(tab12, STRG_PASSWORD_ENTER), "secret");
}

// Locking is local: no request, the state becomes locked, the cover shows and the fields are
// emptied.
TEST_F(Lock, LockSendsNothingEmptiesTheFieldsAndCovers) {
    set_state(LOCK_UNLOCKED);
    EXPECT_FALSE(covered());
    fill_fields("a", "b", "b");
    press(CBTN_LOCK);
    EXPECT_EQ(password_lock_status, LOCK_LOCKED);
    EXPECT_TRUE(covered());
    EXPECT_TRUE(fields_empty());
    rt::process_system_events();
    EXPECT_TRUE(peer->requests.empty());
}

// Dimming follows password_lock_status, not the state the cover was applied with: locked dims
// lock, new, confirm and change; unlocked dims only unlock; no protection dims lock and unlock;
// the enter field is never dimmed.
TEST_F(Lock, PasswordPanelButtonsByLockState) {
    struct Case {
        int32_t state;
        bool lock, enter, unlock, fresh, confirm, change; // dimmed
    };
    const Case cases[] = {
        {LOCK_LOCKED, true, false, false, true, true, true},
        {LOCK_UNLOCKED, false, false, true, false, false, false},
        {LOCK_NO_PROTECTION, true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The cover is applied with another state than the buttons' (as the selection of the
        // connection panel does).
        password_lock_status = c.state;
        password_protection(LOCK_LOCKED);
        EXPECT_TRUE(covered());
        EXPECT_EQ(rt::is_dimmed(tab12, CBTN_LOCK), c.lock);
        EXPECT_EQ(rt::is_dimmed(tab12, STRG_PASSWORD_ENTER), c.enter);
        EXPECT_EQ(rt::is_dimmed(tab12, CBTN_UNLOCK), c.unlock);
        EXPECT_EQ(rt::is_dimmed(tab12, STRG_PASSWORD_NEW), c.fresh);
        EXPECT_EQ(rt::is_dimmed(tab12, STRG_PASSWORD_CONFIRM), c.confirm);
        EXPECT_EQ(rt::is_dimmed(tab12, CBTN_CHANGE_PASSWORD), c.change);
    }
}

// Only "openall" opens the service entry: tab8 is shown, tab1 hidden and the three hidden buttons
// appear; any other text, the empty one included, gives one "Password incorrect." popup.
TEST_F(Lock, ServiceEntry) {
    struct Case {
        const char* entered;
        bool opens;
    };
    const Case cases[] = {{"openall", true}, {"", false}, {"openal", false}, {"techmode", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        popups.messages.clear();
        // Panels and controls are reset before each case so that one case's result cannot carry
        // into the next.
        for (int p : {tab2, tab3, tab4, tab5, tab6, tab7, tab8, tab9, tab10, tab11, tab12}) rt::hide_panel(p);
        rt::display_panel(tab1);
        for (int b : {CBTN_HIDDEN1, CBTN_HIDDEN2, CBTN_HIDDEN3}) rt::set_visible(mpanel, b, false);
        rt::set_visible(tab1, TEXT_PANELID, false);
        rt::set_visible(tab1, DECO3, false);
        rt::set_visible(tab1, PWDC_PASSWORD, true);
        rt::set_visible(tab1, DECO4, true);
        rt::set_text(tab1, PWDC_PASSWORD, c.entered);
        rt::dispatch_event(tab1, PWDC_PASSWORD, rt::EVT_COMMIT);

        // The Visible attribute reads as 1 or 0.
        EXPECT_EQ(rt::get_panel_attr(tab8, rt::PanelAttr::Visible), c.opens ? 1 : 0);
        EXPECT_EQ(rt::get_panel_attr(tab1, rt::PanelAttr::Visible), c.opens ? 0 : 1);
        for (int b : {CBTN_HIDDEN1, CBTN_HIDDEN2, CBTN_HIDDEN3})
            EXPECT_EQ(rt::is_visible(mpanel, b), c.opens);
        if (c.opens) {
            EXPECT_EQ(rt::get_color(mpanel, CBTN_HIDDEN1, rt::Attr::Color), (rt::Color{192, 192, 192}));
            EXPECT_EQ(rt::get_color(mpanel, CBTN_CONNECT, rt::Attr::Color), (rt::Color{224, 224, 224}));
            EXPECT_TRUE(popups.messages.empty());
        } else {
            EXPECT_EQ(popups.messages, std::vector<std::string>{"Password entry|Password incorrect."});
        }
        // Either way the field is hidden (and emptied) again.
        EXPECT_FALSE(rt::is_visible(tab1, PWDC_PASSWORD));
        EXPECT_FALSE(rt::is_visible(tab1, DECO4));
        EXPECT_TRUE(rt::is_visible(tab1, TEXT_PANELID));
        EXPECT_TRUE(rt::is_visible(tab1, DECO3));
        EXPECT_EQ(rt::get_text(tab1, PWDC_PASSWORD), "");
    }
}

// The limit counts characters, not bytes: 26 letters are cut to 20, and 25 two-byte characters
// keep 20 of them, 40 bytes, so no character is split.
TEST_F(Lock, PasswordFieldsKeepAtMostTwentyWholeCharacters) {
    rt::set_text(tab12, STRG_PASSWORD_ENTER, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(rt::get_text(tab12, STRG_PASSWORD_ENTER), "abcdefghijklmnopqrst");
    std::string wide;
    for (int i = 0; i < 25; ++i) wide += "\xC3\xA4";
    rt::set_text(tab12, STRG_PASSWORD_ENTER, wide);
    EXPECT_EQ(rt::get_text(tab12, STRG_PASSWORD_ENTER), wide.substr(0, 40));
}

} // namespace
