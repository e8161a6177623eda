// Socket code of the benchmark, kept apart from the link's headers (their record
// `connect` and the socket function cannot share a file).

#include "bench/run_bench_client.h"

#include "link/frame.h"
#include "link/orders.h"
#include "sim/stamped_read.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs live round trips over a plain loopback TCP socket to the simulator, using the link's frame
// builder and parser without its connection code. bare_round_trips sends one request, feeds reply
// chunks to the parser until a frame is complete, and repeats for the given time, timing by
// now_s's steady clock.
double now_s() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool bare_round_trips(int port, double seconds, WindowRates& rates, std::vector<double>& wake_ups) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    const int one = 1;
    // TCP_NODELAY sends each small request at once; SO_TIMESTAMPNS lets read_with_age report how
    // long a reply waited in the kernel.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);

    uint8_t request[FRAME_HEADER_SIZE];
    const int request_size = build_frame(request, ORD_LIVE, LIVE_RUN, nullptr, 0);
    Exch rx{};
    FrameParser parser;
    uint8_t chunk[1024];
    // The first 20 trips are not measured: done counts up from -20, and at 0 the start time and
    // rates begin.
    constexpr long kUnmeasured = 20;
    long done = -kUnmeasured;
    double start = now_s();
    for (;;) {
        const double now = now_s();
        if (done == 0) {
            start = now;
            rates.start(now, 0);
        }
        if (done >= 0) {
            rates.sample(now, static_cast<uint64_t>(done));
            if (now - start >= seconds) break;
        }
        if (send(fd, request, static_cast<size_t>(request_size), MSG_NOSIGNAL) != request_size) break;
        rx.rx_count = 0;
        // Receive buffer and parser start fresh for every reply.
        parser = FrameParser{};
        int parsed = PARSE_NEED_MORE;
        double wake_up = -1;
        while (parsed == PARSE_NEED_MORE) {
            int64_t age_ns = -1;
            const ssize_t n = read_with_age(fd, chunk, sizeof chunk, age_ns);
            if (age_ns >= 0) wake_up = 1e-9 * static_cast<double>(age_ns);
            if (n <= 0) break;
            frame_feed(rx, chunk, static_cast<int>(n));
            parsed = parse_frame(parser, rx);
        }
        // A closed or failing read leaves the parse unfinished, ending the loop like a parse
        // error.
        if (parsed <= 0) break;
        if (done >= 0 && wake_up >= 0 && wake_ups.size() < 1000000) wake_ups.push_back(wake_up);
        ++done;
    }
    if (done >= 0) rates.finish(now_s(), static_cast<uint64_t>(done));
    close(fd);
    // True only when a measured trip was done.
    return done > 0;
}
