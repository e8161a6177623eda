#pragma once
// Parameter transfer: SEND and GET of the whole set between the PC and the unit's RAM,
// its EEPROM ("ROM" in the messages) or a parameter file, from the main panel, from the
// mode loops (requests -8 and -9) and for the hardware-information export.

#include <cstddef>
#include <cstdint>

// The memory target of MPANEL's radio buttons.
enum ParaTarget : int {
    PARA_TARGET_NONE = 0,
    PARA_TARGET_RAM = 1,
    PARA_TARGET_EEPROM = 2,
    PARA_TARGET_FILE = 3
};

// Transfer kinds of parameter_exchange.
enum TransferKind : int {
    TRANSFER_SEND_RAM = 1,    // order 1
    TRANSFER_READ_RAM = 2,    // order 2
    TRANSFER_SEND_EEPROM = 3, // order 1, then order 3 (store RAM to EEPROM)
    TRANSFER_READ_EEPROM = 4, // order 4 (load EEPROM into RAM), then order 2
};

extern int para_target;

// RBTN_MEMRAM, RBTN_MEMEEPROM, RBTN_MEMFILE in that order: the first that is on gives 1,
// 2 or 3; none on gives 0. Also stored in para_target.
int get_para_target();

// Runs the orders of one transfer kind and extends (or, on a failure, replaces) the status
// text of capacity STATUS_TEXT_SIZE. send_words/send_count: the payload of order 1;
// recv_words/recv_count: the buffer of order 2 (a null buffer means count 0 and a count of
// 0 means no buffer). While it runs, SEND and GET are dimmed and red. Returns 0, the link's
// result code of the order that failed, or -14 when the unit reported plausibility errors
// for a set it accepted.
int parameter_exchange(int kind, int value, char* text, const uint16_t* send_words, int send_count,
                       uint16_t* recv_words, int recv_count);

// SEND (to para_target): takes the panels into para_pc and sends or saves it; the status
// line tells the outcome. Returns the transfer's result (0 success; -1 for a file that was
// not written; nothing sent for no target: 0).
int parameter_send_to_target();
// GET (from para_target) into para_rd; on success para_pc := para_rd and the panels show
// it. On any failure para_pc and the panels stay as they were.
int parameter_get_from_target();

// Callbacks of CBTN_SEND / CBTN_GET and of the three radio buttons.
int CC_EXCHANGE(int panel, int control, int event, void* data, int d1, int d2);
int CC_MEMORY(int panel, int control, int event, void* data, int d1, int d2);

void register_para_transfer_callbacks();
