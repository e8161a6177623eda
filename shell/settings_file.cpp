/*
 * Converts between the settings records and an IniDocument, and finds and reads the settings file.
 * settings_to_ini writes four sections. settings_from_ini reads them back item by item, turning
 * rates into ring indices and leaving unusable items as nullopt. read_settings_text loads the file
 * with a size limit and blanks each line the parser rejects before parsing again. place_window
 * keeps a restored window inside the screen area, and settings_file_path with
 * directory_takes_files decides which directory holds the file.
 */
#include "shell/settings_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

// The array position equals the RING_SELBAUD index, for example 38400 at index 2.
constexpr int BAUD_RATES[] = {9600, 19200, 38400, 57600, 115200};
constexpr int BAUD_INDEX_OTHER = 4; // 115200, also for any rate the file names otherwise

// A settings file is a few tens of kilobytes; anything far larger is not one.
constexpr std::size_t SETTINGS_MAX_BYTES = 4u << 20;
// Lines that are not INI text and are passed over; a file with more is not a settings file.
constexpr int SETTINGS_MAX_BAD_LINES = 64;

std::string port_tag(int i) {
    return "Port " + std::to_string(i);
}
std::string address_tag(int i) {
    return "Addr. " + std::to_string(i);
}

// Items are named from the window name, as "Main - Left" or "Osci - Fullscreen".
void put_window(IniDocument& ini, const char* name, const WindowPlacement& w) {
    const std::string n = name;
    ini.put_bool(SETTINGS_PANELS, n + " - Fullscreen", w.maximised);
    ini.put_int(SETTINGS_PANELS, n + " - Left", w.left);
    ini.put_int(SETTINGS_PANELS, n + " - Top", w.top);
    ini.put_int(SETTINGS_PANELS, n + " - Width", w.width);
    ini.put_int(SETTINGS_PANELS, n + " - Height", w.height);
}

