// Kept apart: the kernel's termios2 header clashes with the C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

long pty_line_speed(int master_fd) {
    // On a pty master the terminal ioctls act on the slave, whose speed the PC has set.
    struct termios2 t {};
    if (ioctl(master_fd, TCGETS2, &t) != 0) return -1;
    return static_cast<long>(t.c_ospeed);
}

} // namespace sim
