/*
 * Defines the condition text format and the vocabulary of the condition rings. A condition lives
 * in a general form of COND_WORDS words, with event kinds occupying the words from index 3 on.
 * condition_text writes each word as four upper-case hex digits and a "*", and a span joins an
 * event text and a status text with ">". parse_condition_text reverses this, storing the parts the
 * kind asks for, and condition_is_continuous spots status words that are true in every state.
 * groups builds the labelled ring items once, and condition_items picks and orders them by set
 * flags.
 */
#include "parameters/conditions.h"

#include <cstdio>

// Names of the register 0 status bits, two per input, timer or output, indexed by bit number; the
// event table below gives the matching edges at the same indexes.
const char reg0_bitstr_stat[14][BIT_NAME_SIZE] = {
    "IN0 low state", "IN0 high state", "IN1 low state", "IN1 high state", "TMR0 idle",
    "TMR0 running",  "TMR1 idle",      "TMR1 running",  "OUT0 on state",  "OUT0 off state",
    "OUT1 on state", "OUT1 off state", "OUT2 on state", "OUT2 off state",
};
const char reg0_bitstr_evnt[14][BIT_NAME_SIZE] = {
    "IN0 falling edge",  "IN0 rising edge",    "IN1 falling edge",  "IN1 rising edge",
    "TMR0 stopping",     "TMR0 starting",      "TMR1 stopping",     "TMR1 starting",
    "OUT0 switching on", "OUT0 switching off", "OUT1 switching on", "OUT1 switching off",
    "OUT2 switching on", "OUT2 switching off",
};
// Register 1 holds under and over threshold for each of four channels, with the matching edges in
// the next table.
const char reg1_bitstr_stat[8][BIT_NAME_SIZE] = {
    "CH A1 under thres.", "CH A1 over thres.", "CH A2 under thres.", "CH A2 over thres.",
    "CH B1 under thres.", "CH B1 over thres.", "CH B2 under thres.", "CH B2 over thres.",
};
const char reg1_bitstr_evnt[8][BIT_NAME_SIZE] = {
    "CH A1 falling edge", "CH A1 rising edge", "CH A2 falling edge", "CH A2 rising edge",
    "CH B1 falling edge", "CH B1 rising edge", "CH B2 falling edge", "CH B2 rising edge",
};
// Register 2 holds the four tolerance bands of each result plus the evaluation flags, with the
// matching transitions in the next table.
const char reg2_bitstr_stat[10][BIT_NAME_SIZE] = {
    "RES A under tol", "RES A in tol -", "RES A in tol +", "RES A over tol",     "RES B under tol",
    "RES B in tol -",  "RES B in tol +", "RES B over tol", "while evaluating A", "while evaluating B",
};
const char reg2_bitstr_evnt[10][BIT_NAME_SIZE] = {
    "RES A -> under tol", "RES A -> in tol -", "RES A -> in tol +", "RES A -> over tol", "RES B -> under tol",
    "RES B -> in tol -",  "RES B -> in tol +", "RES B -> over tol", "on evaluating A",   "on evaluating B",
};
// Names of the four ways of combining bits.
const char bitcomb[4][6] = {"OR", "AND", "NOR", "NAND"};

// Display names of the evaluation modes, one per mode number.
const char eval_modes_options[EVAL_MODES][32] = {
    "NULL",
    "A",
    "B",
    "min{ A }",
    "min{ B }",
    "max{ A }",
    "max{ B }",
    "(A + B) / 2",
    "(4095 * A) / (A + B)",
    "(B - A + 4095) / 2",
    "(4095 - avg. integral A)",
    "avg. integral A",
    "(4095 - avg. integral B)",
    "avg. integral B",
    "max{ A } - min{ A }",
    "max{ B } - min{ B }",
    "counter{ A }",
    "counter{ B }",
    "derivation of { A }",
    "derivation of { B }",
    "norm div. (wire mode 1)",
    "raw diff. (wire mode 2)",
};

