// Fuzz target: exchange_frame and receive_frame over a scripted transport (serial or TCP),
// the reply stream arriving in pieces on a virtual clock, against the expected result
// worked out from the whole stream (reference.h). Input: a flags byte (bit 0 TCP, bit 1
// receive_frame, bit 2 no reply count wanted, bit 3 no reply buffer), reply_max, the
// request's order, the piece-size seed (255: all at once) and the piece-gap seed, then
// the stream.
#include "fuzz/reference.h"
#include "fuzz/scripted_runtime.h"
#include "link/serial_com.h"
#include "resources/panel_handles.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int CAPACITY = FRAME_MAX_WORDS;

struct Expected {
    int result;
    int count = -1; // reply_count afterwards (-1: untouched)
    std::size_t start = 0, size = 0;
};

Expected expect(const std::vector<uint8_t>& s, bool autosend_wait, int order, int reply_max, bool want_count,
                bool have_words) {
    if (reply_max > 0 && !have_words) return {LINK_CALL_ERROR};
    const reference::Found f = reference::first_frame(s);
    if (f.result == PARSE_NEED_MORE) return {autosend_wait ? LINK_STOP : LINK_RECEIVE_TIMEOUT};
    if (f.result == PARSE_TOO_LONG) return {LINK_HEADER_TOO_LONG};
    const std::size_t size = FRAME_HEADER_SIZE + get_u16le(&s[f.start + 4]);
    Expected e{0, -1, f.start, size};
    if (f.result == PARSE_BAD_CRC) return e.result = LINK_CRC_ERROR, e;
    if (size > static_cast<std::size_t>(FRAME_RECORD_SIZE)) return e.result = LINK_FRAME_TOO_LONG, e;
    const uint8_t reply_order = s[f.start + 1];
    const uint16_t value = get_u16le(&s[f.start + 2]);
    if (autosend_wait ? reply_order != 8 : reply_order == 0 && order != 0)
        return e.result = LINK_UNKNOWN_ORDER, e;
    if (want_count) {
        const int words = static_cast<int>(size - FRAME_HEADER_SIZE) / 2;
        if (have_words) {
            int n = words;
            if (reply_max >= 1 && n > reply_max) n = reply_max;
            e.count = n; // never more than the capacity: a frame of 520 bytes holds 256 words
            if (words < reply_max) return e.result = LINK_FRAME_SIZE, e;
        } else {
            e.count = 0;
        }
    }
    if (autosend_wait) return e.result = LINK_AUTOSEND, e;
    e.result = reply_order == 8 && value >= 1 && value <= 3 ? value + 2 : LINK_OK;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const bool tcp = data[0] & 1, autosend_wait = data[0] & 2, want_count = !(data[0] & 4),
               have_words = !(data[0] & 8);
    const int reply_max = data[1] == 255 ? 256 : data[1];
    const int order = data[2];
    const unsigned piece_seed = data[3], gap_seed = data[4];
    const std::vector<uint8_t> stream(data + 5, data + size);

    // The stream in pieces, all of them inside the receive window.
    std::vector<scripted::Chunk> chunks;
    double at = 0;
    for (std::size_t i = 0, k = 0; i < stream.size(); ++k) {
        // Seed 255: the whole stream at once (more than the receive buffer holds).
        const std::size_t wanted =
            piece_seed == 255 ? stream.size() : 1 + (piece_seed * 31 + k * 17) % (piece_seed % 200 + 1);
        const std::size_t piece = std::min(wanted, stream.size() - i);
        chunks.push_back({at, std::vector<uint8_t>(stream.begin() + static_cast<long>(i),
                                                   stream.begin() + static_cast<long>(i + piece))});
        i += piece;
        at = std::min(1.5, at + (gap_seed % 16) * 0.001 * ((k + gap_seed) % 3));
    }

    static bool once = [] {
        mpanel = 1;
        return true;
    }();
    (void)once;
    init_rs232(connect, 0, 0, -1);
    if (tcp)
        init_tcp(connect, 10001, "unit", 1);
    else
        init_rs232(connect, 1, 4, 1);
    if (connect.connected != 1) std::abort();

    // A request's reply comes after the request; autosend frames come from now on.
    scripted::reset(std::move(chunks), autosend_wait);
    uint16_t words[CAPACITY + 8];
    std::memset(words, 0xEE, sizeof words);
    int count = -1;
    int result;
    if (autosend_wait) {
        // The stream follows at once (there is no request); a stop press ends a wait that
        // never completes.
        scripted::stop_at(3.0);
        result = receive_frame(connect, nullptr, 0, have_words ? words : nullptr, reply_max,
                               want_count ? &count : nullptr, CAPACITY);
    } else {
        result = exchange_frame(connect, order, 0, nullptr, 0, have_words ? words : nullptr, reply_max,
                                want_count ? &count : nullptr, CAPACITY);
    }
    const Expected e = expect(stream, autosend_wait, order, reply_max, want_count, have_words);
    if (result != e.result || count != e.count) std::abort();
    if (e.size > 0 && std::memcmp(data_in, &stream[e.start], FRAME_HEADER_SIZE) != 0) std::abort();
    if (e.count > 0 &&
        std::memcmp(words, &stream[e.start + FRAME_HEADER_SIZE], 2 * static_cast<std::size_t>(e.count)) != 0)
        std::abort();
    if (words[CAPACITY] != 0xEEEE || exch_active != 0) std::abort();
    return 0;
}
