/*
 * Each request announces itself in the status line and runs one exchange with the unit that
 * carries no data. It then replaces the announcement with the text that switch_status derives from
 * the result.
 */
#include "display/loop_requests.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "resources/status_line.h"

#include <cstdio>

namespace {

int order_without_data(const char* announcement, int order, int value) {
    std::snprintf(str_data, sizeof str_data, "%s", announcement);
    show_status(str_data);
    // The result code is passed to switch_status and also returned to the caller unchanged.
    const int result = exchange_frame(connect, order, value, nullptr, 0, nullptr, 0, nullptr);
    switch_status(result, str_data);
    show_status(str_data);
    return result;
}

} // namespace

int request_norm_factor() {
    return order_without_data("Ordering unit to acquire norm factor ... ", ORD_NORM, 0);
}

int request_channel_reset() {
    return order_without_data("Ordering unit to reset channels A and B ... ", ORD_RESET, RESET_CHAN_BOTH);
}
