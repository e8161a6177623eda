/*
 * Holds the one shared lock state, and every run starts locked.
 */
#include "access/lock_state.h"

int32_t password_lock_status = LOCK_LOCKED;
