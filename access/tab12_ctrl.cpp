/*
 * Drives the password lock from the panels. The TAB12 buttons send order 128 through
 * password_order, read the unit's reply value from data_in and move password_lock_status through
 * set_lock, which also redraws the covers and TAB12's controls through password_protection. The
 * lock button changes only the PC's state and sends nothing to the unit. The service field on TAB1
 * checks its text locally and, once accepted, switches the main panel to the hidden panels. Unlock
 * and change do nothing while exch_active is non-zero, and a failed exchange goes through
 * link_failed.
 */
#include "access/tab12_ctrl.h"

#include "access/lock_state.h"
#include "access/master_password.h"
#include "link/identification.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "link/tab1_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <string>

namespace {

constexpr rt::Color COVER_GREY{224, 224, 224};
// Menu button colours: IDLE for the unselected buttons, SELECTED for the one the service entry
// marks.
constexpr rt::Color IDLE{224, 224, 224};
constexpr rt::Color SELECTED{192, 192, 192};

// The three TAB12 fields that hold password text; they are emptied after a reply, a mismatch or a
// refused text, and kept when the link fails.
constexpr int PASSWORD_FIELDS[] = {STRG_PASSWORD_ENTER, STRG_PASSWORD_NEW, STRG_PASSWORD_CONFIRM};

void status_line(const std::string& text) {
    // The text is copied into the shared str_data buffer, truncated to its size, before
    // show_status shows it.
    std::snprintf(str_data, sizeof str_data, "%s", text.c_str());
    show_status(str_data);
}

void empty_password_fields() {
    for (int c : PASSWORD_FIELDS) rt::set_text(tab12, c, "");
}

// Lock, unlock and change need firmware that knows the password orders; older firmware
// only gets the pop-up.
bool firmware_supports_password() {
    // A version below PASSWORD_MIN_FIRMWARE stops the function before any order is sent.
    if (uc_version >= PASSWORD_MIN_FIRMWARE) return true;
    rt::popups().message(FIRMWARE_GUARD_TITLE, FIRMWARE_GUARD_TEXT);
    return false;
}

// A failed order 128: its message and short text; a link that no longer answers (or never
// was there) is marked lost. A busy link, a stop, a bad CRC or an unknown order leave it.
void link_failed(int code) {
    // Both texts come from the same code: the long message goes to the status line, the short one
    // into connect.status_text.
    status_line(sequence_result_message(code));
    std::snprintf(connect.status_text, sizeof connect.status_text, "%s", sequence_result_short_text(code));
    switch (code) {
    case LINK_NO_CONNECTION:
    case LINK_WRONG_BAUD:
    case LINK_RECEIVE_TIMEOUT:
    case LINK_SEND_TIMEOUT:
    case LINK_SEND_ERROR:
    case LINK_CALL_ERROR:
        connect_update_gui(connect, 1);
        break;
    default:
        break;
    }
}

// Order 128 with the two texts in its payload. Returns the link result; the reply value is
// in data_in.
int password_order(uint16_t value, std::string_view first, std::string_view second) {
    // password_payload packs both texts into PASSWORD_PAYLOAD_WORDS words; no reply words are
    // collected (null buffer, count 0).
    uint16_t words[PASSWORD_PAYLOAD_WORDS];
    password_payload(first, second, words);
    return exchange_frame(connect, ORD_PASSWORD, value, words, PASSWORD_PAYLOAD_WORDS, nullptr, 0, nullptr);
}

void set_lock(int32_t state) {
    // The global is set before the redraw because password_protection takes state only for the
    // covers and reads password_lock_status for TAB12's controls.
    password_lock_status = state;
    password_protection(state);
}

void cover(int panel, bool on) {
    for (int c : {DECO_PASSWORD_BLOCK, TMSG_PROTECTED_BY_PW}) {
        if (on) {
            // The message above the block, the block above everything else.
            rt::set_attr(panel, c, rt::Attr::ZPlaneOrder, 0);
            // Only the block gets the cover colour; the message keeps its own.
            if (c == DECO_PASSWORD_BLOCK) rt::set_color(panel, c, rt::Attr::Color, COVER_GREY);
        }
        // Hidden when off, so state 0 and state -1 both uncover the panel.
        rt::set_visible(panel, c, on);
    }
}

} // namespace

