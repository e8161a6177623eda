#include "help/help_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace help {

namespace {

bool valid(int trace) {
    return trace >= 1 && trace <= HELP_TRACES;
}

// Values of chart 1 named as the demonstrations use them: A(1) .. A(8).
struct Chart {
    int* v;
    int& operator()(int k) const { return v[k - 1]; }
};

// sin(2π (t mod period) / period)
double phase_sine(int tick, int period) {
    return std::sin(2.0 * std::numbers::pi * (tick % period) / period);
}

template <size_t N> void put(char (&field)[N], const char* text) {
    std::strncpy(field, text ? text : "", N - 1);
    field[N - 1] = '\0';
}

struct TraceLook {
    const char* name;
    SimFunction func;
    int color, plot_style, line_style;
};

constexpr const char* NO_VISUAL = "No visualisation available.";

// A record with every name ".", both titles "No visualisation available." and the charts'
// axis settings (0 for chart 1, 1 for chart 2).
HelpScreen blank_screen() {
    HelpScreen s{};
    for (auto& name : s.names) put(name, ".");
    put(s.title1, NO_VISUAL);
    put(s.title2, NO_VISUAL);
    s.axis1 = 0;
    s.axis2 = 1;
    return s;
}

// An animated screen: chart 1 starts at 1, 1, 1, 1, then 0; chart 2 at 0. `drawn1` and
// `drawn2` are the trace counts; further slots compute state without being drawn.
HelpScreen animated_screen(std::initializer_list<TraceLook> chart1, int drawn1, const char* title1,
                           std::initializer_list<TraceLook> chart2, int drawn2, const char* title2) {
    HelpScreen s = blank_screen();
    for (int k = 0; k < 4; ++k) s.values1[k] = 1;
    int k = 0;
    for (const TraceLook& t : chart1) {
        if (t.name) put(s.names[k], t.name);
        s.funcs1[k] = t.func;
        s.colors1[k] = t.color;
        s.plot_styles1[k] = t.plot_style;
        s.line_styles1[k] = t.line_style;
        ++k;
    }
    k = 0;
    for (const TraceLook& t : chart2) {
        s.funcs2[k] = t.func;
        s.colors2[k] = t.color;
        s.plot_styles2[k] = t.plot_style;
        s.line_styles2[k] = t.line_style;
        ++k;
    }
    s.count1 = drawn1;
    s.count2 = drawn2;
    put(s.title1, title1);
    put(s.title2, title2);
    return s;
}

} // namespace

const HelpScreen std_helpscr_noVisual = blank_screen();

const HelpScreen helpscr_RAW_NORM = animated_screen(
    {
        {"RAW", sine_of_fifth, HELP_BLUE, HELP_FAT_LINE, HELP_SOLID},
        {"max{RAW}", max_of_1st_value_step_in_third, HELP_BLUE, HELP_THIN_LINE, HELP_DASHED},
        {"step", decr_2nd_every_16, HELP_RED, HELP_THIN_LINE, HELP_DASHED},
        {"NORM", norm_1st_with_2nd_value, HELP_RED, HELP_FAT_LINE, HELP_SOLID},
        {nullptr, raw_ramp, 0, 0, 0},
    },
    4, "RAW value (fat blue), max{RAW} value (blue dash) and NORM value (RED)", {}, 0, NO_VISUAL);

const HelpScreen helpscr_MIN_MAX = animated_screen(
    {
        {"NORM", schwebung, HELP_BLUE, HELP_FAT_LINE, HELP_SOLID},
        {"max{NORM}", max_of_1st_value, HELP_RED, HELP_THIN_LINE, HELP_DASHED},
        {"min{NORM}", min_of_1st_value, HELP_RED, HELP_THIN_LINE, HELP_DASHED},
        {nullptr, reset_2nd_3rd, 0, 0, 0},
    },
    3, "NORM value (blue), max{NORM} value (red) and min{NORM} value (red)",
    {
        {nullptr, reset_2nd_3rd_digital, HELP_RED, HELP_FAT_LINE, HELP_SOLID},
    },
    1, "Reset signal (red)");

const HelpScreen helpscr_TRIGG_COUNT = animated_screen(
    {
        {"NORM", val_sine, HELP_RED, HELP_FAT_LINE, HELP_SOLID},
        {"TRIG-LVL", trigger_lvl, HELP_BLUE, HELP_THIN_LINE, HELP_DASHED},
        {"CNTR", count_trigg_low, HELP_TRANSPARENT, HELP_THIN_LINE, HELP_SOLID},
        {nullptr, compare_1st_2nd, 0, 0, 0},
    },
    3, "NORM value (red), triggerlevel (blue)",
    {
        {nullptr, nullptr, HELP_BLUE, HELP_FAT_LINE, HELP_SOLID}, // written by compare_1st_2nd
        {nullptr, reset_cntr_value, HELP_RED, HELP_FAT_LINE, HELP_SOLID},
    },
    2, "Trigger signal (blue), reset signal (red)");

