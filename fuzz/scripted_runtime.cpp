// The runtime functions the link uses, on a script (see scripted_runtime.h).
#include "fuzz/scripted_runtime.h"

#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "runtime/serial_port.h"
#include "runtime/tcp_client.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>

namespace {

struct State {
    std::vector<scripted::Chunk> chunks;
    std::size_t next_chunk = 0; // first chunk not yet arrived
    std::deque<uint8_t> arrived;
    double clock = 0, sent_at = -1, stop_at = -1;
    bool stop_posted = false;
    std::vector<uint8_t> written;
    rt::TcpCallback handler = nullptr;
    void* handler_data = nullptr;
    bool watching = true, com_open = false;
    std::deque<std::array<int, 3>> events;
};
State& S() {
    static State s;
    return s;
}

// Chunks whose time has come join the arrived bytes.
void arrive() {
    // Chunk times count from sent_at, so nothing arrives before a write or a from-now reset. For
    // example, with sent_at 2.0, a chunk at 0.5 joins once the clock reaches 2.5. The stop event
    // is queued at most once per script.
    State& s = S();
    if (s.sent_at < 0) return;
    while (s.next_chunk < s.chunks.size() && s.sent_at + s.chunks[s.next_chunk].at <= s.clock) {
        const auto& b = s.chunks[s.next_chunk++].bytes;
        s.arrived.insert(s.arrived.end(), b.begin(), b.end());
    }
    if (s.stop_at >= 0 && !s.stop_posted && s.clock >= s.stop_at) {
        s.stop_posted = true;
        s.events.push_back({mpanel, CBTN_STOP, rt::EVT_PROGRAMMER});
    }
}

double next_event_time() {
    State& s = S();
    // 1e30 stands for "nothing pending", so pass then runs the whole wait it was given.
    double t = 1e30;
    if (s.sent_at >= 0 && s.next_chunk < s.chunks.size()) t = s.sent_at + s.chunks[s.next_chunk].at;
    if (s.stop_at >= 0 && !s.stop_posted) t = std::min(t, s.stop_at);
    return t;
}

// Time passes until the next chunk or the end of the wait, whichever comes first.
void pass(double max_seconds) {
    State& s = S();
    // The clock always moves at least 1e-6, so a caller that polls with a zero wait still makes
    // progress. For example, with the clock at 1.0, a 2 s wait and the next chunk due at 1.3, the
    // clock goes to 1.3 rather than 3.0.
    const double until = s.clock + std::max(max_seconds, 1e-6);
    s.clock = std::max(s.clock + 1e-6, std::min(until, next_event_time()));
    arrive();
}

int take(void* buffer, int count) {
    State& s = S();
    // Copies at most count bytes from the front, in arrival order. It returns 0 when nothing is
    // waiting.
    const int n = std::min<int>(count, static_cast<int>(s.arrived.size()));
    std::copy_n(s.arrived.begin(), n, static_cast<uint8_t*>(buffer));
    s.arrived.erase(s.arrived.begin(), s.arrived.begin() + n);
    return n;
}

// The TCP data-ready handler runs while bytes wait and it takes some.
void dispatch() {
    State& s = S();
    arrive();
    // The loop stops when no handler is set, input watching is off, or every arrived byte has been
    // taken.
    while (s.handler && s.watching && !s.arrived.empty()) {
        const std::size_t before = s.arrived.size();
        s.handler(1, rt::TCP_DATAREADY, 0, s.handler_data);
        if (s.arrived.size() == before) break; // no room: the bytes wait
    }
}

} // namespace

