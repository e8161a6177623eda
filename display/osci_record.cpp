#include "display/osci_record.h"

#include <algorithm>
#include <cstring>

uint16_t video_dataA[RECORD_SAMPLES];
uint16_t video_dataB[RECORD_SAMPLES];

int interleave_data(int blocks, const uint16_t* raw, uint16_t* dest, int count, int start) {
    if (!raw || !dest || (blocks != 1 && blocks != 2 && blocks != 4)) return 0;
    uint16_t temp[RECORD_SAMPLES + 4];
    const uint16_t* a = raw;
    const uint16_t* b = raw + RECORD_BLOCK_WORDS;
    const uint16_t* c = raw + 2 * RECORD_BLOCK_WORDS;
    const uint16_t* d = raw + 3 * RECORD_BLOCK_WORDS;
    int written = 0;
    for (int i = 0; i < RECORD_BLOCK_WORDS && written <= count; ++i) {
        uint16_t round[4];
        switch (blocks) {
        case 4:
            round[0] = d[i], round[1] = a[i], round[2] = c[i], round[3] = b[i];
            break;
        case 2: // E = a, F = b: each delivered sample keeps its events on its first copy
            round[0] = b[i], round[1] = b[i] & SAMPLE_NO_EVENTS;
            round[2] = a[i], round[3] = a[i] & SAMPLE_NO_EVENTS;
            break;
        default:
            round[0] = a[i];
            round[1] = round[2] = round[3] = a[i] & SAMPLE_NO_EVENTS;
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
