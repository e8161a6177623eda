#pragma once
// Requests that a mode loop carries out between two polls when a button press reached it
// as a user request code (run loop and video loop alike): each writes its progress into
// str_data, shows it, and returns the transaction's own result code, so that the loop can
// tell a stop request that arrived meanwhile from the request's outcome.

// -16 (CMDB_NORM_NOW): the unit acquires its norm factor (order 28).
int request_norm_factor();
// -18 (CMDB_RESET on either channel panel): the unit resets channels A and B (order 29).
int request_channel_reset();
