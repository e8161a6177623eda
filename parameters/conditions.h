#pragma once
// Conditions of the control unit: the names of the signal bits, the two stored forms
// (condition_words, event_condition), their texts as the condition rings carry them, the
// fixed vocabulary of ring items and the names of the evaluation modes. Core code: plain
// functions over words and texts, no Qt, no runtime layer (condition_rings.h puts them on
// the rings).
//
// Text form: one group per word of the general (7-word) form, four upper-case hex digits
// and "*": "0000*0000*0000*0002*0000*0000*0000*" is the event "IN0 rising edge". A span
// (an evaluation interval) is the event it starts from, ">", and the condition that ends
// or sustains it.

#include "parameters/para_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- bit names ---------------------------------------------------------------------------
inline constexpr int BIT_NAME_SIZE = 32;
extern const char reg0_bitstr_stat[14][BIT_NAME_SIZE];
extern const char reg0_bitstr_evnt[14][BIT_NAME_SIZE];
extern const char reg1_bitstr_stat[8][BIT_NAME_SIZE];
extern const char reg1_bitstr_evnt[8][BIT_NAME_SIZE];
extern const char reg2_bitstr_stat[10][BIT_NAME_SIZE];
extern const char reg2_bitstr_evnt[10][BIT_NAME_SIZE];
// Combination of the bits of a condition_words (its word 6): OR, AND, NOR, NAND.
extern const char bitcomb[4][6];

// Names of the evaluation modes, index = mode (0 "NULL", 1..21); the parameter file lists them.
inline constexpr int EVAL_MODES = 22;
extern const char eval_modes_options[EVAL_MODES][32];

// ---- stored forms ------------------------------------------------------------------------
// condition_words: 0..2 status bits of registers 0..2, 3..5 event bits of registers 0..2,
// 6 combination (bitcomb). event_condition: the event bits of registers 0..2 alone.
using condition_words = uint16_t[COND_WORDS];
using event_condition = uint16_t[EVENT_COND_WORDS];

// How a stored condition is held (and which of its bits a parameter file keeps):
// 0, 1, 8, 9 event_condition; 6, 7 condition_words; 3 and 5 read the start event and the
// status condition of a span text; 2 and 4 read nothing.
enum ConditionKind : int {
    COND_KIND_EVENT = 0,      // timer and evaluation-begin conditions
    COND_KIND_EVENT_RES = 1,  // as 0 plus register 2
    COND_KIND_NONE_A = 2,     // reads nothing
    COND_KIND_SPAN_START = 3, // first half of a span into an event_condition
    COND_KIND_NONE_B = 4,     // reads nothing from a plain text, register words from a span's second half
    COND_KIND_SPAN_END = 5,   // second half of a span into a condition_words
    COND_KIND_STATUS = 6,     // evaluation and normalisation conditions
    COND_KIND_OUTPUT = 7,     // output conditions (register 2 too)
    COND_KIND_EVENT_OUT = 8,  // counter, oscillograph and autosend conditions
    COND_KIND_EVENT_OUT2 = 9, // as 8
};

// Number of words a kind stores (3 or 7), 0 for kinds that build no text.
int condition_kind_words(int kind);

// ---- texts -------------------------------------------------------------------------------
// Texts are at most 127 characters; a buffer of COND_TEXT_SIZE holds any of them.
inline constexpr int COND_TEXT_MAX = 127;
inline constexpr int COND_TEXT_SIZE = COND_TEXT_MAX + 1;

// The seven groups of a general-form condition.
std::string condition_text(const uint16_t (&words)[COND_WORDS]);
// The general form of a stored condition of that kind: an event_condition fills words
// 3..5 (status 0, combination OR). False for kinds that build no text (2..5, unknown).
bool condition_general_form(const uint16_t* words, int kind, uint16_t (&general)[COND_WORDS]);
// The text of a stored condition; "" for kinds that build no text.
std::string condition_text_of(const uint16_t* words, int kind);
// Start event ">" status condition.
std::string span_text(const uint16_t (&event)[EVENT_COND_WORDS], const uint16_t (&status)[COND_WORDS]);

// A condition that is always true: combination OR and, in word 0 or 1, both bits of a
// low/high pair, or in word 2 under and over tolerance with one of the in-tolerance bits
// of the same channel.
bool condition_is_continuous(const uint16_t (&words)[COND_WORDS]);

// Values of the "Continuous" items that cond2string and span2string add to a ring lacking one.
inline constexpr const char* CONTINUOUS_TEXT = "00FF*00FF*00FF*0000*0000*0000*0000*";
inline constexpr const char* CONTINUOUS_SPAN_TEXT =
    "0000*0000*0000*0000*0000*0000*0000*>00FF*00FF*00FF*0000*0000*0000*0000*";

// Parses a condition or span text into a stored condition of that kind: the part after
// ">" (if any) and the part before it are each split at "*" into up to seven groups of one
// to four hex digits (missing groups read 0); which half lands in which words depends on
// the kind (a span is read with kind 3 for its start and kind 5 for its condition). Only
// the first 127 characters of the text are used. Returns 0, or -1 when a group is not one
// to four hex digits or the text is empty; words are left unchanged then.
int parse_condition_text(std::string_view text, int kind, uint16_t* words);

// ---- ring vocabulary ---------------------------------------------------------------------
// Item groups of fill_conditions (the flags of a ring's set).
enum ConditionSet : int {
    CSET_EVENTS = 0x0001,          // input, timer and channel edges
    CSET_CONTINUOUS = 0x0002,      // "Continuous", at top
    CSET_NEVER = 0x0004,           // "Never", at top
    CSET_STATES = 0x0008,          // "while ..." input, timer and channel states
    CSET_TOL_A = 0x0010,           // channel A tolerance states
    CSET_TOL_B = 0x0020,           // channel B tolerance states
    CSET_SPAN_EDGES = 0x0040,      // spans event --> event
    CSET_SPAN_STATES = 0x0080,     // spans edge > state
    CSET_SPAN_CONTINUOUS = 0x0100, // "Continuous" span, at top (only without 0x0002)
    CSET_SINGLE_A = 0x0200,        // single pulse on channel A's tolerance
    CSET_DYN_A = 0x0400,           // dynamic on channel A's tolerance
    CSET_SINGLE_B = 0x0800,        // single pulse on channel B's tolerance
    CSET_DYN_B = 0x1000,           // dynamic on channel B's tolerance
    CSET_SPAN_ON = 0x2000,         // spans "on <event>"
    CSET_OUTPUTS = 0x4000,         // output switching events
};

// The sets the program's rings are filled with.
inline constexpr int CSET_START_TIMER = 0x0005; // also the evaluate-from rings
inline constexpr int CSET_EVAL_TO = 0x000B;
inline constexpr int CSET_COUNTER = 0x4005; // also autosend and oscillograph trigger rings
inline constexpr int CSET_OUTPUT_A = 0x0614;
inline constexpr int CSET_OUTPUT_B = 0x1824;
inline constexpr int CSET_EVAL_SPAN = 0x21C0;
inline constexpr int CSET_NORM = 0x000F;

struct ConditionItem {
    std::string label;
    std::string value; // condition text or span text
};

// The items of a set in ring order (items marked at top come first, the last one so
// marked first of all: a ring with "Continuous" and "Never" starts with "Never").
std::vector<ConditionItem> condition_items(int set_flags);
