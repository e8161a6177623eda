/*
 * Waits with ppoll on one descriptor, dispatching nothing, until it is readable or the time runs
 * out.
 */
#include "shell/runtime/fd_wait.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <poll.h>

namespace rt::detail {

bool wait_readable(int fd, double max_seconds) {
    pollfd p{fd, POLLIN, 0};
    const double seconds = std::max(0.0, max_seconds);
    // Splits the seconds: 1.25 gives {1, 250000000}, and a negative wait becomes 0.
    const timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    int n;
    // EINTR retries with the same t, so each signal restarts the whole wait.
    while ((n = ppoll(&p, 1, &t, nullptr)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

} // namespace rt::detail
