#pragma once
// The analog output's transfer curve: output = factor · input + offset, clipped to the
// output's codes 0..4095 (0..10 V). A factor is the record's AnaoutScaling: gain m, binary
// shift e and offset; slope = m · 2^e / 32768. Core code: no Qt, no runtime layer.

#include "parameters/para_record.h"

#include <cstdint>
#include <vector>

inline constexpr int ANAOUT_MAX = 4095;                               // largest input and output code
inline constexpr int ANAOUT_MID = 2048;                               // 5 V
inline constexpr int ANAOUT_SOURCES = 12;                             // RING_ANALOGOUTMODE values 0..11
inline constexpr double ANAOUT_VOLTS_PER_CODE = 0.002442002442002442; // 10 / 4095

// Sources of RING_ANALOGOUTMODE that have scaling modes beyond "NO SCALE".
inline constexpr int ANAOUT_RESULT_A = 1;
inline constexpr int ANAOUT_RESULT_B = 2;

// Scaling modes. 1 (keep the factor) and -1 (output 0) are used internally only.
enum AnaoutMode : int {
    ANAOUT_ZERO = -1,
    ANAOUT_NO_SCALE = 0,
    ANAOUT_MANUAL = 1,
    ANAOUT_ZOOM_TOLERANCE = 2,
    ANAOUT_REF_X1 = 3,
    ANAOUT_REF_X2 = 4,
    ANAOUT_REF_X4 = 5,
    ANAOUT_INV_X1 = 6,
    ANAOUT_INV_X2 = 7,
    ANAOUT_INV_X4 = 8,
};

struct XYPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const XYPoint&, const XYPoint&) = default;
};

// The output code the unit gives for input x: (x · m) shifted right by 15 − e (left when
// that is negative), plus the offset, clipped to 0..4095. Any record gives a defined result.
int anaout_output(const AnaoutScaling& f, int x);

// End points of a factor's line in the box 0..4095 × 0..4095: the first where it enters,
// the second where it leaves. Both stay (0, 0) for a flat line or one that misses the box.
void factor_to_xy(const AnaoutScaling& f, XYPoint& first, XYPoint& second);

// The factor of the line through two points; all zero (constant 0 V) when the points share
// their output or their input.
void xy_to_factor(AnaoutScaling& f, const XYPoint& first, const XYPoint& second);

// The tolerance window of a teach set in input codes: lower = reference − lower tolerance
// (at least 0), upper = reference + upper tolerance (at most 4095), integer parts.
struct ToleranceWindow {
    int32_t lower = 0, upper = 0; // 16.16 fixed point
    int lo = 0, hi = 0;           // integer parts
};
ToleranceWindow tolerance_window(const TeachSet& ref);

// Sets f for a scaling mode with the reference values ref (modes 2..8). Returns false when
// f is left as it was: mode 1, an unknown mode, or a tolerance window less than one input
// code wide (or reversed), which no line can map to full scale.
bool anaout_factor_for_mode(int mode, const TeachSet& ref, AnaoutScaling& f);

// The scaling list: kind 0 only "NO SCALE", 1 the full list of the two result sources.
struct ZoomItem {
    const char* label;
    int value;
};
std::vector<ZoomItem> zoom_list(int kind);
// The list a source offers: the full one for RESULT A and RESULT B.
int zoom_list_kind(int source);

// What a change of source or scaling does to the four factors F0..F3 of the record: the mode
// each gets and whose reference values it uses (0 = A, 1 = B), and which list the scaling
// ring then holds (-1 unchanged, 0 short, 1 full). F0 is shown, the others only computed.
struct FactorPlan {
    int mode = 0;
    int channel = 0;
};
struct AnaoutPlan {
    FactorPlan f[ANAOUT_SCALINGS];
    int list = -1;
};
AnaoutPlan anaout_plan(bool scaling_changed, int source, int scaling_mode);
