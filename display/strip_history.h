#pragma once
// The strip chart's data side: the history of the last 128 live frames (stc_data), the
// trace record (traces), the look of the 24 traces, and the per-frame work that appends a
// frame and works out the y range. Core code: no Qt, no runtime layer; the per-frame path
// moves the fixed history by one row and allocates nothing.

#include "display/live_frame.h"
#include "parameters/para_record.h"

#include <cstdint>

inline constexpr int STC_ROWS = 128;
inline constexpr int STC_COLS = 24;
inline constexpr int STC_CHANNEL_COLS = 12; // channel B's columns follow channel A's
inline constexpr int TRACE_FLAGS = 14;
inline constexpr double STC_Y_MAX = 4095.0;

// Columns of a channel (add STC_CHANNEL_COLS for channel B).
enum StcColumn : int {
    STC_RAW = 0,
    STC_MAX_RAW = 1,
    STC_VALUE = 2, // val, filt or deriv: see live_value_source
    STC_LEVEL1 = 3,
    STC_LEVEL2 = 4,
    STC_MIN = 5,
    STC_MAX = 6,
    STC_COUNTER = 7,
    STC_RESULT = 8,
    STC_REFERENCE = 9,
    STC_TOL_HIGH = 10,
    STC_TOL_LOW = 11,
};

// Oldest row first, newest (row 127) last.
using StcHistory = double[STC_ROWS][STC_COLS];
extern StcHistory stc_data;

// Trace visibility flags and zoom spans.
struct Traces {
    int32_t show_flags[TRACE_FLAGS];
    int32_t y_span;
    int32_t x_span;
    int32_t osci_y_span;
    int32_t osci_x_span;
    double y_floor;
    double reserved;
};
static_assert(sizeof(Traces) == 88);

// Value A and value B shown, full scale on both axes.
inline constexpr Traces TRACES_INITIAL = {
    {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 4096, 1024, 4096, 1024, 0.0, 0.0};
extern Traces traces;

// Ring values of the two zoom rings.
inline constexpr int XSCALE_FULL = 1024, XSCALE_MED1 = 512, XSCALE_MED2 = 256, XSCALE_FAST = 128;
inline constexpr int YSCALE_FULL = 4096, YSCALE_1024 = 1024, YSCALE_256 = 256, YSCALE_MAX_ZOOM = 32;

inline constexpr int LINE_SOLID = 0, LINE_DASH = 1, LINE_DOT = 2, LINE_DASH_DOT = 3;
// Measured values are drawn with point markers (5); lines for raw, levels and references
// carry none (0).
inline constexpr int POINT_PLAIN = 0, POINT_MARKED = 5;
inline constexpr int TRACE_NEVER = -1;

struct TraceStyle {
    uint8_t r, g, b;
    int8_t line_style;
    int8_t point_style;
    int8_t flag;     // index into Traces::show_flags, or TRACE_NEVER
    bool takes_part; // the column's mean shapes the automatic y range
};

inline constexpr TraceStyle trace_styles[STC_COLS] = {
    {0, 0, 51, LINE_SOLID, POINT_PLAIN, 0, true},            // raw A
    {0, 0, 102, LINE_DASH, POINT_PLAIN, 1, false},           // max raw A
    {0, 0, 255, LINE_SOLID, POINT_MARKED, 2, true},          // value A
    {0, 0, 255, LINE_DASH, POINT_PLAIN, 2, false},           // level 1 A
    {0, 0, 255, LINE_DASH, POINT_PLAIN, TRACE_NEVER, false}, // level 2 A
    {51, 0, 102, LINE_DASH_DOT, POINT_MARKED, 3, true},      // min A
    {102, 0, 204, LINE_SOLID, POINT_MARKED, 4, true},        // max A
    {153, 0, 153, LINE_SOLID, POINT_MARKED, 5, true},        // counter A
    {255, 0, 0, LINE_SOLID, POINT_MARKED, 6, true},          // result A
    {255, 0, 0, LINE_SOLID, POINT_PLAIN, 6, false},          // reference A
    {255, 0, 0, LINE_DOT, POINT_PLAIN, 6, false},            // reference + high tolerance A
    {255, 0, 0, LINE_DOT, POINT_PLAIN, 6, false},            // reference − low tolerance A
    {0, 51, 0, LINE_SOLID, POINT_PLAIN, 7, true},            // raw B
    {0, 102, 0, LINE_DASH, POINT_PLAIN, 8, false},           // max raw B
    {0, 255, 0, LINE_SOLID, POINT_MARKED, 9, true},          // value B
    {0, 255, 0, LINE_DASH, POINT_PLAIN, 9, false},           // level 1 B
    {0, 255, 0, LINE_DASH, POINT_PLAIN, TRACE_NEVER, false}, // level 2 B
    {51, 102, 0, LINE_DASH_DOT, POINT_MARKED, 10, true},     // min B
    {102, 204, 0, LINE_SOLID, POINT_MARKED, 11, true},       // max B
    {0, 153, 153, LINE_SOLID, POINT_MARKED, 12, true},       // counter B
    {255, 153, 0, LINE_SOLID, POINT_MARKED, 13, true},       // result B
    {255, 153, 0, LINE_SOLID, POINT_PLAIN, 13, false},       // reference B
    {255, 153, 0, LINE_DOT, POINT_PLAIN, 13, false},         // reference + high tolerance B
    {255, 153, 0, LINE_DOT, POINT_PLAIN, 13, false},         // reference − low tolerance B
};

inline bool trace_visible(const Traces& t, int column) {
    const int flag = trace_styles[column].flag;
    return flag != TRACE_NEVER && t.show_flags[flag] != 0;
}

// Which of a channel's values is "the" value: filtered when the channel uses its filter
// output, else the derivation when that is switched on, else the normalised value. The
// live numerics show the same choice.
enum class ValueSource { Val, Filt, Deriv };
ValueSource live_value_source(const ParaRecord& para, int channel);

inline int stc_points_per_screen(int x_span) {
    return (x_span >> 3) + 1;
}

struct StcRange {
    double lower;
    double upper;
};

// The y range a freshly configured strip chart starts with.
StcRange stc_configured_range(const Traces& t);

// Row of the history for one frame; value column and tolerances come from para.
void stc_build_row(const LiveFrame& frame, const ParaRecord& para, double* row);

// Automatic y range: the means of the visible measured columns widened by y_span on both
// sides, within 0..4095. With no such column the range collapses to 2046.5..2047.5 (or
// 0..4095 when the margin covers the whole scale).
StcRange stc_bounds(const StcHistory& history, const Traces& t);

// Once per frame: drops the oldest row, appends the frame as row 127, returns the new range.
StcRange stc_append(StcHistory& history, const LiveFrame& frame, const ParaRecord& para, const Traces& t);
