#pragma once
// Video mode: the loop inside CBTN_VIDEO's callback that polls live frames and, whenever the
// unit reports a record ready, reads the record block by block (videodata_exchange),
// assembles it and draws it on the live data panel and the oscillograph window.

#include "display/live_frame.h"

#include <cstdint>

// Order-9 values of one record, in reading order, for a channel (0 A, 1 B) and block count
// (1, 2 or 4); nullptr for any other block count. `blocks` receives their number.
const uint16_t* video_block_orders(int channel, int block_count, int* blocks);

// Reads one record of `channel` in `block_count` blocks, then the closing live frame into
// `live` (when given), and assembles the record into dest (count entries, 1024). text is
// extended as the reading goes on ("." per block, ". " after the last, then "Done. ") and
// shown in control of panel after every step when both are non-zero. Returns 0 on success,
// otherwise switch_status's code, with dest unchanged; a block count other than 1, 2 or 4
// gives "Function call error." and -1.
int videodata_exchange(int panel, int control, int channel, int block_count, char* text, LiveFrame* live,
                       uint16_t* dest, int count);

// Records read and drawn since start-up (diagnostics, tests and benchmarks).
extern uint64_t video_record_count;

// Carries out a SEND (-8) or GET (-9) request between two polls, writing its outcome into
// str_data. The parameter transfer sits above the display, so the shell sets it; while it is
// unset the loop only goes on.
extern void (*video_transfer_request)(int request);

int CC_CBTN_VIDEO(int panel, int control, int event, void* data, int d1, int d2);

void register_video_callbacks();
