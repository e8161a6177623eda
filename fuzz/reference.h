#pragma once
// The receiver's expected behaviour over a whole byte stream, written as plainly as
// possible: the first position holding 0x55 whose 8 bytes check to CRC 0 starts the
// frame; its size is length + 8.

#include "link/frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

struct Found {
    int result = PARSE_NEED_MORE; // PARSE_NEED_MORE, PARSE_TOO_LONG, PARSE_BAD_CRC or the frame size
    std::size_t start = 0;        // where the header starts (unless PARSE_NEED_MORE)
};

inline Found first_frame(const std::vector<uint8_t>& s, std::size_t from = 0) {
    for (std::size_t p = from; p + FRAME_HEADER_SIZE <= s.size(); ++p) {
        if (s[p] != FRAME_START || crc8_update_stream(CRC8_INIT, &s[p], FRAME_HEADER_SIZE) != 0) continue;
        const std::size_t size = FRAME_HEADER_SIZE + get_u16le(&s[p + 4]);
        if (size > static_cast<std::size_t>(FRAME_MAX_SIZE)) return {PARSE_TOO_LONG, p};
        if (p + size > s.size()) return {PARSE_NEED_MORE, p};
        const uint8_t crc =
            crc8_update_stream(CRC8_INIT, &s[p + FRAME_HEADER_SIZE], size - FRAME_HEADER_SIZE);
        return {crc == s[p + 6] ? static_cast<int>(size) : PARSE_BAD_CRC, p};
    }
    return {};
}

} // namespace reference
