/*
 * Moves the operator's settings between the panels and the settings file. choose_rivev_para_file
 * picks the path and stores it in the global buffer. load_rivev_para reads the file through
 * read_settings_text and settings_from_ini, checks each item and applies only the usable ones to
 * the controls and windows. store_rivev_para gathers the current panel state into a RivevSettings
 * and writes it through settings_to_ini. The port and address histories are rebuilt through
 * add_unique, so empty, repeated and surplus entries are dropped, and a fixed default list is used
 * when nothing remains.
 */
#include "shell/settings.h"

#include "linearisation/tab9_ctrl.h"
#include "link/tab1_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/settings_file.h"
#include "shell/version.h"
#include "toolbox/file_paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

// Fixed 260-byte buffer holding the chosen settings path; load_rivev_para and store_rivev_para
// both return at once while it is empty.
char rivev_para_file[260] = "";

namespace {

constexpr std::size_t HOST_MAX = 253; // the longest DNS name

// Control characters are bytes below 0x20 and DEL. The cast to unsigned char keeps bytes at or
// above 0x80, such as UTF-8 text, from counting as negative and being rejected.
bool has_control_chars(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Returns every label of a ring or combo control in list order; this is how the histories are
// saved.
std::vector<std::string> ring_labels(int panel, int control) {
    std::vector<std::string> labels;
    for (int i = 0; i < rt::ring_count(panel, control); ++i)
        labels.push_back(rt::ring_label(panel, control, i));
    return labels;
}

// The list replaces the combo box's entries; the first is selected.
void fill_history(int control, const std::vector<std::string>& entries) {
    rt::ring_clear(tab1, control);
    for (const std::string& e : entries) {
        rt::ring_insert(tab1, control, -1, e, 0);
        rt::ring_set_index(tab1, control, 0);
    }
}

// Appends only non-empty entries not already listed, while fewer than SETTINGS_HISTORY_MAX are
// held. For example, the file entries "COM3", "COM3" and "" give just {"COM3"}.
void add_unique(std::vector<std::string>& list, const std::string& entry) {
    if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end() &&
        static_cast<int>(list.size()) < SETTINGS_HISTORY_MAX)
        list.push_back(entry);
}

// Used both to save a window and as the starting placement that place_window changes only where
// the file has an item.
WindowPlacement placement_of(int panel) {
    WindowPlacement w;
    w.maximised = rt::get_panel_attr(panel, rt::PanelAttr::Maximized) != 0;
    w.left = rt::get_panel_attr(panel, rt::PanelAttr::Left);
    w.top = rt::get_panel_attr(panel, rt::PanelAttr::Top);
    w.width = rt::get_panel_attr(panel, rt::PanelAttr::Width);
    w.height = rt::get_panel_attr(panel, rt::PanelAttr::Height);
    return w;
}

// Without a primary screen the area stays all zero, and place_window then applies the file's items
// without clamping them.
ScreenArea screen_area() {
    ScreenArea area;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        area = {r.left(), r.top(), r.width(), r.height()};
    }
    return area;
}

// "Fullscreen" True maximises the window and its four items are not used; otherwise each
// present item sets its attribute, and the window stays on the screen.
void apply_window(int panel, const WindowItems& items) {
    if (items.maximised.value_or(false)) {
        rt::set_panel_attr(panel, rt::PanelAttr::Maximized, 1);
        return;
    }
    // With no position or size item the panel is left exactly where it is, rather than being
    // clamped onto the screen.
    if (!items.left && !items.top && !items.width && !items.height) return;
    const WindowPlacement w = place_window(items, placement_of(panel), screen_area());
    rt::set_panel_attr(panel, rt::PanelAttr::Width, w.width);
    rt::set_panel_attr(panel, rt::PanelAttr::Height, w.height);
    rt::set_panel_attr(panel, rt::PanelAttr::Left, w.left);
    rt::set_panel_attr(panel, rt::PanelAttr::Top, w.top);
}

void apply_ports(const SettingsFromFile& f) {
    std::vector<std::string> ports;
    for (const std::string& p : f.ports) add_unique(ports, port_history_entry(p));
    // Applied when the file yields no usable port.
    if (ports.empty()) ports = {"COM1", "COM2"};
    fill_history(COMB_SELPORT, ports);
}

void apply_addresses(const SettingsFromFile& f) {
    std::vector<std::string> hosts;
    // An address is kept only if it has at most HOST_MAX characters, contains no control
    // characters and is not blank. For example, "   " is dropped.
    for (const std::string& h : f.addresses)
        if (h.size() <= HOST_MAX && !has_control_chars(h) && h.find_first_not_of(' ') != std::string::npos)
            add_unique(hosts, h);
    if (hosts.empty()) hosts = {DEFAULT_ADDRESSES[0], DEFAULT_ADDRESSES[1]};
    fill_history(COMB_IPADDRESS, hosts);
}

} // namespace

