/*
 * Keeps each open serial line as a descriptor in a static map keyed by port number, configured raw
 * through termios2 ioctls, and records each call's outcome in a file-wide last error that fail and
 * ok set. Opening picks the device path, configures the line, flushes both queues, takes a
 * baseline of the driver's error counters and installs a read notifier. Calls on an open port
 * start with port_for_call, which checks the number and the slot. The notifier switches itself off
 * whenever it fires; reading, querying or flushing the input queue re-arms it through arm, which a
 * hang-up pause can delay.
 */
#include "runtime/serial_port.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

// termios2 and BOTHER come from the kernel's headers; glibc's <termios.h> cannot be mixed
// with them, so this file speaks ioctl only.
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace rt {
namespace {

// Cumulative driver counts; get_com_stat reports only growth since the previous snapshot.
struct Counters {
    int overrun = 0, frame = 0, brk = 0, parity = 0;
};

// Owns fd until close_com. write_timeout is in seconds; rearm_at is in now_seconds() time.
struct Port {
    int fd = -1;
    std::string path;
    double write_timeout = 10.0;
    double rearm_at = 0; // after a hang-up the notifier rests until then
    bool has_counters = false;
    Counters last;
    std::unique_ptr<QSocketNotifier> notifier;
};

// A Port pointer from open_port stays valid until that key is erased, since std::map nodes do not
// move when other ports are added or removed.
std::map<int, Port>& ports() {
    static std::map<int, Port> p;
    return p;
}
// Read by return_rs232_err and returned by calls whose port_for_call check failed.
int g_last_error = 0;

// Returns its argument, so "return fail(x)" both records and reports the error.
int fail(int code) {
    g_last_error = code;
    return code;
}
// Clears the error and passes the result through, e.g. ok(done) returns a byte count.
int ok(int result = 0) {
    g_last_error = 0;
    return result;
}

Port* open_port(int port) {
    auto it = ports().find(port);
    return it == ports().end() ? nullptr : &it->second;
}

// Monotonic clock, so deadlines and rearm_at do not jump when the wall clock is set.
double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Re-arm the read notifier: the program is looking at the input queue again.
void arm(Port& p) {
    // Before rearm_at this does nothing. A hang-up at t = 5.000 sets rearm_at to 5.050, so a
    // com_read at 5.020 leaves the notifier off and the 50 ms timer re-arms it.
    if (p.notifier && !p.notifier->isEnabled() && now_seconds() >= p.rearm_at) p.notifier->setEnabled(true);
}

void watch(int port, Port& p) {
    // p.notifier stays null then, and arm skips it.
    if (!QCoreApplication::instance()) return; // plain core use without an event loop
    p.notifier = std::make_unique<QSocketNotifier>(p.fd, QSocketNotifier::Read);
    QSocketNotifier* n = p.notifier.get();
    // The lambda captures the port number rather than the Port, and with n as context object the
    // connection ends when close_com destroys the notifier.
    QObject::connect(n, &QSocketNotifier::activated, n, [n, port] {
        // Firing once is enough to end the dispatcher's wait. Readable with nothing to
        // read is a hang-up (a pseudo-terminal whose other side closed): look again only
        // after a pause, so that the dead descriptor cannot keep the loop spinning.
        n->setEnabled(false);
        Port* p = open_port(port);
        if (!p) return;
        int waiting = 0;
        // When bytes are waiting the notifier stays off until the program next reads, queries or
        // flushes the input queue.
        if (::ioctl(p->fd, FIONREAD, &waiting) != 0 || waiting <= 0) {
            p->rearm_at = now_seconds() + 0.05;
            // The timer is parented to n, so closing the port cancels it; the port is looked up
            // again in case it was reopened.
            QTimer::singleShot(50, n, [port] {
                if (Port* q = open_port(port)) arm(*q);
            });
        }
    });
}

// False where the driver keeps no counters, e.g. a pseudo-terminal; overrun sums hardware and
// buffer overruns.
bool read_counters(int fd, Counters* c) {
    serial_icounter_struct ic{};
    if (::ioctl(fd, TIOCGICOUNT, &ic) != 0) return false;
    c->overrun = ic.overrun + ic.buf_overrun;
    c->frame = ic.frame;
    c->brk = ic.brk;
    c->parity = ic.parity;
    return true;
}

int open_errno_to_code(int e) {
    switch (e) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO: // a legacy ttyS node without a UART behind it
    case ENOTDIR:
        return COM_ERR_NO_PORT;
    case EACCES:
    case EPERM:
        return COM_ERR_PERMISSION;
    case EBUSY:
        return COM_ERR_CANNOT_OPEN;
    default:
        return COM_ERR_UNKNOWN;
    }
}

// data_bits must already lie in 5..8, since it indexes sizes. BOTHER with explicit c_ispeed and
// c_ospeed takes any rate, e.g. 750000; CBAUD << IBSHIFT clears the separate input speed field.
// VMIN and VTIME at 0 make read return at once with what waits.
int configure(int fd, long baud, int parity, int data_bits, int stop_bits) {
    termios2 t{};
    // ENOTTY means the path opened but is not a terminal.
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno == ENOTTY ? COM_ERR_NO_PORT : COM_ERR_UNKNOWN;
    // Raw: no input or output processing, no echo, no signals, reads return what waits.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                        IXOFF | IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[data_bits - 5] | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    // Parity checking on input only when a parity bit is sent.
    if (parity != 0) t.c_iflag |= INPCK;
    if (stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &t) != 0) return errno == EINVAL ? COM_ERR_BAD_PARAMETER : COM_ERR_UNKNOWN;
    return 0;
}

