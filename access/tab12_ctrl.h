#pragma once
// The password lock on the panels: the cover over every protected panel, the password
// panel TAB12 (lock, unlock, change) and the service entry on the connection panel that
// opens the hidden settings panels.

#include <cstdint>
#include <string_view>

// Applies the cover for state (1 shown, 0 or -1 hidden) on every protected panel and on the
// main panel, and sets TAB12's buttons and fields for the current password_lock_status.
void password_protection(int32_t state);

// Texts the password functions show.
inline constexpr const char* FIRMWARE_GUARD_TITLE = "Error";
inline constexpr const char* FIRMWARE_GUARD_TEXT =
    "Controller firmware seems to be older than\nversion V4.05 and does not support password\n"
    "protection.\n\nPlease update controller firmware to V4.05 or\nlater to use this feature.";

// A new password must be something an operator can type again on any keyboard: printable
// ASCII only (the unit keeps it as a plain byte string).
bool password_text_allowed(std::string_view text);

// TAB12 (commit): LOCK only closes the lock on the PC; UNLOCK asks the unit to verify the
// entered password (or clears it with the master password); CHANGE PASSWORD stores a new
// one, or clears it when the new one is empty or the master password.
int CC_CBTN_LOCK(int panel, int control, int event, void* data, int d1, int d2);
int CC_CBTN_UNLOCK(int panel, int control, int event, void* data, int d1, int d2);
int CC_CBTN_CHANGE_PASSWORD(int panel, int control, int event, void* data, int d1, int d2);
int CC_TAB12(int panel, int control, int event, void* data, int d1, int d2);

// TAB1's service password field (commit): the master password shows the hidden settings.
int CC_PWDC_PASSWORD(int panel, int control, int event, void* data, int d1, int d2);

void register_tab12_callbacks();
