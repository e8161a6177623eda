#pragma once
// The settings file on the panels: rivev_para_file is chosen once at start-up, read once
// after the panels exist (load_rivev_para) and written once at shutdown (store_rivev_para).

#include <string>

extern char rivev_para_file[260];

// The two server addresses the address history starts with (a control unit on a private
// local network); also what a settings file without an address history restores.
inline constexpr const char* DEFAULT_ADDRESSES[2] = {"192.168.0.100", "192.168.0.101"};

// rivev_para_file := pc_version_str + ".ini" in the program's directory, or in the per-user
// configuration directory (~/.config/rivev, or $XDG_CONFIG_HOME/rivev) when the program's
// directory does not take files or is a system directory (an installed program). Both the
// reading and the writing use it. Empty when no path fits.
void choose_rivev_para_file(const std::string& program_dir);

// Writes the settings (connection choices, window placement, panel ID, linearisation files,
// the parameter set) through a temporary file renamed over path. Errors are not reported.
void store_rivev_para(const char* path);
// Applies what the file holds, item by item; a missing or unusable file or item leaves the
// panels as they are (last_directory becomes the settings file's directory when the file
// names none). Nothing is reported.
void load_rivev_para(const char* path);
