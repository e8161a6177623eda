/*
 * Moves condition texts between stored words and the panels' rings. cond2string and span2string
 * build the text from words and hand it to select_condition_item, which finds, adds or replaces
 * the item to select. string2cond parses a given text, or a ring item's value, back into words.
 * fill_conditions builds a ring from condition_items, while enlist_short_with_test and
 * control_int16 serve plain numeric rings and fields.
 */
#include "parameters/condition_rings.h"

#include "runtime/runtime.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Writes at most COND_TEXT_SIZE bytes including the terminator, so longer texts are cut; a null
// out writes nothing.
void copy_text(const std::string& text, char* out) {
    if (out != nullptr) std::snprintf(out, COND_TEXT_SIZE, "%s", text.c_str());
}

// Selects the item for a condition text in a condition ring (cond2string steps 3 to 5).
int select_condition_item(int panel, int ring, const std::string& text, bool continuous,
                          const char* continuous_value) {
    // Indexes of the last item whose label contains "Special", the "Continuous" item, and the last
    // item whose value equals text; each is -1 when absent.
    int special = -1, continuous_item = -1, matched = -1;
    // The label that is found is kept, so a replacement Special item carries the same label.
    std::string special_label = "Special";
    const int n = rt::ring_count(panel, ring);
    for (int i = 0; i < n; ++i) {
        const std::string label = rt::ring_label(panel, ring, i);
        // Any over-long label stops the call before the ring is touched.
        if (label.size() > COND_TEXT_MAX) return -1;
        if (label.find("Special") != std::string::npos) {
            special = i;
            special_label = label;
        }
        if (label == "Continuous") continuous_item = i;
        if (rt::ring_text_value(panel, ring, i) == text) matched = i;
    }

    if (continuous) {
        if (continuous_item < 0) {
            rt::ring_insert_text(panel, ring, -1, "Continuous", continuous_value);
            continuous_item = rt::ring_count(panel, ring) - 1;
        }
        // A Special item is removed unless it holds this text. Deleting it shifts later items
        // down: with Special at 1 and Continuous at 3, Continuous ends up at 2.
        if (special >= 0 && special != matched) {
            rt::ring_delete(panel, ring, special);
            if (special < continuous_item) --continuous_item;
        }
        rt::ring_set_index(panel, ring, continuous_item);
        return continuous_item;
    }
    // When no item holds the text, the old Special item is replaced by a new one, appended at the
    // end with the text as its value.
    if (matched < 0) {
        if (special >= 0) rt::ring_delete(panel, ring, special);
        rt::ring_insert_text(panel, ring, -1, special_label, text);
        matched = rt::ring_count(panel, ring) - 1;
    }
    rt::ring_set_index(panel, ring, matched);
    return matched;
}

// Both ids must be positive and the control must exist; otherwise callers only write text_out.
bool ring_given(int panel, int ring) {
    return panel > 0 && ring > 0 && rt::control_exists(panel, ring);
}

} // namespace

int cond2string(const uint16_t* words, char* text_out, int kind, int panel, int ring) {
    uint16_t general[COND_WORDS];
    // Kinds with no word count fail here, before text_out is written.
    if (!condition_general_form(words, kind, general)) return -1;
    const std::string text = condition_text(general);
    copy_text(text, text_out);
    // Only the full-word kinds (status and output) can select Continuous; event kinds never do.
    const bool continuous = condition_kind_words(kind) == COND_WORDS && condition_is_continuous(general);
    if (!ring_given(panel, ring)) return -1;
    return select_condition_item(panel, ring, text, continuous, CONTINUOUS_TEXT);
}

int span2string(const uint16_t* event_words, const uint16_t* status_words, char* text_out, int panel,
                int ring) {
    if (event_words == nullptr || status_words == nullptr) return -1;
    // Copied into fixed arrays because span_text takes array references; only the status part
    // decides Continuous.
    uint16_t event[EVENT_COND_WORDS], status[COND_WORDS];
    for (int i = 0; i < EVENT_COND_WORDS; ++i) event[i] = event_words[i];
    for (int i = 0; i < COND_WORDS; ++i) status[i] = status_words[i];
    const std::string text = span_text(event, status);
    copy_text(text, text_out);
    if (!ring_given(panel, ring)) return -1;
    return select_condition_item(panel, ring, text, condition_is_continuous(status), CONTINUOUS_SPAN_TEXT);
}

int string2cond(uint16_t* words, const char* text, int kind, int panel, int ring, int index) {
    if (words == nullptr) return -1;
    // A given text wins over the ring; the ring item is used only when text is null.
    if (text != nullptr) return parse_condition_text(text, kind, words);
    if (!ring_given(panel, ring) || index < 0 || index >= rt::ring_count(panel, ring)) return -1;
    const std::string value = rt::ring_text_value(panel, ring, index);
    // Item values longer than COND_TEXT_MAX are refused rather than cut.
    if (value.size() > COND_TEXT_MAX) return -1;
    return parse_condition_text(value, kind, words);
}

void fill_conditions(int panel, int ring, int set_flags) {
    rt::ring_clear(panel, ring);
    // Values become texts before any items are inserted, since each item's value is a condition
    // text.
    rt::ring_set_string_values(panel, ring, true);
    for (const ConditionItem& item : condition_items(set_flags))
        rt::ring_insert_text(panel, ring, -1, item.label, item.value);
    // Selects the first item, which is Continuous or Never when the set includes those groups.
    if (rt::ring_count(panel, ring) > 0) rt::ring_set_index(panel, ring, 0);
}

int enlist_short_with_test(int panel, int ring, int value) {
    const int n = rt::ring_count(panel, ring);
    int user = -1;
    for (int i = 0; i < n; ++i) {
        // The first item holding the value wins; a "User" item that already holds it is selected
        // like any other, and its index is returned.
        if (rt::ring_value(panel, ring, i) == value) {
            rt::ring_set_index(panel, ring, i);
            return i;
        }
        if (rt::ring_label(panel, ring, i) == "User") user = i;
    }
    // Only one User item is kept: the last one seen is deleted before the new one is appended.
    if (user >= 0) rt::ring_delete(panel, ring, user);
    rt::ring_insert(panel, ring, -1, "User", value);
    rt::ring_set_index(panel, ring, rt::ring_count(panel, ring) - 1);
    return -1;
}

int16_t control_int16(int panel, int control) {
    const double v = rt::get_value(panel, control);
    // NaN fails v == v and maps to 0.
    if (!(v == v)) return 0; // NaN
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    // lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int16_t>(std::lround(v));
}