void choose_rivev_para_file(const std::string& program_dir) {
    const std::string name = std::string(pc_version_str) + ".ini";
    const std::string config_home =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    std::string path = settings_file_path(program_dir, config_home, name, directory_takes_files);
    // When the program-directory path does not fit the buffer, the per-user path is tried. If that
    // does not fit either, the buffer is set to empty, so neither loading nor saving takes place.
    if (path.size() >= sizeof rivev_para_file) path = config_home + "/rivev/" + name;
    copy_text(rivev_para_file, sizeof rivev_para_file, path.size() < sizeof rivev_para_file ? path : "");
}

void store_rivev_para(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    RivevSettings s;
    s.last_directory = last_directory;
    // The ring's index is stored; settings_to_ini turns it into a baud rate.
    s.baud_index = static_cast<int>(rt::get_value(tab1, RING_SELBAUD));
    s.ports = ring_labels(tab1, COMB_SELPORT);
    s.tcp_port = rt::get_text(tab1, TEXT_PORTNUM);
    s.addresses = ring_labels(tab1, COMB_IPADDRESS);
    s.main = placement_of(mpanel);
    s.osci = placement_of(osci1);
    s.panel_id = panel_id;
    s.linear_fileA = linear_fileA;
    s.linear_fileB = linear_fileB;

    IniDocument ini;
    settings_to_ini(s, ini);
    // Parameter sections: parameter_save2file adds para_pc here (no limit records) once the
    // parameter file code is in.

    // The per-user directory may not exist yet.
    std::error_code ec;
    // Passing ec keeps create_directories from throwing. An already existing directory, or a
    // failure here, still goes on to write_file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ini.write_file(path);
}

namespace {

void apply_linear_file(const std::optional<std::string>& name, int channel) {
    // Channel 0 selects linear_fileA; any other value selects linear_fileB.
    char* file = channel == 0 ? linear_fileA : linear_fileB;
    std::error_code ec;
    // The passed ec keeps exists from throwing; an error counts as a missing file, so the name is
    // dropped.
    const bool usable = name && !name->empty() && name->size() < PATH_TEXT_SIZE &&
                        !has_control_chars(*name) && std::filesystem::exists(*name, ec);
    copy_text(file, PATH_TEXT_SIZE, usable ? *name : std::string());
    // The tables are static, so their storage lasts across calls and both channels share it.
    static int16_t x[LIN_ENTRIES], y[LIN_ENTRIES];
    // A rejected name empties the buffer and passes nullptr, so update_linear_info shows the
    // default.
    update_linear_info(usable ? file : nullptr, channel, x, y);
}

} // namespace

void load_rivev_para(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    IniDocument ini;
    if (!read_settings_text(path, ini)) return;
    const SettingsFromFile f = settings_from_ini(ini);

    // The stored directory is used only when its section exists and the value fits and has no
    // control characters; otherwise remember_directory is given the settings file's own path.
    if (f.directory_section && f.last_directory && f.last_directory->size() < sizeof last_directory &&
        !has_control_chars(*f.last_directory))
        copy_text(last_directory, sizeof last_directory, *f.last_directory);
    else
        remember_directory(path);

    // A missing section leaves the controls with the start-up contents set in load_panels.
    if (f.rs232_section) {
        if (f.baud_index) rt::set_value(tab1, RING_SELBAUD, *f.baud_index);
        apply_ports(f);
    }
    if (f.tcp_section) {
        // tcp_port has already been limited to 1..65535 by settings_from_ini.
        if (f.tcp_port) rt::set_text(tab1, TEXT_PORTNUM, std::to_string(*f.tcp_port));
        apply_addresses(f);
    }
    if (f.panel_section) {
        apply_window(mpanel, f.main);
        apply_window(osci1, f.osci);
        if (f.panel_id && !has_control_chars(*f.panel_id)) apply_panel_id(f.panel_id->c_str());
        // Linearisation files: a named file that still exists becomes linear_fileA / B and
        // its information is shown; otherwise the name is forgotten and the default shown.
        apply_linear_file(f.linear_fileA, 0);
        apply_linear_file(f.linear_fileB, 1);
    }
    // Parameter sections: parameter_file2para(ini, para_pc), then update_PARA(para_pc) when
    // it succeeded, once the parameter file code is in.
}
