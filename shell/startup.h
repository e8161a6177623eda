#pragma once
// Program entry shared by the desktop program and the automation console: start-up,
// the event loop and the final discarding of the panels.

#include "link/connect_option.h"

#include <functional>
#include <optional>
#include <string>

// The settings file's path (shell/settings.h), chosen at start-up.
extern char rivev_para_file[260];

struct StartupOptions {
    std::string program_dir;           // where the settings file lives (shell/settings.h)
    std::function<void()> before_loop; // runs after start-up, right before the event loop
    // The connection panel is filled with it after the settings were read, and CONNECT is
    // pressed once the event loop runs.
    std::optional<ConnectTarget> connect;
};

// The application's standard font (both front ends).
void apply_application_font();

// Returns 0 after a normal end, -1 when a panel cannot be loaded.
int rivev_main(const StartupOptions& options);