// Word count of a stored condition of the kind: EVENT_COND_WORDS for the event kinds, COND_WORDS
// for status and output, and 0 for the rest, which makes condition_general_form fail.
int condition_kind_words(int kind) {
    switch (kind) {
    case COND_KIND_EVENT:
    case COND_KIND_EVENT_RES:
    case COND_KIND_EVENT_OUT:
    case COND_KIND_EVENT_OUT2:
        return EVENT_COND_WORDS;
    case COND_KIND_STATUS:
    case COND_KIND_OUTPUT:
        return COND_WORDS;
    default:
        return 0;
    }
}

std::string condition_text(const uint16_t (&words)[COND_WORDS]) {
    // Each word takes five characters, plus one byte for the last terminator.
    char text[COND_WORDS * 5 + 1];
    // Example: words 0x0002, 0, 0, ... give "0002*0000*0000*..." ending in "*". Each terminator
    // snprintf writes is overwritten by the next group, and the string is built from the exact
    // length.
    for (int i = 0; i < COND_WORDS; ++i) std::snprintf(text + 5 * i, 6, "%04X*", words[i]);
    return std::string(text, COND_WORDS * 5);
}

bool condition_general_form(const uint16_t* words, int kind, uint16_t (&general)[COND_WORDS]) {
    const int n = condition_kind_words(kind);
    if (n == 0 || words == nullptr) return false;
    // Words the kind does not supply stay zero, so an event condition gives zeros in words 0 to 2.
    for (uint16_t& w : general) w = 0;
    // Event words go to index 3 on, the same place parse_condition_text's store takes them from.
    if (n == EVENT_COND_WORDS)
        for (int i = 0; i < EVENT_COND_WORDS; ++i) general[3 + i] = words[i];
    else
        for (int i = 0; i < COND_WORDS; ++i) general[i] = words[i];
    return true;
}

// An unsupported kind or null words give an empty text.
std::string condition_text_of(const uint16_t* words, int kind) {
    uint16_t general[COND_WORDS];
    if (!condition_general_form(words, kind, general)) return {};
    return condition_text(general);
}

std::string span_text(const uint16_t (&event)[EVENT_COND_WORDS], const uint16_t (&status)[COND_WORDS]) {
    // The event part uses the event kind's general form, so its text also has COND_WORDS groups.
    return condition_text_of(event, COND_KIND_EVENT) + ">" + condition_text(status);
}

bool condition_is_continuous(const uint16_t (&w)[COND_WORDS]) {
    // Any condition with a non-zero word 6 is never judged continuous, whatever else is set.
    if (w[6] != 0) return false;
    for (int reg = 0; reg < 2; ++reg)
        for (int pair = 0; pair < 4; ++pair) {
            // In registers 0 and 1, bits 2p and 2p+1 are a state and its opposite, such as IN0 low
            // and IN0 high, so w[0] = 0x0003 holds at all times.
            const unsigned both = 3u << (2 * pair);
            if ((w[reg] & both) == both) return true;
        }
    // Under and over tolerance together with one of the in-tolerance halves of a channel.
    for (int shift : {0, 4}) {
        // Shift 0 takes result A's four bits and shift 4 takes result B's; for example, w[2] =
        // 0x000B has under, over and one in-tolerance half of A.
        const unsigned bits = (w[2] >> shift) & 0xF;
        if ((bits & 0x9) == 0x9 && (bits & 0x6) != 0) return true;
    }
    return false;
}

