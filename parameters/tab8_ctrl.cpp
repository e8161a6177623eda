/*
 * Callbacks of panel TAB8: the panel and its analog output ring only swallow a right click.
 */
#include "parameters/tab8_ctrl.h"

#include "runtime/runtime.h"

int CC_TAB8(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_RING_SWITCH_ANAOUT(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

void register_tab8_callbacks() {
    rt::register_callback("CC_TAB8", CC_TAB8);
    rt::register_callback("CC_RING_SWITCH_ANAOUT", CC_RING_SWITCH_ANAOUT);
}
