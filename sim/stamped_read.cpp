/*
 * Reads like recv through recvmsg, with room for one timespec control message; when the kernel
 * attached an SCM_TIMESTAMPNS stamp, the age is the present CLOCK_REALTIME time minus that stamp.
 */
#include "sim/stamped_read.h"

#include <cstring>
#include <ctime>
#include <sys/socket.h>

ssize_t read_with_age(int fd, void* buf, std::size_t size, int64_t& age_ns) {
    age_ns = -1;
    iovec io{buf, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &m, 0);
    // Control messages are scanned only after a read brought bytes, so on error or end of stream
    // age_ns stays -1.
    for (cmsghdr* c = n > 0 ? CMSG_FIRSTHDR(&m) : nullptr; c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp{}, now{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp); // the kernel's stamp is wall-clock time
        clock_gettime(CLOCK_REALTIME, &now);
        age_ns = (int64_t{now.tv_sec} - stamp.tv_sec) * 1000000000 + (now.tv_nsec - stamp.tv_nsec);
    }
    return n;
}
