#pragma once
// The service side of the lock: the built-in master password, which opens the hidden
// settings panels and clears the unit's password, and the second text the service entry
// accepts.
//
// The program keeps only the SHA-256 digest of the master password and compares digests,
// so the password cannot be read out of the binary. What the operator typed is what goes
// to the unit.

#include <string_view>

// A second text the service entry accepts. Nothing fills it, so it stays empty, and an
// empty text is never accepted.
inline constexpr int USER_PASSWORD_SIZE = 32;
extern char user_password[USER_PASSWORD_SIZE];

// The whole text equals the master password (7 lower-case letters).
bool is_master_password(std::string_view text);

// The service entry opens for the master password or a non-empty user_password; never for
// an empty text.
bool service_entry_accepted(std::string_view text);
