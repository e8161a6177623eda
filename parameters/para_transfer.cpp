/*
 * Moves the parameter set between the PC and the unit's RAM, its EEPROM or a parameter file,
 * driven by the main panel's send and get buttons and its three memory radio buttons. Each
 * transfer first reads the chosen target into para_target, then either encodes para_pc into link
 * words or reads words and decodes them into para_rd. parameter_exchange runs the order sequence
 * for a transfer kind and ends every sequence with the unit's plausibility count. A set read from
 * the unit or a file reaches para_pc and the panel only when its transfer returns 0; the file
 * functions and the status line share the str_data text.
 */
#include "parameters/para_transfer.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "parameters/gui_update.h"
#include "parameters/para_file_popup.h"
#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <cstring>
#include <string>

// Reset to none by each get_para_target call, then set from the first pressed radio button,
// checked in the order RAM, EEPROM, file.
int para_target = PARA_TARGET_NONE;

namespace {

constexpr std::size_t LOAD_TEXT_SIZE = 128;

// Overwrites text, cut to STATUS_TEXT_SIZE; text must hold at least that many bytes.
void set_text(char* text, const char* s) {
    std::snprintf(text, STATUS_TEXT_SIZE, "%s", s);
}

void append(char* text, const char* s) {
    // A text that fills the whole buffer without a terminator gets nothing appended.
    const std::size_t used = strnlen(text, STATUS_TEXT_SIZE);
    if (used < STATUS_TEXT_SIZE) std::snprintf(text + used, STATUS_TEXT_SIZE - used, "%s", s);
}

void transfer_buttons(bool busy) {
    // Red while a transfer runs, light grey when idle.
    const rt::Color color = busy ? rt::rgb(255, 0, 0) : rt::rgb(224, 224, 224);
    for (int control : {CBTN_SEND, CBTN_GET}) {
        rt::set_dimmed(mpanel, control, busy);
        rt::set_color(mpanel, control, rt::Attr::Color, color);
    }
}

// The value field of the last accepted reply: the unit's count of plausibility errors.
uint16_t reply_value() {
    // Little-endian: bytes 2 = 0x03 and 3 = 0x00 give 3 errors.
    return static_cast<uint16_t>(data_in[2] | (data_in[3] << 8));
}

int exchange_no_payload(int order, int value) {
    return exchange_frame(connect, order, value, nullptr, 0, nullptr, 0, nullptr);
}

} // namespace

int get_para_target() {
    para_target = PARA_TARGET_NONE;
    if (rt::get_value(mpanel, RBTN_MEMRAM) != 0)
        para_target = PARA_TARGET_RAM;
    else if (rt::get_value(mpanel, RBTN_MEMEEPROM) != 0)
        para_target = PARA_TARGET_EEPROM;
    else if (rt::get_value(mpanel, RBTN_MEMFILE) != 0)
        para_target = PARA_TARGET_FILE;
    return para_target;
}

int parameter_exchange(int kind, int value, char* text, const uint16_t* send_words, int send_count,
                       uint16_t* recv_words, int recv_count) {
    transfer_buttons(true);
    // Makes each buffer and its count agree: a null buffer forces count 0, and count 0 forces a
    // null buffer.
    if (!send_words) send_count = 0;
    if (send_count == 0) send_words = nullptr;
    if (!recv_words) recv_count = 0;
    if (recv_count == 0) recv_words = nullptr;

    // Stays LINK_CALL_ERROR for an unknown kind, which then skips the plausibility check as well.
    int result = LINK_CALL_ERROR;
    bool exchanged = false; // whether the last step reached the unit's reply
    if (kind == TRANSFER_SEND_RAM || kind == TRANSFER_SEND_EEPROM) {
        result = exchange_frame(connect, ORD_WRITE_PARA, value, send_words, send_count, nullptr, 0, nullptr);
        switch_status(result, text);
        exchanged = true;
        // An implausible set is not stored: the EEPROM keeps its last good set.
        if (kind == TRANSFER_SEND_EEPROM && result == LINK_OK && reply_value() == 0) {
            result = exchange_no_payload(ORD_STORE_EEPROM, value);
            append(text, " Store to ROM ... ");
            switch_status(result, text);
        }
    }
    char load_text[LOAD_TEXT_SIZE] = "";
    bool load_ok = true;
    if (kind == TRANSFER_READ_EEPROM) {
        result = exchange_no_payload(ORD_LOAD_EEPROM, value);
        std::snprintf(load_text, sizeof load_text, "Load from ROM ... ");
        switch_status(result, load_text, sizeof load_text);
        // Results 3 to 5 also let the read follow the load.
        load_ok = result == LINK_OK || (result >= 3 && result <= 5);
        exchanged = true;
        // A failed load shows only its own text, and the read is skipped.
        if (!load_ok) set_text(text, load_text);
    }
    if (kind == TRANSFER_READ_RAM || (kind == TRANSFER_READ_EEPROM && load_ok)) {
        int count = 0;
        result = exchange_frame(connect, ORD_READ_PARA, value, nullptr, 0, recv_words, recv_count,
                                recv_words ? &count : nullptr, recv_count);
        switch_status(result, text);
        exchanged = true;
        if (kind == TRANSFER_READ_EEPROM) {
            // The load's text before the read's, cut to the status text's size.
            const std::string joined = std::string(load_text) + text;
            std::snprintf(text, STATUS_TEXT_SIZE, "%s", joined.c_str());
        }
    }
    // Uses the reply of the last order sent; a non-zero count on a successful transfer turns the
    // result into PARA_PLAUSIBILITY_ERRORS, so callers see it as a failure.
    if (exchanged) result = plausibility_check(reply_value(), result, text, STATUS_TEXT_SIZE);
    transfer_buttons(false);
    return result;
}

