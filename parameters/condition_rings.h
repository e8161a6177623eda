#pragma once
// Conditions on the panels: condition rings hold condition texts as item values
// (conditions.h), and these functions select, add or read the items. Also the rings of
// fixed numeric items that may have to show a value they do not offer ("User").

#include "parameters/conditions.h"

#include <cstdint>

// Writes the text of a stored condition of that kind into text_out (COND_TEXT_SIZE bytes)
// when it is given, and, when panel and ring are given (both > 0), selects the item that
// holds it: the "Continuous" item for a condition that is always true (added when the ring
// lacks it), else the item whose value is the text, else a single "Special" item that
// carries it (the ring's previous "Special" item goes). Returns the selected index, or -1
// when no ring was given, the kind builds no text (2..5) or an item label is longer than
// 127 characters (nothing changes then).
int cond2string(const uint16_t* words, char* text_out, int kind, int panel, int ring);

// The same for a span: the start event and the status condition of an evaluation interval.
int span2string(const uint16_t* event_words, const uint16_t* status_words, char* text_out, int panel,
                int ring);

// Parses text, or when text is null the value of the ring item at index, into the stored
// condition of that kind (parse_condition_text). Returns 0, or -1 when nothing was read:
// no text and no ring, a negative or missing index, an item value of 128 characters or
// more, a text that does not parse. The words change only on 0.
int string2cond(uint16_t* words, const char* text, int kind, int panel, int ring, int index);

// Empties the ring, makes its values texts and fills it with the items of the set
// (condition_items).
void fill_conditions(int panel, int ring, int set_flags);

// Selects the item of a ring of numeric items that holds value; when none does, a "User"
// item with the value (replacing an earlier one) is appended and selected. Returns the
// index of the matching item, or -1 when "User" carries the value.
int enlist_short_with_test(int panel, int ring, int value);

// A control's value as a 16-bit record field: rounded to the nearest integer and held to
// -32768..32767.
int16_t control_int16(int panel, int control);
