#pragma once
// Helpers shared by the simulator's tests: replies parsed with the link's own parser.

#include "link/frame.h"

#include <cstdint>
#include <vector>

namespace simtest {

struct Parsed {
    int result = 0; // size of the frame (> 0), PARSE_BAD_CRC, or 0 when none was complete
    uint8_t order = 0;
    uint16_t value = 0;
    std::vector<uint16_t> words;
};

// Parses every frame in bytes, the way the PC's receiver synchronises.
inline std::vector<Parsed> parse_all(const std::vector<uint8_t>& bytes) {
    std::vector<Parsed> out;
    Exch rx{};
    FrameParser parser;
    std::size_t used = 0;
    while (used < bytes.size() || rx.rx_count > 0) {
        const int fed = frame_feed(rx, bytes.data() + used, static_cast<int>(bytes.size() - used));
        used += static_cast<std::size_t>(fed);
        const int r = parse_frame(parser, rx);
        if (r == PARSE_NEED_MORE) {
            if (fed == 0) break;
            continue;
        }
        if (r == PARSE_TOO_LONG) {
            frame_discard(parser, rx, 1);
            continue;
        }
        Parsed p;
        p.result = r;
        p.order = frame_order(rx.rx_buf);
        p.value = frame_value(rx.rx_buf);
        const int n = frame_length(rx.rx_buf) / 2;
        for (int i = 0; i < n && r > 0; ++i)
            p.words.push_back(get_u16le(rx.rx_buf + FRAME_HEADER_SIZE + 2 * i));
        out.push_back(p);
        frame_discard(parser, rx, r > 0 ? r : parser.expected_size);
    }
    return out;
}

} // namespace simtest