int parameter_send_to_target() {
    set_text(str_data, "Sending data ... ");
    show_status(str_data);
    int result = 0;
    uint16_t words[PARA_WORDS];
    switch (get_para_target()) {
    case PARA_TARGET_RAM:
    case PARA_TARGET_EEPROM:
        // The words are encoded from para_pc after this call, not before.
        acquire_PARA(para_pc, para_target);
        para_encode(para_pc, words);
        result = parameter_exchange(para_target == PARA_TARGET_RAM ? TRANSFER_SEND_RAM : TRANSFER_SEND_EEPROM,
                                    0, str_data, words, PARA_WORDS, nullptr, 0);
        break;
    case PARA_TARGET_FILE:
        acquire_PARA(para_pc, para_target);
        // The limit pointers stay null until the unit's limits have been read, and only then can
        // the file carry limits.
        result = parameter_save2file(nullptr, &para_pc, pt_para_max, pt_para_min);
        if (result == 0)
            append(str_data, "Done.");
        else
            set_text(str_data, "Error while saving file.");
        break;
    // With no target the result stays 0 and the status keeps "Sending data ... ".
    default: // no target chosen: nothing is sent
        break;
    }
    show_status(str_data);
    return result;
}

int parameter_get_from_target() {
    set_text(str_data, "Reading data ... ");
    show_status(str_data);
    int result = 0;
    uint16_t words[PARA_WORDS];
    switch (get_para_target()) {
    case PARA_TARGET_RAM:
    case PARA_TARGET_EEPROM:
        result = parameter_exchange(para_target == PARA_TARGET_RAM ? TRANSFER_READ_RAM : TRANSFER_READ_EEPROM,
                                    0, str_data, nullptr, 0, words, PARA_WORDS);
        // A set the unit called implausible, or one that came in part, is not taken.
        if (result == LINK_OK) {
            // Every read lands in para_rd first and is copied on to para_pc, and so to the panel,
            // only when it succeeded.
            para_decode(words, para_rd);
            para_pc = para_rd;
            update_PARA(para_pc);
        }
        break;
    case PARA_TARGET_FILE:
        // Items the file lacks keep the set being edited, not whatever the unit sent last.
        para_rd = para_pc;
        result = parameter_file2para(nullptr, &para_rd);
        if (result == 0) {
            para_pc = para_rd;
            update_PARA(para_pc);
            append(str_data, "Done.");
        } else {
            set_text(str_data, "Error while reading file.");
        }
        break;
    default:
        break;
    }
    show_status(str_data);
    return result;
}

int CC_EXCHANGE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Commits are ignored while another exchange is active.
    if (event != rt::EVT_COMMIT || exch_active != 0) return 0;
    if (control == CBTN_SEND)
        parameter_send_to_target();
    else if (control == CBTN_GET)
        parameter_get_from_target();
    return 0;
}

int CC_MEMORY(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // The three buttons act as one radio group: all are cleared, then the one clicked is set.
    for (int c : {RBTN_MEMRAM, RBTN_MEMEEPROM, RBTN_MEMFILE}) rt::set_value(panel, c, 0);
    rt::set_value(panel, control, 1);
    // Send and get are dimmed for RAM or EEPROM while there is no connection; the file target
    // keeps them usable.
    const bool dim = control != RBTN_MEMFILE && connect.connected < 1;
    rt::set_dimmed(panel, CBTN_SEND, dim);
    rt::set_dimmed(panel, CBTN_GET, dim);
    return 0;
}

// Binds the callback names used in the panel resources to these functions.
void register_para_transfer_callbacks() {
    rt::register_callback("CC_EXCHANGE", CC_EXCHANGE);
    rt::register_callback("CC_MEMORY", CC_MEMORY);
}