// Reads the current settings first, so only the named bits change and the rest of the line setup
// stays.
int modify_cflag_iflag(int port, tcflag_t cflag_bits, tcflag_t iflag_bits, bool on) {
    Port* p = open_port(port);
    if (port < 0 || port > COM_MAX_PORT) return fail(COM_ERR_INVALID_PORT);
    if (!p) return fail(COM_ERR_NOT_OPEN);
    termios2 t{};
    if (::ioctl(p->fd, TCGETS2, &t) != 0) return fail(COM_ERR_IO);
    if (on) {
        t.c_cflag |= cflag_bits;
        t.c_iflag |= iflag_bits;
    } else {
        t.c_cflag &= ~cflag_bits;
        t.c_iflag &= ~iflag_bits;
    }
    if (::ioctl(p->fd, TCSETS2, &t) != 0) return fail(COM_ERR_IO);
    return ok();
}

// Common entry of the calls on an open port.
Port* port_for_call(int port) {
    if (port < 0 || port > COM_MAX_PORT) {
        fail(COM_ERR_INVALID_PORT);
        return nullptr;
    }
    Port* p = open_port(port);
    if (!p) fail(COM_ERR_NOT_OPEN);
    return p;
}

} // namespace

std::string com_default_device(int port) {
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::string com_device_path(int port) {
    if (Port* p = open_port(port)) return p->path;
    return com_default_device(port);
}

bool com_is_open(int port) {
    return open_port(port) != nullptr;
}

int open_com_config(int port, const std::string& device, long baud, int parity, int data_bits, int stop_bits,
                    int in_queue, int out_queue) {
    (void)in_queue;
    (void)out_queue;
    // Without a device path the number names COM<port>, which starts at 1.
    if (port < (device.empty() ? 1 : 0) || port > COM_MAX_PORT) return fail(COM_ERR_INVALID_PORT);
    // Checked before anything is closed, so a bad parameter leaves an already open port untouched.
    if (baud <= 0 || parity < 0 || parity > 2 || data_bits < 5 || data_bits > 8 || stop_bits < 1 ||
        stop_bits > 2)
        return fail(COM_ERR_BAD_PARAMETER);
    if (open_port(port)) close_com(port);

    Port p;
    p.path = device.empty() ? com_default_device(port) : device;
    // O_NONBLOCK keeps the open from waiting for carrier and every read and write from blocking.
    p.fd = ::open(p.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p.fd < 0) return fail(open_errno_to_code(errno));
    if (int rc = configure(p.fd, baud, parity, data_bits, stop_bits); rc != 0) {
        ::close(p.fd);
        return fail(rc);
    }
    ::ioctl(p.fd, TCFLSH, TCIOFLUSH);
    // Baseline so the first get_com_stat reports only conditions after the open.
    p.has_counters = read_counters(p.fd, &p.last);
    // The slot was emptied above, so emplace always inserts; watch receives the map node, which
    // stays put.
    auto& slot = ports().emplace(port, std::move(p)).first->second;
    watch(port, slot);
    return ok();
}

int close_com(int port) {
    if (port < 0 || port > COM_MAX_PORT) return fail(COM_ERR_INVALID_PORT);
    auto it = ports().find(port);
    if (it == ports().end()) return fail(COM_ERR_NOT_OPEN);
    // The notifier must not outlive the descriptor it watches, whose number the system may reuse.
    it->second.notifier.reset(); // before the descriptor goes
    ::close(it->second.fd);
    ports().erase(it);
    return ok();
}

int set_com_time(int port, double seconds) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    // Not range-checked: zero or less makes com_write give up at the first full driver buffer.
    p->write_timeout = seconds;
    return ok();
}

