#include "display/osci_record.h"

#include <algorithm>
#include <cstring>

uint16_t video_dataA[RECORD_SAMPLES];
uint16_t video_dataB[RECORD_SAMPLES];

int interleave_data(int blocks, const uint16_t* raw, uint16_t* dest, int count, int start) {
    if (!raw || !dest || (blocks != 1 && blocks != 2 && blocks != 4)) return 0;
    uint16_t temp[RECORD_SAMPLES + 4];
    // Blocks in reading order; only as many as were read are touched.
    auto block = [raw](int k, int i) { return raw[k * RECORD_BLOCK_WORDS + i]; };
    int written = 0;
    for (int i = 0; i < RECORD_BLOCK_WORDS && written <= count; ++i) {
        uint16_t round[4];
        switch (blocks) {
        case 4:
            round[0] = block(3, i), round[1] = block(0, i), round[2] = block(2, i), round[3] = block(1, i);
            break;
        case 2: // E read first, F last: each delivered sample keeps its events on its first copy
            round[0] = block(1, i), round[1] = block(1, i) & SAMPLE_NO_EVENTS;
            round[2] = block(0, i), round[3] = block(0, i) & SAMPLE_NO_EVENTS;
            break;
        default:
            round[0] = block(0, i);
            round[1] = round[2] = round[3] = block(0, i) & SAMPLE_NO_EVENTS;
            break;
        }
        std::memcpy(temp + written, round, sizeof round);
        written += 4;
    }
    // A record of any other length, or one whose write position lies outside it, would
    // be read or written past the 1024 entries: the previous record stays.
    if (written != RECORD_SAMPLES || count != RECORD_SAMPLES || start < 0 || start >= RECORD_SAMPLES)
        return 0;

    std::copy(temp + start, temp + RECORD_SAMPLES, dest);
    std::copy(temp, temp + start, dest + (RECORD_SAMPLES - start));
    const int k = 4 / blocks;
    std::memmove(dest, dest + k, sizeof(uint16_t) * (RECORD_SAMPLES - k));
    std::fill(dest + (RECORD_SAMPLES - k), dest + RECORD_SAMPLES, dest[RECORD_SAMPLES - 1 - k]);
    return RECORD_SAMPLES;
}

int video_block_count(int x_span) {
    switch (x_span) {
    case 512:
        return 2;
    case 256:
    case 128:
        return 4;
    default:
        return 1;
    }
}