namespace {

// Accepts both letter cases.
bool hex_digit(char c, unsigned* v) {
    if (c >= '0' && c <= '9')
        *v = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
        *v = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
        *v = static_cast<unsigned>(c - 'a' + 10);
    else
        return false;
    return true;
}

// Up to seven groups; a trailing "*" ends the last group. False when a group is not one
// to four hex digits.
bool parse_groups(std::string_view part, uint16_t (&slots)[COND_WORDS]) {
    // Groups that are not present stay zero, so "0002" alone fills only the first word and an
    // empty part gives all zeros.
    for (uint16_t& s : slots) s = 0;
    int group = 0;
    std::size_t pos = 0;
    // Groups beyond COND_WORDS are ignored rather than refused.
    while (pos < part.size() && group < COND_WORDS) {
        std::size_t star = part.find('*', pos);
        const std::size_t end = star == std::string_view::npos ? part.size() : star;
        const std::string_view token = part.substr(pos, end - pos);
        // An empty group, as from "**" or a leading "*", refuses the whole text, as does a group
        // of more than four digits; four hex digits always fit a uint16_t.
        if (token.empty() || token.size() > 4) return false;
        unsigned value = 0;
        for (char c : token) {
            unsigned digit = 0;
            if (!hex_digit(c, &digit)) return false;
            value = value * 16 + digit;
        }
        slots[group++] = static_cast<uint16_t>(value);
        // With no further "*", the rest of the part was the last group; a trailing "*" makes pos
        // reach the end, which stops the loop.
        if (star == std::string_view::npos) break;
        pos = star + 1;
    }
    return true;
}

// The event form takes the slots from index 3 on, the layout condition_general_form produces.
void store(const uint16_t (&slots)[COND_WORDS], bool all_seven, uint16_t* words) {
    if (all_seven)
        for (int i = 0; i < COND_WORDS; ++i) words[i] = slots[i];
    else
        for (int i = 0; i < EVENT_COND_WORDS; ++i) words[i] = slots[3 + i];
}

} // namespace

int parse_condition_text(std::string_view text, int kind, uint16_t* words) {
    if (words == nullptr) return -1;
    // Characters past COND_TEXT_MAX are dropped before parsing.
    text = text.substr(0, COND_TEXT_MAX);
    if (text.empty()) return -1;
    // The text before the first ">" is the first part; without ">" the first part is the whole
    // text.
    const std::size_t cut = text.find('>');
    const std::string_view before = text.substr(0, cut);
    uint16_t first[COND_WORDS], second[COND_WORDS];
    // Both parts are parsed before any word is written, so a failed parse leaves words unchanged.
    if (!parse_groups(before, first)) return -1;
    const bool span = cut != std::string_view::npos;
    if (span && !parse_groups(text.substr(cut + 1), second)) return -1;

    // In a span, the span-end, status and output kinds take the second part in full form, while
    // the event kinds and COND_KIND_NONE_B take it in event form.
    if (span) {
        switch (kind) {
        case COND_KIND_SPAN_END:
        case COND_KIND_STATUS:
        case COND_KIND_OUTPUT:
            store(second, true, words);
            break;
        case COND_KIND_EVENT:
        case COND_KIND_EVENT_RES:
        case COND_KIND_NONE_B:
        case COND_KIND_EVENT_OUT:
        case COND_KIND_EVENT_OUT2:
            store(second, false, words);
            break;
        default:
            break;
        }
    }
    // The first part is stored afterwards, so for kinds in both switches it overwrites the second.
    // Span-start takes the first part in event form, and span-end and COND_KIND_NONE_B ignore it.
    switch (kind) {
    case COND_KIND_STATUS:
    case COND_KIND_OUTPUT:
        store(first, true, words);
        break;
    case COND_KIND_EVENT:
    case COND_KIND_EVENT_RES:
    case COND_KIND_SPAN_START:
    case COND_KIND_EVENT_OUT:
    case COND_KIND_EVENT_OUT2:
        store(first, false, words);
        break;
    default:
        break;
    }
    // An unlisted kind stores nothing but still returns 0.
    return 0;
}

// ---- ring vocabulary ---------------------------------------------------------------------