int set_cts_mode(int port, bool on) {
    return modify_cflag_iflag(port, CRTSCTS, 0, on);
}
int set_x_mode(int port, bool on) {
    return modify_cflag_iflag(port, 0, IXON | IXOFF, on);
}

// A device that went away under an open port (an unplugged adapter, a hung-up
// pseudo-terminal) is a port that no longer exists, not an unknown error.
static int io_error(int e) {
    return e == ENODEV || e == ENXIO || e == EIO ? COM_ERR_NO_PORT : COM_ERR_IO;
}

int com_flush_in(int port) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    // Flushing shows the program is looking at the input queue, so the notifier is re-armed.
    if (::ioctl(p->fd, TCFLSH, TCIFLUSH) != 0) return fail(io_error(errno));
    arm(*p);
    return ok();
}

int com_flush_out(int port) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    if (::ioctl(p->fd, TCFLSH, TCOFLUSH) != 0) return fail(io_error(errno));
    return ok();
}

int com_write(int port, const void* bytes, int count) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    if (count < 0 || (count > 0 && bytes == nullptr)) return fail(COM_ERR_BAD_PARAMETER);
    const auto* b = static_cast<const uint8_t*>(bytes);
    int done = 0;
    // One deadline for the whole write, not per chunk.
    const double deadline = now_seconds() + p->write_timeout;
    while (done < count) {
        ssize_t n = ::write(p->fd, b + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return fail(io_error(errno));
        // The driver's buffer is full (only with large writes or a stalled line): wait
        // for room within the port's time-out.
        const double left = deadline - now_seconds();
        // Returns the partial count, not a negative code, with COM_ERR_TIMEOUT left for
        // return_rs232_err.
        if (left <= 0) {
            g_last_error = COM_ERR_TIMEOUT;
            return done;
        }
        pollfd pfd{p->fd, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left * 1000.0) + 1);
    }
    return ok(done);
}

int com_read(int port, void* buffer, int count) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    if (count < 0 || (count > 0 && buffer == nullptr)) return fail(COM_ERR_BAD_PARAMETER);
    // Re-arms before the count check, so even a zero-byte read re-arms the notifier.
    arm(*p);
    if (count == 0) return ok(0);
    ssize_t n = ::read(p->fd, buffer, static_cast<size_t>(count));
    if (n < 0) {
        // Nothing waiting is a read of 0 bytes, not an error.
        if (errno == EAGAIN || errno == EINTR) return ok(0);
        return fail(io_error(errno));
    }
    return ok(static_cast<int>(n));
}

