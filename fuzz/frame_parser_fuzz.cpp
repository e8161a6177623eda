// Fuzz target: the resumable frame parser, fed a stream in pieces of varying size and
// going on after every frame as the simulated unit does, against the plain reading of
// the whole stream (reference.h). The first input byte chooses the piece sizes.
#include "fuzz/reference.h"
#include "link/frame.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned piece_seed = data[0];
    const std::vector<uint8_t> stream(data + 1, data + size);

    // What the parser finds, frame after frame.
    Exch rx{};
    FrameParser parser;
    std::vector<std::pair<int, std::vector<uint8_t>>> got;
    std::size_t fed = 0;
    unsigned k = 0;
    for (;;) {
        if (rx.rx_count < 0 || rx.rx_count > FRAME_MAX_SIZE) std::abort();
        const int r = parse_frame(parser, rx);
        if (r == PARSE_NEED_MORE) {
            if (fed == stream.size()) break;
            const std::size_t piece = 1 + (piece_seed * 7 + ++k * 13) % (piece_seed % 64 + 1);
            const int n = static_cast<int>(std::min(piece, stream.size() - fed));
            fed += static_cast<std::size_t>(frame_feed(rx, stream.data() + fed, n));
            continue;
        }
        if (r == PARSE_TOO_LONG) {
            got.push_back({r, {}});
            frame_discard(parser, rx, 1);
            continue;
        }
        const int frame_size = r > 0 ? r : parser.expected_size;
        got.push_back({r, std::vector<uint8_t>(rx.rx_buf, rx.rx_buf + frame_size)});
        frame_discard(parser, rx, frame_size);
    }

    // What the plain reading finds.
    std::vector<std::pair<int, std::vector<uint8_t>>> want;
    std::size_t from = 0;
    for (;;) {
        const reference::Found f = reference::first_frame(stream, from);
        if (f.result == PARSE_NEED_MORE) break;
        if (f.result == PARSE_TOO_LONG) {
            want.push_back({f.result, {}});
            from = f.start + 1;
            continue;
        }
        const std::size_t frame_size = FRAME_HEADER_SIZE + get_u16le(&stream[f.start + 4]);
        want.push_back(
            {f.result, std::vector<uint8_t>(stream.begin() + static_cast<long>(f.start),
                                            stream.begin() + static_cast<long>(f.start + frame_size))});
        from = f.start + frame_size;
    }
    if (got != want) std::abort();
    return 0;
}