// Bytes from 0x20 (space) to 0x7E pass; control characters, DEL and every byte of a multi-byte
// UTF-8 character fail. An empty text passes.
bool password_text_allowed(std::string_view text) {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return false;
    return true;
}

void password_protection(int32_t state) {
    const bool on = state == LOCK_LOCKED;
    // These nine panels get the cover; tab1, tab5 and tab12 are left out.
    for (int p : {tab2, tab3, tab4, tab6, tab7, tab8, tab9, tab10, tab11}) cover(p, on);
    if (on) {
        rt::set_attr(mpanel, DECO_PASSWORD_BLOCK, rt::Attr::ZPlaneOrder, 0);
        rt::set_color(mpanel, DECO_PASSWORD_BLOCK, rt::Attr::Color, COVER_GREY);
        // The unlock button is raised after the block, so it ends up above it.
        rt::set_attr(mpanel, CBTN_PASSWORD_UNLOCK, rt::Attr::ZPlaneOrder, 0);
    }
    rt::set_visible(mpanel, DECO_PASSWORD_BLOCK, on);
    rt::set_visible(mpanel, CBTN_PASSWORD_UNLOCK, on);

    // TAB12 by the lock state: locked, only unlocking; unlocked, locking and changing;
    // without protection, setting a first password.
    const bool locked = password_lock_status == LOCK_LOCKED;
    // Worked through: locked (1) dims LOCK, NEW, CONFIRM and CHANGE; unlocked (0) dims only
    // UNLOCK; no protection (-1) dims LOCK and UNLOCK, so the change button and its two fields
    // stay usable. ENTER is never dimmed.
    rt::set_dimmed(tab12, CBTN_LOCK, password_lock_status != LOCK_UNLOCKED);
    rt::set_dimmed(tab12, STRG_PASSWORD_ENTER, false);
    rt::set_dimmed(tab12, CBTN_UNLOCK, !locked);
    rt::set_dimmed(tab12, STRG_PASSWORD_NEW, locked);
    rt::set_dimmed(tab12, STRG_PASSWORD_CONFIRM, locked);
    rt::set_dimmed(tab12, CBTN_CHANGE_PASSWORD, locked);
}

int CC_CBTN_LOCK(int, int, int event, void*, int, int) {
    // Every callback here returns 1 for a right click and 0 on every other path.
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !firmware_supports_password()) return 0;
    // The fields are emptied and the state is set without any order to the unit, so the unit keeps
    // its password.
    empty_password_fields();
    set_lock(LOCK_LOCKED);
    return 0;
}

int CC_CBTN_UNLOCK(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !firmware_supports_password()) return 0;
    // While another exchange runs, the click is dropped without a message.
    if (exch_active != 0) return 0;
    const std::string entered = rt::get_text(tab12, STRG_PASSWORD_ENTER);
    // The master password selects PW_CLEAR_MASTER instead of PW_VERIFY; it is still sent as typed,
    // with an empty second text.
    const bool master = is_master_password(entered);
    const std::string prefix = master ? "Clear password ... " : "Verify password ... ";
    status_line(prefix);
    const int rc = password_order(master ? PW_CLEAR_MASTER : PW_VERIFY, entered, {});
    if (rc != LINK_OK) {
        link_failed(rc); // the fields keep their text for another try
        return 0;
    }
    const char* result = "";
    switch (frame_value(data_in)) {
    case PW_REPLY_OK:
        set_lock(LOCK_UNLOCKED);
        result = "Password OK";
        break;
    // State -1 takes the covers off and leaves TAB12 offering only a first password.
    case PW_REPLY_NO_PROTECTION:
        set_lock(LOCK_NO_PROTECTION);
        result = "No protection enabled";
        break;
    case PW_REPLY_WRONG:
        set_lock(LOCK_LOCKED);
        result = "Password wrong";
        break;
    default: // an answer the program does not know changes nothing
        break;
    }
    // An unknown reply leaves result empty, so the status line shows the prefix alone, e.g.
    // "Verify password ... ".
    status_line(prefix + result);
    empty_password_fields();
    return 0;
}

