#pragma once
// The panels of the live display and the run mode, loaded once per test program with their
// callbacks as start-up does, and a reset of the display's state between tests.

void load_live_panels();
// Trace record, check boxes and rings of GRAPH1 and OSCI1, history, para_pc, rawdata and
// the oscillograph time scale back to their start-up state; the strip chart reconfigured.
void reset_live_display();
