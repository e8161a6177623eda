#pragma once
// The settings file: the operator's working state between runs (last directory, connection
// choices and histories, window placement, panel ID, linearisation files, and the edited
// parameter set, whose sections the parameter-file code adds). Core code: the INI text, no
// Qt, no runtime layer. shell/settings.* moves the state between these records and the panels.

#include "toolbox/ini_document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* SETTINGS_DIRECTORY = "Directory history";
inline constexpr const char* SETTINGS_RS232 = "RS232 connection data";
inline constexpr const char* SETTINGS_TCP = "TCP/IP connection data";
inline constexpr const char* SETTINGS_PANELS = "Panel data";

// Entries of a port or address history the file keeps and restores.
inline constexpr int SETTINGS_HISTORY_MAX = 8;

struct WindowPlacement {
    bool maximised = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// What the program writes.
struct RivevSettings {
    std::string last_directory;
    int baud_index = 1;                 // RING_SELBAUD
    std::vector<std::string> ports;     // COMB_SELPORT, list order
    std::string tcp_port;               // TEXT_PORTNUM as typed
    std::vector<std::string> addresses; // COMB_IPADDRESS, list order
    WindowPlacement main, osci;
    std::string panel_id;
    std::string linear_fileA, linear_fileB;
};

// Adds the sections and items in file order (the parameter sections follow, added by the
// caller). The baud index becomes its rate (any index beyond 115200's: 115200); at most
// SETTINGS_HISTORY_MAX ports and addresses; a port number that is not a number is written as 0.
void settings_to_ini(const RivevSettings& settings, IniDocument& ini);

// What a file holds, item by item: absent or unusable items stay empty (nullopt), and the
// caller applies the rest.
struct WindowItems {
    std::optional<bool> maximised;
    std::optional<int> left, top, width, height;
};
struct SettingsFromFile {
    bool directory_section = false;
    std::optional<std::string> last_directory;

    bool rs232_section = false;
    std::optional<int> baud_index;  // 9600 → 0 … 57600 → 3, 115200 and any other rate → 4
    std::vector<std::string> ports; // as written, in order; empty when the section has at
                                    // most one item (the caller's defaults then)
    bool tcp_section = false;
    std::optional<int> tcp_port; // 1..65535
    std::vector<std::string> addresses;

    bool panel_section = false;
    WindowItems main, osci;
    std::optional<std::string> panel_id;
    std::optional<std::string> linear_fileA, linear_fileB;
};
SettingsFromFile settings_from_ini(const IniDocument& ini);

// Reads a settings file as far as it reads: lines that are not INI text (binary bytes, a
// line cut short, stray text) are passed over one by one, the rest is kept. False when the
// file cannot be read, is larger than a settings file can be, or holds nothing usable.
bool read_settings_text(const std::string& path, IniDocument& ini);

// A window placed from a file stays on the screen (the usable area of the screen): the
// present items replace the window's current placement, then the size is kept between a
// minimum and the screen's size and the window is moved wholly inside the area.
struct ScreenArea {
    int left = 0, top = 0, width = 0, height = 0;
};
inline constexpr int WINDOW_MIN_WIDTH = 200, WINDOW_MIN_HEIGHT = 150;
WindowPlacement place_window(const WindowItems& items, const WindowPlacement& current,
                             const ScreenArea& screen);

// Where the settings file lives: in the program's directory when the program may write there
// and it is not a system directory (/usr/...); otherwise in the per-user configuration
// directory (config_home, e.g. ~/.config) under "rivev". can_write tells whether a directory
// takes new files.
std::string settings_file_path(const std::string& program_dir, const std::string& config_home,
                               std::string_view file_name, bool (*can_write)(const std::string& dir));
// Creates and removes a file in dir to find out whether it takes new files.
bool directory_takes_files(const std::string& dir);
