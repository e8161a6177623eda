#pragma once
// Run mode: the loop inside CBTN_GO's callback that polls the unit for live frames as fast
// as the link allows and shows each one, carrying out the requests that button presses
// deliver to it between two polls, and the STOP button that ends it.
//
// The loop state (run), the status texts (str_data, rec_data), switch_status and prog_bar
// are shared with the other modules through resources/status_line.h; npoints lives with
// update_DATA (display/graph_ctrl.h).

#include "display/graph_ctrl.h"
#include "resources/status_line.h"

// CBTN_GO on MPANEL and CMDB_STARTREC on TAB5: a commit runs the loop until a stop request
// or an error, unless a transaction is already in progress (then the press reaches that
// transaction as a request). Returns 0, so the press also reaches the user-event queue.
int CC_CBTN_RUN(int panel, int control, int event, void* data, int d1, int d2);
// CBTN_STOP on MPANEL (commit or key press) ends a running loop; CMDB_STOPREC on TAB5 only
// passes its press on to the loop.
int CC_CBTN_STOP(int panel, int control, int event, void* data, int d1, int d2);

void register_run_control_callbacks();
