#pragma once
// The password lock's state. Pairing with the unit decides it first (whether the unit has
// a password at all), the lock functions of the password panel change it later, and the
// panel selection applies the matching cover.

#include <cstdint>

// 1 = locked, 0 = unlocked (the unit has a password and it was entered), -1 = no
// protection (the unit has no password, or its firmware predates password support).
// The program starts locked.
extern int32_t password_lock_status;

inline constexpr int32_t LOCK_LOCKED = 1;
inline constexpr int32_t LOCK_UNLOCKED = 0;
inline constexpr int32_t LOCK_NO_PROTECTION = -1;
