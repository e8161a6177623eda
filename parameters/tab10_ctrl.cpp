#include "parameters/tab10_ctrl.h"

#include "runtime/runtime.h"

// The panel only swallows a right click: its controls have no help of their own.
int CC_TAB10(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

void register_tab10_callbacks() {
    rt::register_callback("CC_TAB10", CC_TAB10);
}