int CC_CBTN_CHANGE_PASSWORD(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !firmware_supports_password()) return 0;
    if (exch_active != 0) return 0;
    const std::string entered = rt::get_text(tab12, STRG_PASSWORD_ENTER);
    const std::string fresh = rt::get_text(tab12, STRG_PASSWORD_NEW);
    const std::string confirm = rt::get_text(tab12, STRG_PASSWORD_CONFIRM);
    // The match is checked before the characters; "abc" against "abd" shows the mismatch pop-up
    // and sends nothing.
    if (fresh != confirm) {
        rt::popups().message("Password error", "Passwords don't match");
        empty_password_fields();
        return 0;
    }
    if (!password_text_allowed(fresh)) {
        rt::popups().message("Password error",
                             "A password may only hold letters, digits\nand signs of plain ASCII.");
        empty_password_fields();
        return 0;
    }
    // An empty or master password as the new one turns the change into PW_CLEAR; NEW and CONFIRM
    // both left empty pass both checks and clear.
    const bool clear = fresh.empty() || is_master_password(fresh);
    const std::string prefix = clear ? "Clear password ... " : "Change password ... ";
    status_line(prefix);
    // The old password goes first in the payload, the new one second.
    const int rc = password_order(clear ? PW_CLEAR : PW_CHANGE, entered, fresh);
    if (rc != LINK_OK) {
        link_failed(rc);
        return 0;
    }
    const char* result = "";
    switch (frame_value(data_in)) {
    // After a change or clear, this reply sets the lock to 0, not -1 as in UNLOCK, so LOCK stays
    // available.
    case PW_REPLY_NO_PROTECTION:
        set_lock(LOCK_UNLOCKED);
        result = "No protection enabled";
        break;
    case PW_REPLY_WRONG:
        set_lock(LOCK_LOCKED);
        result = "Password wrong";
        break;
    case PW_REPLY_STORED:
        set_lock(LOCK_UNLOCKED);
        result = "New password stored";
        break;
    default:
        break;
    }
    status_line(prefix + result);
    empty_password_fields();
    return 0;
}

int CC_TAB12(int, int, int event, void*, int, int) {
    // Only answers right clicks.
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_PWDC_PASSWORD(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    const std::string entered = rt::get_text(tab1, PWDC_PASSWORD);
    // The field is emptied before the check, so the typed text leaves it in either case.
    rt::set_text(tab1, PWDC_PASSWORD, "");
    if (service_entry_accepted(entered)) {
        // All twelve panels are hidden first, then tab8 alone is displayed.
        for (int p : {tab1, tab2, tab3, tab4, tab5, tab6, tab7, tab8, tab9, tab10, tab11, tab12})
            rt::hide_panel(p);
        for (int b : {CBTN_CONNECT, CBTN_CHANA, CBTN_CHANB, CBTN_TEACHTABLE, CBTN_RECORDER, CBTN_LINEAR,
                      CBTN_OSCILLOGRAPH, CBTN_CONCERNALL, CBTN_HIDDEN2, CBTN_HIDDEN3})
            rt::set_color(mpanel, b, rt::Attr::Color, IDLE);
        // HIDDEN1 alone gets SELECTED, marking the first hidden panel as the current one.
        rt::set_color(mpanel, CBTN_HIDDEN1, rt::Attr::Color, SELECTED);
        for (int b : {CBTN_HIDDEN1, CBTN_HIDDEN2, CBTN_HIDDEN3}) rt::set_visible(mpanel, b, true);
        rt::display_panel(tab8);
        // The entry selects the first hidden panel: its cover follows the lock as at any
        // selection (the connection panel it comes from always shows the closed cover).
        password_protection(password_lock_status);
    } else {
        rt::popups().message("Password entry", "Password incorrect.");
    }
    // Whatever the outcome, the service field and DECO4 are hidden and TEXT_PANELID and DECO3 are
    // shown again.
    rt::set_visible(tab1, PWDC_PASSWORD, false);
    rt::set_visible(tab1, DECO4, false);
    rt::set_visible(tab1, TEXT_PANELID, true);
    rt::set_visible(tab1, DECO3, true);
    return 0;
}

// Binds each callback to the runtime under its own name.
void register_tab12_callbacks() {
    rt::register_callback("CC_CBTN_LOCK", CC_CBTN_LOCK);
    rt::register_callback("CC_CBTN_UNLOCK", CC_CBTN_UNLOCK);
    rt::register_callback("CC_CBTN_CHANGE_PASSWORD", CC_CBTN_CHANGE_PASSWORD);
    rt::register_callback("CC_TAB12", CC_TAB12);
    rt::register_callback("CC_PWDC_PASSWORD", CC_PWDC_PASSWORD);
}