namespace scripted {
void reset(std::vector<Chunk> chunks, bool from_now) {
    State& s = S();
    s.chunks = std::move(chunks);
    s.next_chunk = 0;
    s.arrived.clear();
    // Frames the unit sends on its own are timed from the current clock. Otherwise timing starts
    // at the next com_write or tcp_write. The clock itself is never reset, so times stay relative.
    s.sent_at = from_now ? s.clock : -1;
    s.stop_at = -1;
    s.stop_posted = false;
    s.written.clear();
    s.events.clear();
}
const std::vector<uint8_t>& written() {
    return S().written;
}
double now() {
    return S().clock;
}
void stop_at(double seconds) {
    // Relative to the current virtual clock, not to the write.
    S().stop_at = seconds < 0 ? -1 : S().clock + seconds;
}
} // namespace scripted

namespace rt {

// ---- clock and events ----
double timer_seconds() {
    return S().clock;
}
void sleep_seconds(double seconds) {
    // A negative sleep is treated as zero, so the clock never goes back.
    S().clock += std::max(seconds, 0.0);
    arrive();
}
void wait_for_events(double max_seconds) {
    pass(max_seconds);
    dispatch();
}
void process_system_events() {
    dispatch();
}
bool get_user_event(int* panel, int* control, int* event) {
    dispatch();
    State& s = S();
    if (s.events.empty()) return false;
    const auto e = s.events.front();
    s.events.pop_front();
    *panel = e[0];
    *control = e[1];
    *event = e[2];
    return true;
}

// ---- serial port ----
int open_com_config(int, const std::string&, long, int, int, int, int, int) {
    S().com_open = true;
    return 0;
}
int close_com(int) {
    S().com_open = false;
    return 0;
}
bool com_is_open(int) {
    return S().com_open;
}
int set_com_time(int, double) {
    return 0;
}
int set_cts_mode(int, bool) {
    return 0;
}
int set_x_mode(int, bool) {
    return 0;
}
int com_flush_in(int) {
    arrive();
    S().arrived.clear();
    return 0;
}
int com_flush_out(int) {
    return 0;
}
int com_write(int, const void* bytes, int count) {
    State& s = S();
    // Each write replaces the recorded request and restarts the chunk timing from now.
    s.written.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    s.sent_at = s.clock;
    return count;
}
int com_read(int, void* buffer, int count) {
    arrive();
    return take(buffer, count);
}
int com_in_q_len(int) {
    arrive();
    return static_cast<int>(S().arrived.size());
}
int com_out_q_len(int) {
    return 0;
}
bool com_wait_input(int, double max_seconds) {
    arrive();
    // Returns at once if bytes are already waiting. Otherwise the wait may end early, at the next
    // chunk or stop time.
    if (!S().arrived.empty()) return true;
    pass(max_seconds);
    return !S().arrived.empty();
}
int get_com_stat(int) {
    return 0;
}
int return_rs232_err() {
    return 0;
}

// ---- TCP client ----
int tcp_connect(const std::string&, int, int, TcpCallback handler, void* handler_data) {
    S().handler = handler;
    S().handler_data = handler_data;
    // Always reports a successful connection and keeps the handler that dispatch calls for
    // data-ready events.
    return 1;
}
int tcp_write(unsigned, const void* bytes, int count, int) {
    return com_write(0, bytes, count);
}
int tcp_read(unsigned, void* buffer, int count, int) {
    arrive();
    return take(buffer, count);
}
int tcp_discard_input(unsigned) {
    arrive();
    // Returns how many bytes were dropped, counting chunks whose time had already come.
    const int n = static_cast<int>(S().arrived.size());
    S().arrived.clear();
    return n;
}
bool tcp_wait_input(unsigned, double max_seconds) {
    arrive();
    // Bytes reach the link through the data-ready handler, as on a real TCP connection. The result
    // is true even if the handler takes nothing.
    if (S().arrived.empty()) pass(max_seconds);
    if (S().arrived.empty()) return false;
    dispatch();
    return true;
}
void tcp_watch_input(unsigned, bool watch) {
    S().watching = watch;
}
int tcp_disconnect(unsigned) {
    return 0;
}
std::string tcp_error_text(int) {
    return "scripted";
}

} // namespace rt