void copy_helpscr(HelpScreen* destination, const HelpScreen* source) {
    if (!destination || !source || destination == source) return;
    *destination = *source;
    // Texts are cut to their fields whatever the source held.
    destination->overview[HELP_TEXT_LEN - 1] = '\0';
    destination->detail[HELP_TEXT_LEN - 1] = '\0';
    destination->title1[HELP_TITLE_LEN - 1] = '\0';
    destination->title2[HELP_TITLE_LEN - 1] = '\0';
    for (auto& name : destination->names) name[HELP_NAME_LEN - 1] = '\0';
}

void set_help_text(char (&field)[HELP_TEXT_LEN], const char* text) {
    put(field, text);
}

void step_helpscr(HelpScreen* s, int tick) {
    for (int k = 1; k <= HELP_TRACES; ++k)
        if (s->funcs1[k - 1]) s->values1[k - 1] = s->funcs1[k - 1](tick, k, s->values1, s->values2);
    for (int k = 1; k <= HELP_TRACES; ++k)
        if (s->funcs2[k - 1]) s->values2[k - 1] = s->funcs2[k - 1](tick, k, s->values1, s->values2);
}

// ---- simulation functions ------------------------------------------------------------------
// t = tick, own = the function's own chart-1 slot, A(k) = chart-1 value k, B1 = chart-2 value 1.

// Envelope: down from 3072 to 1024 in steps of 16, held, up again, held; period 512 ticks.
int raw_ramp(int t, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const int own = a1[trace - 1], p = t % 512;
    if (p >= 17 && p <= 144) return own < 1041 ? 1024 : own - 16;
    if (p >= 145 && p <= 272) return 1024;
    if (p >= 273 && p <= 400) return own < 3056 ? own + 16 : 3072;
    return 3072;
}

// A sine of 1/16 of the envelope (value 5) around half the envelope.
int sine_of_fifth(int t, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace) || trace == 5) return 0;
    const Chart A{a1};
    return A(5) / 2 + static_cast<int>(std::trunc(phase_sine(t, 16) * (A(5) / 16)));
}

// The running maximum of value 1; a new peak restarts the decay step (value 3) at 1.
int max_of_1st_value_step_in_third(int, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const Chart A{a1};
    if (A(trace) < A(1)) A(3) = 1;
    return std::max(A(1), A(trace));
}

// Every 16 ticks (on ticks 4, 20, 36, ...) the maximum (value 2) decays by the step, which
// then doubles (a step above 1024 falls back to 1024); once the maximum falls below value 1
// it is set to it and the step restarts at 1.
int decr_2nd_every_16(int t, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const Chart A{a1};
    int own = A(trace);
    if ((t + 12) % 16 != 0) return own;
    A(2) = A(2) - own;
    if (A(2) < A(1)) {
        A(2) = A(1);
        own = 1;
    } else {
        own = own <= 1024 ? 2 * own : 1024;
    }
    return own;
}

// Value 1 normalised to the maximum (value 2) mapping to 4095.
int norm_1st_with_2nd_value(int, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const Chart A{a1};
    const long long d = A(2) == 0 ? 1 : A(2);
    const long long v = static_cast<long long>(A(1)) * 4095 / d;
    return static_cast<int>(std::clamp(v, 0LL, 4095LL));
}

// A beat: the sum of two sines of 8 and 64 ticks around 2048.
int schwebung(int t, int trace, int[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return static_cast<int>(std::trunc(2048.0 + 768.0 * (phase_sine(t, 8) + phase_sine(t, 64))));
}

int max_of_1st_value(int, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return std::max(a1[0], a1[trace - 1]);
}

int min_of_1st_value(int, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return std::min(a1[0], a1[trace - 1]);
}

// Every 64 ticks the maximum and minimum (values 2 and 3) are set to the signal.
int reset_2nd_3rd(int t, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (trace < 3 || trace > HELP_TRACES) return 0;
    const Chart A{a1};
    if (t % 64 == 32) {
        A(3) = A(1);
        A(2) = A(1);
    }
    return 0;
}

// The reset of reset_2nd_3rd as a two-level signal.
int reset_2nd_3rd_digital(int t, int trace, int[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return t % 64 <= 32 ? 2925 : 3510;
}

int val_sine(int t, int trace, int[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return static_cast<int>(std::trunc(phase_sine(t, 16) * 1536)) + 2048;
}

int trigger_lvl(int, int trace, int[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    return 3072;
}

// Counts in value 3 the ticks on which the signal (value 1) is above the level (value 2)
// while it was not on the tick before (value 4, still the previous tick's comparison).
int count_trigg_low(int, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const Chart A{a1};
    if (A(2) < A(1) && A(4) < 1) A(3) = A(3) + 1;
    return A(3);
}

// Signal minus level; chart-2 value 1 shows the comparison as a two-level signal.
int compare_1st_2nd(int, int trace, int a1[HELP_TRACES], int a2[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const Chart A{a1};
    const int own = A(1) - A(2);
    a2[0] = own < 0 ? 2925 : 3510;
    return own;
}

// Clears the counter (value 3) every 128 ticks and shows the clearing as a two-level signal.
int reset_cntr_value(int t, int trace, int a1[HELP_TRACES], int[HELP_TRACES]) {
    if (!valid(trace)) return 0;
    const int q = (t + 4) % 128;
    if (q < 64) return 1755;
    if (q == 64) a1[2] = 0;
    return 2340;
}

int dummy(int, int, int[HELP_TRACES], int[HELP_TRACES]) {
    return 0;
}

} // namespace help
