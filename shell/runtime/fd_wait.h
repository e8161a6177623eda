#pragma once
// Short waits on one descriptor that dispatch nothing, for the serial port and the TCP
// client alike.

namespace rt::detail {

// Waits up to max_seconds (to the microsecond) until fd is readable or hung up. True when
// it is.
bool wait_readable(int fd, double max_seconds);

} // namespace rt::detail
