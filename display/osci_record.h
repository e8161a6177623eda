#pragma once
// Oscillograph records: the sample word the unit delivers, the two assembled traces, and
// the assembly of a record from the 256-word blocks the unit is read in.

#include <cstdint>

inline constexpr int RECORD_SAMPLES = 1024;
inline constexpr int RECORD_BLOCK_WORDS = 256;

// Sample word: bits 0-11 analog value, 12 input IN0, 13 input IN1, 14 evaluation begin,
// 15 evaluation end.
inline constexpr uint16_t SAMPLE_ANALOG = 0x0FFF;
inline constexpr uint16_t SAMPLE_IN0 = 0x1000;
inline constexpr uint16_t SAMPLE_IN1 = 0x2000;
inline constexpr uint16_t SAMPLE_BEGIN = 0x4000;
inline constexpr uint16_t SAMPLE_END = 0x8000;
inline constexpr uint16_t SAMPLE_NO_EVENTS = 0x3FFF;

// The last assembled record of each channel (oldest sample first).
extern uint16_t video_dataA[RECORD_SAMPLES];
extern uint16_t video_dataB[RECORD_SAMPLES];

// Assembles one record into dest (count entries, 1024).
//
// blocks 4: raw holds the four phases A, B, C, D (read in that order, 256 words each);
// the record interleaves them D A C B. blocks 2: E then F, every delivered sample twice
// (F F E E). blocks 1: G, every sample four times. A repeated sample keeps its event bits
// on its first copy only, so that an event is drawn once.
//
// Then the record is rotated so that it starts at the unit's write position `start`, and
// moved left by the k = 4 / blocks entries of one delivered sample, the last k entries
// repeating the final one.
//
// Returns 1024 when dest holds the new record. dest is written only when the assembly
// filled exactly 1024 entries (count 1024) and `start` lies in 0..1023; otherwise, and for
// a block count other than 1, 2 or 4, it keeps the previous record and 0 is returned.
int interleave_data(int blocks, const uint16_t* raw, uint16_t* dest, int count, int start);

// The block count a record is read with for a horizontal zoom span: 512 → 2, 256 or
// 128 → 4, anything else → 1.
int video_block_count(int x_span);