// Returns nullopt when the item is absent, is not read as an integer, or lies outside int. For
// example, 3000000000 gives nullopt.
std::optional<int> get_int(const IniDocument& ini, const char* section, const std::string& tag) {
    long long v = 0;
    if (ini.get_int(section, tag, v) != IniGet::Found || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<std::string> get_string(const IniDocument& ini, const char* section, const std::string& tag) {
    std::string v;
    if (ini.get_string(section, tag, v) != IniGet::Found) return std::nullopt;
    return v;
}

WindowItems get_window(const IniDocument& ini, const char* name) {
    const std::string n = name;
    WindowItems w;
    bool full = false;
    // Each item is independently optional; maximised is set only when the Fullscreen item is
    // found.
    if (ini.get_bool(SETTINGS_PANELS, n + " - Fullscreen", full) == IniGet::Found) w.maximised = full;
    w.left = get_int(ini, SETTINGS_PANELS, n + " - Left");
    w.top = get_int(ini, SETTINGS_PANELS, n + " - Top");
    w.width = get_int(ini, SETTINGS_PANELS, n + " - Width");
    w.height = get_int(ini, SETTINGS_PANELS, n + " - Height");
    return w;
}

// The history rule of the file: a section with at most one item (the number beside the
// list) restores no list; otherwise the tags 1 .. min(items − 1, 8), each when present.
std::vector<std::string> get_history(const IniDocument& ini, const char* section, std::string (*tag)(int)) {
    std::vector<std::string> list;
    const int m = ini.item_count(section);
    // For example, Baudrate plus three ports gives m = 4 and reads "Port 1" to "Port 3". Twelve
    // items stop at tag 8.
    for (int i = 1; i < m && i <= SETTINGS_HISTORY_MAX; ++i)
        if (auto v = get_string(ini, section, tag(i))) list.push_back(*v);
    return list;
}

// Accepts only digits after trimming spaces, so " 502 " gives 502, while "-1", "+5" and "50a"
// fail. from_chars also fails when the number overflows long.
bool whole_decimal(std::string_view s, long& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

void settings_to_ini(const RivevSettings& s, IniDocument& ini) {
    ini.put_string(SETTINGS_DIRECTORY, "Last", s.last_directory);

    // For example, index 2 writes 38400, and -1 or 7 writes 115200.
    const int rate = s.baud_index >= 0 && s.baud_index < static_cast<int>(std::size(BAUD_RATES))
                         ? BAUD_RATES[s.baud_index]
                         : BAUD_RATES[BAUD_INDEX_OTHER];
    ini.put_int(SETTINGS_RS232, "Baudrate", rate);
    for (int i = 0; i < static_cast<int>(s.ports.size()) && i < SETTINGS_HISTORY_MAX; ++i)
        ini.put_string(SETTINGS_RS232, port_tag(i + 1), s.ports[i]);

    // A field that does not hold a number is written as 0, which no reading applies; the item
    // stays, since the reading counts the section's items.
    long port = 0;
    // For example, "abc" is written as 0, and "70000" is written as 70000; the reading drops both
    // because they fall outside 1..65535.
    if (!whole_decimal(s.tcp_port, port) || port > INT_MAX) port = 0;
    ini.put_int(SETTINGS_TCP, "Portnumber", port);
    for (int i = 0; i < static_cast<int>(s.addresses.size()) && i < SETTINGS_HISTORY_MAX; ++i)
        ini.put_string(SETTINGS_TCP, address_tag(i + 1), s.addresses[i]);

    put_window(ini, "Main", s.main);
    put_window(ini, "Osci", s.osci);
    ini.put_string(SETTINGS_PANELS, "Panel ID string", s.panel_id);
    ini.put_string(SETTINGS_PANELS, "Linearisation file chan. A", s.linear_fileA);
    ini.put_string(SETTINGS_PANELS, "Linearisation file chan. B", s.linear_fileB);
}

SettingsFromFile settings_from_ini(const IniDocument& ini) {
    SettingsFromFile f;
    // Items are read only inside sections that exist, and each flag lets the caller tell a missing
    // section from missing items.
    f.directory_section = ini.has_section(SETTINGS_DIRECTORY);
    if (f.directory_section) f.last_directory = get_string(ini, SETTINGS_DIRECTORY, "Last");

    f.rs232_section = ini.has_section(SETTINGS_RS232);
    if (f.rs232_section) {
        if (auto rate = get_int(ini, SETTINGS_RS232, "Baudrate")) {
            // A rate not in the table, such as 4800, maps to index 4, while 57600 maps to index 3.
            f.baud_index = BAUD_INDEX_OTHER;
            for (int i = 0; i < static_cast<int>(std::size(BAUD_RATES)); ++i)
                if (*rate == BAUD_RATES[i]) f.baud_index = i;
        }
        f.ports = get_history(ini, SETTINGS_RS232, port_tag);
    }

    f.tcp_section = ini.has_section(SETTINGS_TCP);
    if (f.tcp_section) {
        // Values outside 1..65535, such as the 0 written for a non-numeric field, leave tcp_port
        // empty.
        if (auto port = get_int(ini, SETTINGS_TCP, "Portnumber"); port && *port >= 1 && *port <= 65535)
            f.tcp_port = *port;
        f.addresses = get_history(ini, SETTINGS_TCP, address_tag);
    }

    f.panel_section = ini.has_section(SETTINGS_PANELS);
    if (f.panel_section) {
        f.main = get_window(ini, "Main");
        f.osci = get_window(ini, "Osci");
        f.panel_id = get_string(ini, SETTINGS_PANELS, "Panel ID string");
        f.linear_fileA = get_string(ini, SETTINGS_PANELS, "Linearisation file chan. A");
        f.linear_fileB = get_string(ini, SETTINGS_PANELS, "Linearisation file chan. B");
    }
    return f;
}

bool read_settings_text(const std::string& path, IniDocument& ini) {
    // Cleared first, and again before the last false return, so a failed read leaves the document
    // empty.
    ini.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    char buf[65536];
    // Reads in 64 KiB chunks. gcount() > 0 keeps the final partial chunk, and the read stops as
    // soon as the text passes 4 MiB.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > SETTINGS_MAX_BYTES) return false;
    }
    // Lines with binary bytes are not INI text: they become empty lines, so that the line
    // numbers the parser reports still count the file's lines.
    std::vector<std::string> lines;
    // The <= also collects the piece after the last newline. "a\nb" gives {"a", "b"}, and "a\n"
    // gives {"a", ""}.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        if (line.find('\0') != std::string::npos) line.clear();
        lines.push_back(std::move(line));
        pos = nl + 1;
    }
    // At most 65 parses, each after clearing the one line the parser reported. A reported line
    // outside the file ends the attempts.
    for (int dropped = 0; dropped <= SETTINGS_MAX_BAD_LINES; ++dropped) {
        std::string joined;
        for (const std::string& l : lines) {
            joined += l;
            joined += '\n';
        }
        IniError error;
        // A parse that succeeds but yields no section still counts as nothing usable.
        if (ini.parse(joined, &error)) return !ini.sections().empty();
        if (error.line < 1 || error.line > static_cast<int>(lines.size())) break;
        // error.line counts from 1.
        lines[static_cast<std::size_t>(error.line - 1)].clear();
    }
    ini.clear();
    return false;
}

WindowPlacement place_window(const WindowItems& items, const WindowPlacement& current,
                             const ScreenArea& screen) {
    WindowPlacement w = current;
    if (items.maximised) w.maximised = *items.maximised;
    if (items.left) w.left = *items.left;
    if (items.top) w.top = *items.top;
    if (items.width) w.width = *items.width;
    if (items.height) w.height = *items.height;
    // Without a known screen area the file's values are returned unclamped.
    if (screen.width <= 0 || screen.height <= 0) return w;
    // The minimum is capped at the screen size so that clamp's lower bound never exceeds its upper
    // bound.
    const int min_w = std::min(WINDOW_MIN_WIDTH, screen.width),
              min_h = std::min(WINDOW_MIN_HEIGHT, screen.height);
    w.width = std::clamp(w.width, min_w, screen.width);
    w.height = std::clamp(w.height, min_h, screen.height);
    // Computed in 64 bits: the file may hold any int.
    const long long right = static_cast<long long>(screen.left) + screen.width - w.width;
    const long long bottom = static_cast<long long>(screen.top) + screen.height - w.height;
    w.left = static_cast<int>(std::clamp<long long>(w.left, screen.left, right));
    w.top = static_cast<int>(std::clamp<long long>(w.top, screen.top, bottom));
    return w;
}

std::string settings_file_path(const std::string& program_dir, const std::string& config_home,
                               std::string_view file_name, bool (*can_write)(const std::string& dir)) {
    // "/usr" and paths under "/usr/" count as system directories, but "/usrlocal" does not.
    // can_write is not called for an empty or system directory.
    const bool system_dir = program_dir == "/usr" || program_dir.rfind("/usr/", 0) == 0;
    if (!program_dir.empty() && !system_dir && can_write(program_dir))
        return program_dir + "/" + std::string(file_name);
    return config_home + "/rivev/" + std::string(file_name);
}

bool directory_takes_files(const std::string& dir) {
    std::string probe = dir + "/.rivev-write-test-XXXXXX";
    // mkstemp replaces the Xs with a unique name and creates the file. Success means the directory
    // takes new files, and the probe is closed and removed at once.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}
