#include "parameters/tab11_ctrl.h"

#include "runtime/runtime.h"

// The panel only swallows a right click: its controls have no help of their own.
int CC_TAB11(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

void register_tab11_callbacks() {
    rt::register_callback("CC_TAB11", CC_TAB11);
}
