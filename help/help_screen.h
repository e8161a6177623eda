#pragma once
// Help-screen records: the texts of a help page and the simulated signals its animation
// page draws in two strip charts, and the simulation functions that produce those signals.
// Plain data and arithmetic; the pages themselves are in user_help.

namespace help {

constexpr int HELP_TEXT_LEN = 2048; // overview and detail texts, terminator included
constexpr int HELP_TITLE_LEN = 128; // chart titles
constexpr int HELP_NAME_LEN = 32;   // trace names (labels of the trace readouts)
constexpr int HELP_TRACES = 8;      // trace slots per chart
constexpr int HELP_TICKS = 4096;    // the tick count runs 0..4095

// Chart settings of a trace.
constexpr int HELP_TRANSPARENT = 0x1000000; // colour of a trace that is computed but not drawn
constexpr int HELP_BLUE = 0x0000FF;
constexpr int HELP_RED = 0xFF0000;
constexpr int HELP_THIN_LINE = 0, HELP_FAT_LINE = 5; // plot styles
constexpr int HELP_SOLID = 0, HELP_DASHED = 1;       // line styles

// A simulation function gets the tick count (0..4095), its own trace number (1..8) and the
// values of both charts; it returns its trace's new value and may change other values
// (the state a demonstration needs lives there). Called with a trace number outside 1..8
// it does nothing and returns 0.
using SimFunction = int (*)(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);

struct HelpScreen {
    char overview[HELP_TEXT_LEN];
    char detail[HELP_TEXT_LEN];
    int values1[HELP_TRACES]; // current value of each chart-1 trace (prepared: start values)
    int values2[HELP_TRACES];
    SimFunction funcs1[HELP_TRACES]; // computes trace k of chart 1, or nullptr
    SimFunction funcs2[HELP_TRACES];
    int count1; // traces drawn in chart 1; 0 = chart not used
    int colors1[HELP_TRACES];
    int plot_styles1[HELP_TRACES];
    int line_styles1[HELP_TRACES];
    char title1[HELP_TITLE_LEN];
    int axis1;
    char names[HELP_TRACES][HELP_NAME_LEN]; // labels of the chart-1 trace readouts
    int count2;
    int colors2[HELP_TRACES];
    int plot_styles2[HELP_TRACES];
    int line_styles2[HELP_TRACES];
    char title2[HELP_TITLE_LEN];
    int axis2;
};

// The prepared screens; every help request starts from a copy of one of them.
extern const HelpScreen std_helpscr_noVisual;
extern const HelpScreen helpscr_RAW_NORM;
extern const HelpScreen helpscr_MIN_MAX;
extern const HelpScreen helpscr_TRIGG_COUNT;

// Copies a whole record: texts up to 2047 characters, names up to 31, always terminated.
void copy_helpscr(HelpScreen* destination, const HelpScreen* source);
// Puts a text into one of the record's text fields (cut to fit, terminated).
void set_help_text(char (&field)[HELP_TEXT_LEN], const char* text);

// One animation step on the record's values: the chart-1 functions for k = 1..8 in order,
// then the chart-2 functions; each result goes into its own trace's slot.
void step_helpscr(HelpScreen* screen, int tick);
// The tick count after `tick` (wraps from 4095 to 0).
inline int next_tick(int tick) {
    return (tick + 1) % HELP_TICKS;
}

// The simulation functions.
int raw_ramp(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int sine_of_fifth(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int max_of_1st_value_step_in_third(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int decr_2nd_every_16(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int norm_1st_with_2nd_value(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int schwebung(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int max_of_1st_value(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int min_of_1st_value(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int reset_2nd_3rd(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int reset_2nd_3rd_digital(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int val_sine(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int trigger_lvl(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int count_trigg_low(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int compare_1st_2nd(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int reset_cntr_value(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);
int dummy(int tick, int trace, int chart1[HELP_TRACES], int chart2[HELP_TRACES]);

} // namespace help