namespace {

// Non-zero words of a general-form text.
struct W {
    // Index into the general form, and the word placed there.
    int index;
    uint16_t value;
};

// Example: text_of({{3, 0x0002}}) gives "0000*0000*0000*0002*0000*0000*0000*"; an empty list gives
// zeros in every group.
std::string text_of(std::initializer_list<W> nonzero) {
    uint16_t w[COND_WORDS] = {};
    for (const W& x : nonzero) w[x.index] = x.value;
    return condition_text(w);
}

// Joins the start event and the condition with ">", the span form parse_condition_text splits.
std::string span_of(std::initializer_list<W> start, std::initializer_list<W> condition) {
    return text_of(start) + ">" + text_of(condition);
}

// A set flag, whether its items go to the front of the list, and the items it adds.
struct Group {
    int flag;
    bool at_top;
    std::vector<ConditionItem> items;
};

const std::vector<Group>& groups() {
    // Built once, on first use; a function-local static is initialized only once, even under
    // concurrent calls.
    static const std::vector<Group> g = [] {
        std::vector<Group> v;
        // Word 3 holds input, timer and output edges and word 4 holds channel edges, with each
        // rising or starting bit one above its falling or stopping bit.
        v.push_back({CSET_EVENTS,
                     false,
                     {{"IN0 rising edge", text_of({{3, 0x0002}})},
                      {"IN0 falling edge", text_of({{3, 0x0001}})},
                      {"IN1 rising edge", text_of({{3, 0x0008}})},
                      {"IN1 falling edge", text_of({{3, 0x0004}})},
                      {"TMR A starting", text_of({{3, 0x0020}})},
                      {"TMR A stopping", text_of({{3, 0x0010}})},
                      {"TMR B starting", text_of({{3, 0x0080}})},
                      {"TMR B stopping", text_of({{3, 0x0040}})},
                      {"CH A rising edge", text_of({{4, 0x0002}})},
                      {"CH A falling edge", text_of({{4, 0x0001}})},
                      {"CH B rising edge", text_of({{4, 0x0020}})},
                      {"CH B falling edge", text_of({{4, 0x0010}})}}});
        v.push_back({CSET_OUTPUTS,
                     false,
                     {{"OUT0 switch. on", text_of({{3, 0x0200}})},
                      {"OUT0 switch. off", text_of({{3, 0x0100}})},
                      {"OUT1 switch. on", text_of({{3, 0x0800}})},
                      {"OUT1 switch. off", text_of({{3, 0x0400}})},
                      {"OUT2 switch. on", text_of({{3, 0x2000}})},
                      {"OUT2 switch. off", text_of({{3, 0x1000}})}}});
        // This group, the span Continuous group and the Never group go to the top of the list.
        v.push_back({CSET_CONTINUOUS, true, {{"Continuous", CONTINUOUS_TEXT}}});
        v.push_back({CSET_SPAN_CONTINUOUS, true, {{"Continuous", CONTINUOUS_SPAN_TEXT}}});
        v.push_back({CSET_NEVER, true, {{"Never", text_of({})}}});
        // State items use words 0 and 1, with the same bit layout as the edges in words 3 and 4.
        v.push_back({CSET_STATES,
                     false,
                     {{"while IN0 high", text_of({{0, 0x0002}})},
                      {"while IN0 low", text_of({{0, 0x0001}})},
                      {"while IN1 high", text_of({{0, 0x0008}})},
                      {"while IN1 low", text_of({{0, 0x0004}})},
                      {"while TMR A running", text_of({{0, 0x0020}})},
                      {"while TMR A stopped", text_of({{0, 0x0010}})},
                      {"while TMR B running", text_of({{0, 0x0080}})},
                      {"while TMR B stopped", text_of({{0, 0x0040}})},
                      {"while CH A over thres.", text_of({{1, 0x0002}})},
                      {"while CH A under thres.", text_of({{1, 0x0001}})},
                      {"while CH B over thres.", text_of({{1, 0x0020}})},
                      {"while CH B under thres.", text_of({{1, 0x0010}})}}});
        // The low nibble of word 2 holds result A's bands: in tolerance sets both middle bits
        // (0x0006) and out of tolerance sets both outer ones (0x0009).
        v.push_back({CSET_TOL_A,
                     false,
                     {{"while CH A in tol.", text_of({{2, 0x0006}})},
                      {"while CH A out of tol", text_of({{2, 0x0009}})},
                      {"while CH A under tol.", text_of({{2, 0x0001}})},
                      {"while CH A over tol.", text_of({{2, 0x0008}})}}});
        v.push_back({CSET_TOL_B,
                     false,
                     {{"while CH B in tol.", text_of({{2, 0x0060}})},
                      {"while CH B out of tol", text_of({{2, 0x0090}})},
                      {"while CH B under tol.", text_of({{2, 0x0010}})},
                      {"while CH B over tol.", text_of({{2, 0x0080}})}}});
        // Dynamic items add bit 0x0100 in word 5 and a non-zero word 6, so condition_is_continuous
        // never judges them continuous.
        v.push_back({CSET_DYN_A,
                     false,
                     {{"dyn. on CH A in tol.", text_of({{2, 0x0006}, {5, 0x0100}, {6, 0x0001}})},
                      {"dyn. on CH A under tol.", text_of({{2, 0x0001}, {5, 0x0100}, {6, 0x0001}})},
                      {"dyn. on CH A over tol.", text_of({{2, 0x0008}, {5, 0x0100}, {6, 0x0001}})}}});
        // Channel B's dynamic items use the same event bit as channel A's, as the unit
        // has always been configured.
        v.push_back({CSET_DYN_B,
                     false,
                     {{"dyn. on CH B in tol.", text_of({{2, 0x0060}, {5, 0x0100}, {6, 0x0001}})},
                      {"dyn. on CH B under tol.", text_of({{2, 0x0010}, {5, 0x0100}, {6, 0x0001}})},
                      {"dyn. on CH B over tol.", text_of({{2, 0x0080}, {5, 0x0100}, {6, 0x0001}})}}});
        // Single-point items put the tolerance bits in word 5 instead of word 2.
        v.push_back({CSET_SINGLE_A,
                     false,
                     {{"single p. on CH A in tol.", text_of({{5, 0x0006}})},
                      {"single p. on CH A out of tol.", text_of({{5, 0x0009}})},
                      {"single p. on CH A under tol.", text_of({{5, 0x0001}})},
                      {"single p. on CH A over tol.", text_of({{5, 0x0008}})}}});
        v.push_back({CSET_SINGLE_B,
                     false,
                     {{"single p. on CH B in tol.", text_of({{5, 0x0060}})},
                      {"single p. on CH B out of tol.", text_of({{5, 0x0090}})},
                      {"single p. on CH B under tol.", text_of({{5, 0x0010}})},
                      {"single p. on CH B over tol.", text_of({{5, 0x0080}})}}});
        // Spans with no start event, whose condition is the edge in word 3 or 4.
        v.push_back({CSET_SPAN_ON,
                     false,
                     {{"on IN0 falling edge", span_of({}, {{3, 0x0001}})},
                      {"on IN0 rising edge", span_of({}, {{3, 0x0002}})},
                      {"on IN1 falling edge", span_of({}, {{3, 0x0004}})},
                      {"on IN1 rising edge", span_of({}, {{3, 0x0008}})},
                      {"on TMR A stopping", span_of({}, {{3, 0x0010}})},
                      {"on TMR A starting", span_of({}, {{3, 0x0020}})},
                      {"on TMR B stopping", span_of({}, {{3, 0x0040}})},
                      {"on TMR B starting", span_of({}, {{3, 0x0080}})},
                      {"on CH A falling edge", span_of({}, {{4, 0x0001}})},
                      {"on CH A rising edge", span_of({}, {{4, 0x0002}})},
                      {"on CH B falling edge", span_of({}, {{4, 0x0010}})},
                      {"on CH B rising edge", span_of({}, {{4, 0x0020}})}}});
        // Each span starts on one edge and ends on the opposite edge of the same signal.
        v.push_back({CSET_SPAN_EDGES,
                     false,
                     {{"IN0 rising edge --> IN0 falling edge", span_of({{3, 0x0002}}, {{3, 0x0001}})},
                      {"IN0 falling edge --> IN0 rising edge", span_of({{3, 0x0001}}, {{3, 0x0002}})},
                      {"IN1 rising edge --> IN1 falling edge", span_of({{3, 0x0008}}, {{3, 0x0004}})},
                      {"IN1 falling edge --> IN1 rising edge", span_of({{3, 0x0004}}, {{3, 0x0008}})},
                      {"TMR A starting --> TMR A stopping", span_of({{3, 0x0020}}, {{3, 0x0010}})},
                      {"TMR A stopping --> TMR A starting", span_of({{3, 0x0010}}, {{3, 0x0020}})},
                      {"TMR B starting --> TMR B stopping", span_of({{3, 0x0080}}, {{3, 0x0040}})},
                      {"TMR B stopping --> TMR B starting", span_of({{3, 0x0040}}, {{3, 0x0080}})},
                      {"CH A rising edge --> CH A falling edge", span_of({{4, 0x0002}}, {{4, 0x0001}})},
                      {"CH A falling edge --> CH A rising edge", span_of({{4, 0x0001}}, {{4, 0x0002}})},
                      {"CH B rising edge --> CH B falling edge", span_of({{4, 0x0020}}, {{4, 0x0010}})},
                      {"CH B falling edge --> CH B rising edge", span_of({{4, 0x0010}}, {{4, 0x0020}})}}});
        // Each span starts on the edge into a state and holds while that state lasts.
        v.push_back({CSET_SPAN_STATES,
                     false,
                     {{"while IN0 high", span_of({{3, 0x0002}}, {{0, 0x0002}})},
                      {"while IN0 low", span_of({{3, 0x0001}}, {{0, 0x0001}})},
                      {"while IN1 high", span_of({{3, 0x0008}}, {{0, 0x0008}})},
                      {"while IN1 low", span_of({{3, 0x0004}}, {{0, 0x0004}})},
                      {"while TMR A running", span_of({{3, 0x0020}}, {{0, 0x0020}})},
                      {"while TMR A stopped", span_of({{3, 0x0010}}, {{0, 0x0010}})},
                      {"while TMR B running", span_of({{3, 0x0080}}, {{0, 0x0080}})},
                      {"while TMR B stopped", span_of({{3, 0x0040}}, {{0, 0x0040}})},
                      {"while CH A over thres.", span_of({{4, 0x0002}}, {{1, 0x0002}})},
                      {"while CH A under thres.", span_of({{4, 0x0001}}, {{1, 0x0001}})},
                      {"while CH B over thres.", span_of({{4, 0x0020}}, {{1, 0x0020}})},
                      {"while CH B under thres", span_of({{4, 0x0010}}, {{1, 0x0010}})}}});
        return v;
    }();
    return g;
}

} // namespace

// Returns copies of the wanted groups' items; a set with no known flag gives an empty list.
std::vector<ConditionItem> condition_items(int set_flags) {
    std::vector<ConditionItem> items;
    for (const Group& g : groups()) {
        if ((set_flags & g.flag) == 0) continue;
        // The continuous span stands in only where the plain "Continuous" is not wanted.
        if (g.flag == CSET_SPAN_CONTINUOUS && (set_flags & CSET_CONTINUOUS) != 0) continue;
        // Groups are visited in the order groups() builds them, and a top group is inserted at the
        // front, so a later one ends above an earlier one. With Continuous and Never both wanted,
        // the list starts "Never", "Continuous".
        if (g.at_top)
            items.insert(items.begin(), g.items.begin(), g.items.end());
        else
            items.insert(items.end(), g.items.begin(), g.items.end());
    }
    return items;
}