int com_in_q_len(int port) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    arm(*p);
    int n = 0;
    if (::ioctl(p->fd, FIONREAD, &n) != 0) return fail(COM_ERR_IO);
    return ok(n);
}

bool com_wait_input(int port, double max_seconds) {
    // Neither sets the last error nor re-arms the notifier.
    Port* p = open_port(port);
    if (!p) return false;
    pollfd pfd{p->fd, POLLIN, 0};
    const double s = std::max(0.0, max_seconds);
    // Splits seconds for ppoll: 0.25 gives {0, 250000000}; negative waits become 0.
    const timespec t{static_cast<time_t>(s), static_cast<long>((s - std::floor(s)) * 1e9)};
    int n;
    while ((n = ::ppoll(&pfd, 1, &t, nullptr)) < 0 && errno == EINTR) {
    }
    // Readable with nothing to read is a hang-up, which the read notifier paces.
    int waiting = 0;
    return n > 0 && ::ioctl(p->fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

int com_out_q_len(int port) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    int n = 0;
    if (::ioctl(p->fd, TIOCOUTQ, &n) != 0) return fail(COM_ERR_IO);
    return ok(n);
}

int get_com_stat(int port) {
    Port* p = port_for_call(port);
    if (!p) return g_last_error;
    if (!p->has_counters) return ok(0);
    Counters c;
    if (!read_counters(p->fd, &c)) return ok(0);
    int status = 0;
    // Parity count going from 3 to 4 sets 0x10; storing c below reports each new condition only
    // once.
    if (c.parity > p->last.parity) status |= COM_STAT_PARITY;
    if (c.overrun > p->last.overrun) status |= COM_STAT_OVERRUN;
    if (c.frame > p->last.frame) status |= COM_STAT_FRAMING;
    if (c.brk > p->last.brk) status |= COM_STAT_BREAK;
    p->last = c;
    return ok(status);
}

int return_rs232_err() {
    return g_last_error;
}

const char* rs232_error_text(int code) {
    switch (code) {
    case 0:
        return "No error";
    case COM_ERR_UNKNOWN:
        return "Unknown system error";
    case COM_ERR_INVALID_PORT:
        return "Invalid port number";
    case COM_ERR_NOT_OPEN:
        return "Port is not open";
    case COM_ERR_IO:
        return "I/O error";
    case COM_ERR_NO_PORT:
        return "No serial port found";
    case COM_ERR_CANNOT_OPEN:
        return "Cannot open port (busy)";
    case COM_ERR_BAD_PARAMETER:
        return "Invalid line parameter";
    case COM_ERR_PERMISSION:
        return "Permission denied (the user must belong to the group dialout)";
    case COM_ERR_TIMEOUT:
        return "Time-out";
    default:
        return "Unknown error";
    }
}

std::vector<std::string> detected_serial_devices() {
    std::vector<std::string> found;
    // Entries starting with a dot, "." and ".." included, are skipped; names are sorted per
    // directory.
    auto list_dir = [](const std::string& dir) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.') names.emplace_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const std::string& name : list_dir("/sys/class/tty")) {
        const bool legacy = name.rfind("ttyS", 0) == 0;
        if (!legacy && name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
        if (legacy) {
            // Legacy 8250 nodes exist whether or not a UART answers; type 0 means none.
            std::ifstream type("/sys/class/tty/" + name + "/type");
            int t = 0;
            if (!(type >> t) || t == 0) continue;
        }
        found.push_back("/dev/" + name);
    }
    // by-id links are added after the kernel names, so one adapter can appear both as /dev/ttyUSB0
    // and as its link.
    for (const std::string& name : list_dir("/dev/serial/by-id"))
        found.push_back("/dev/serial/by-id/" + name);
    return found;
}

} // namespace rt
