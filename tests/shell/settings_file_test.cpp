// The settings file's format: what is written in which order, what each item read back
// gives, files that are broken in the ways files get broken, windows kept on the screen,
// and where the file lives.
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

// A text that fails to parse records a test failure, but the document is still returned so the
// caller's checks also run.
IniDocument parsed(const std::string& text) {
    IniDocument ini;
    EXPECT_TRUE(ini.parse(text));
    return ini;
}

// Every call writes to the same settings.ini, replacing the bytes of the case before. Binary mode
// keeps NUL and other bytes exactly as given.
std::string write_temp(const QTemporaryDir& dir, const std::string& bytes) {
    const std::string path = dir.path().toStdString() + "/settings.ini";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The values test quoting and escaping: the panel id holds double quotes, a file name holds a
// space, and channel B is empty. baud_index 3 is written as 57600.
RivevSettings sample() {
    RivevSettings s;
    s.last_directory = "/home/op/measurements/";
    s.baud_index = 3;
    s.ports = {"COM7", "/dev/ttyUSB0", "COM1"};
    s.tcp_port = "10002";
    s.addresses = {"127.0.0.1", "unit.local"};
    s.main = {false, 10, 20, 790, 548};
    s.osci = {true, 30, 40, 800, 600};
    s.panel_id = "LINE 3 \"east\"";
    s.linear_fileA = "/data/lin A.txt";
    s.linear_fileB = "";
    return s;
}

} // namespace

// The text is searched piece by piece from where the previous piece was found. So a piece placed
// before an earlier one in the list is not found, and the test fails with the whole text printed.
TEST(SettingsFile, WrittenInOrderAndReadBack) {
    IniDocument ini;
    settings_to_ini(sample(), ini);
    const std::string text = ini.to_text();
    // Sections and items in the order of the file, not sorted.
    std::size_t at = 0;
    for (const char* piece : {"[Directory history]",
                              "Last = \"/home/op/measurements/\"",
                              "[RS232 connection data]",
                              "Baudrate = 57600",
                              "Port 1 = \"COM7\"",
                              "Port 2 = \"/dev/ttyUSB0\"",
                              "Port 3 = \"COM1\"",
                              "[TCP/IP connection data]",
                              "Portnumber = 10002",
                              "Addr. 1 = \"127.0.0.1\"",
                              "Addr. 2 = \"unit.local\"",
                              "[Panel data]",
                              "Main - Fullscreen = False",
                              "Main - Left = 10",
                              "Main - Top = 20",
                              "Main - Width = 790",
                              "Main - Height = 548",
                              "Osci - Fullscreen = True",
                              "Osci - Left = 30",
                              "Osci - Height = 600",
                              "Panel ID string = \"LINE 3 \\\"east\\\"\"",
                              "Linearisation file chan. A = \"/data/lin A.txt\"",
                              "Linearisation file chan. B = \"\""}) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        // at becomes the start of the match, not its end, so each piece only has to begin at or
        // after the previous one.
        at = found;
    }

    // The written text is parsed again, so every value below has made the full trip through the
    // file format.
    const SettingsFromFile f = settings_from_ini(parsed(text));
    EXPECT_EQ(f.last_directory, "/home/op/measurements/");
    EXPECT_EQ(f.baud_index, 3);
    EXPECT_EQ(f.ports, sample().ports);
    EXPECT_EQ(f.tcp_port, 10002);
    EXPECT_EQ(f.addresses, sample().addresses);
    EXPECT_EQ(f.main.maximised, false);
    EXPECT_EQ(f.main.left, 10);
    EXPECT_EQ(f.main.top, 20);
    EXPECT_EQ(f.main.width, 790);
    EXPECT_EQ(f.main.height, 548);
    EXPECT_EQ(f.osci.maximised, true);
    EXPECT_EQ(f.osci.width, 800);
    EXPECT_EQ(f.panel_id, "LINE 3 \"east\"");
    EXPECT_EQ(f.linear_fileA, "/data/lin A.txt");
    EXPECT_EQ(f.linear_fileB, "");
}

// Indices 0 to 4 give the five rates in order. Indices 5, 6 and -1 lie outside that range, are
// written as 115200 and come back as index 4.
TEST(SettingsFile, BaudRatesBothWays) {
    struct Case {
        int index_written;
        const char* rate;
        int index_read;
    };
    const Case cases[] = {{0, "9600", 0},   {1, "19200", 1},  {2, "38400", 2},  {3, "57600", 3},
                          {4, "115200", 4}, {5, "115200", 4}, {6, "115200", 4}, {-1, "115200", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index_written);
        RivevSettings s;
        s.baud_index = c.index_written;
        IniDocument ini;
        settings_to_ini(s, ini);
        // raw gives a pointer that is null for an absent item; it is dereferenced at once, since a
        // Baudrate item is expected in every case.
        std::string raw = *ini.raw(SETTINGS_RS232, "Baudrate");
        EXPECT_EQ(raw, c.rate);
        EXPECT_EQ(settings_from_ini(ini).baud_index, c.index_read);
    }
    // A rate the panel does not offer selects 115200; a rate that is not a number nothing.
    EXPECT_EQ(settings_from_ini(parsed("[RS232 connection data]\nBaudrate = 4800\n")).baud_index, 4);
    // A quoted text where a number belongs gives no index at all. The caller then keeps its own
    // choice.
    EXPECT_EQ(settings_from_ini(parsed("[RS232 connection data]\nBaudrate = \"fast\"\n")).baud_index,
              std::nullopt);
}

TEST(SettingsFile, HistoriesByTheItemCount) {
    struct Case {
        const char* text;
        std::vector<std::string> ports;
    };
    // Ten ports after a rate line: only the first eight are kept, in file order.
    std::string ten = "[RS232 connection data]\nBaudrate = 9600\n";
    for (int i = 1; i <= 10; ++i)
        ten += "Port " + std::to_string(i) + " = \"COM" + std::to_string(i) + "\"\n";
    std::string many = "[RS232 connection data]\n";
    // Ten thousand items that all name COM9 give eight copies. Equal names are not merged, and the
    // list stops at eight.
    for (int i = 1; i <= 10000; ++i) many += "Port " + std::to_string(i) + " = \"COM9\"\n";
    const Case cases[] = {
        // Only the rate: no list (the caller's COM1, COM2).
        {"[RS232 connection data]\nBaudrate = 9600\n", {}},
        // Only one port and nothing else: one item, no list either.
        {"[RS232 connection data]\nPort 1 = \"COM5\"\n", {}},
        {"[RS232 connection data]\nBaudrate = 9600\nPort 1 = \"COM5\"\nPort 2 = \"COM6\"\n",
         {"COM5", "COM6"}},
        // Tags missing in between are passed over.
        {"[RS232 connection data]\nBaudrate = 9600\nPort 2 = \"COM6\"\nPort 7 = \"COM9\"\n", {"COM6"}},
        {ten.c_str(), {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}},
        {many.c_str(), std::vector<std::string>(8, "COM9")},
    };
    for (const Case& c : cases) {
        // Only the first 80 characters go into the trace, so the 10000-item case does not flood
        // the output.
        SCOPED_TRACE(std::string(c.text).substr(0, 80));
        EXPECT_EQ(settings_from_ini(parsed(c.text)).ports, c.ports);
    }

    // Ten entries in the box: eight are written.
    RivevSettings s;
    for (int i = 0; i < 10; ++i) s.addresses.push_back("10.0.0." + std::to_string(i));
    IniDocument ini;
    settings_to_ini(s, ini);
    // With ten addresses in the box, the tags go up to Addr. 8 and stop there. Reading the result
    // back gives eight.
    EXPECT_NE(ini.raw(SETTINGS_TCP, "Addr. 8"), nullptr);
    EXPECT_EQ(ini.raw(SETTINGS_TCP, "Addr. 9"), nullptr);
    EXPECT_EQ(settings_from_ini(ini).addresses.size(), 8u);
}

// Each item is judged on its own. A port of 70000 and a Left too large for an int are dropped,
// while -40 for Top is kept, since positions may be negative on a screen to the left. Quoted texts
// in place of a flag or a number are dropped. The unknown section changes nothing.
TEST(SettingsFile, UnusableItemsAreSkippedOneByOne) {
    const SettingsFromFile f = settings_from_ini(parsed("[TCP/IP connection data]\n"
                                                        "Portnumber = 70000\n"
                                                        "Addr. 1 = \"10.1.1.1\"\n"
                                                        "[Panel data]\n"
                                                        "Main - Fullscreen = \"maybe\"\n"
                                                        "Main - Left = 99999999999\n"
                                                        "Main - Top = -40\n"
                                                        "Main - Width = \"wide\"\n"
                                                        "Osci - Height = 480\n"
                                                        "[Unknown section]\nX = 1\n"));
    // A section counts as present even when none of its items are usable. Sections that never
    // appear stay false.
    EXPECT_TRUE(f.tcp_section);
    EXPECT_EQ(f.tcp_port, std::nullopt);
    EXPECT_EQ(f.addresses, std::vector<std::string>{"10.1.1.1"});
    EXPECT_EQ(f.main.maximised, std::nullopt);
    EXPECT_EQ(f.main.left, std::nullopt);
    EXPECT_EQ(f.main.top, -40);
    EXPECT_EQ(f.main.width, std::nullopt);
    EXPECT_EQ(f.osci.height, 480);
    EXPECT_FALSE(f.directory_section);
    EXPECT_FALSE(f.rs232_section);
    EXPECT_EQ(f.panel_id, std::nullopt);
}

TEST(SettingsFile, BrokenFilesAreReadAsFarAsTheyRead) {
    QTemporaryDir dir;
    IniDocument good;
    settings_to_ini(sample(), good);
    const std::string text = good.to_text();
    // "Main -" has six characters, so the cut text ends with "Main -": a line with no equals sign
    // and no value.
    const std::size_t cut = text.find("Main - Width") + 6; // ends inside a line

    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        // Main Top comes before the cut and Osci Left after it, so together they show how much of
        // a damaged file was still read.
        std::optional<int> main_top;  // an item before the damage
        std::optional<int> osci_left; // an item after it
    };
    // Three thousand bytes of mixed values, starting with a NUL, stand in for a file that is not
    // text at all.
    std::string binary(3000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 256);
    // A cut-off file keeps Main Top but loses Osci Left. A broken line, or NULs inside a line,
    // cost only that line, so both values survive. Empty and binary files count as unreadable and
    // give neither value.
    const Case cases[] = {
        {"whole", text, true, 20, 30},
        {"empty", "", false, {}, {}},
        {"binary", binary, false, {}, {}},
        {"truncated mid-line", text.substr(0, cut), true, 20, {}},
        {"garbage line inside", text.substr(0, cut) + "\n" + text.substr(text.find("Main - Height")), true,
         20, 30},
        {"NUL bytes in a line", text.substr(0, cut) + std::string("\0\0\0", 3) + "\n" + text.substr(cut),
         true, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniDocument ini;
        EXPECT_EQ(read_settings_text(write_temp(dir, c.bytes), ini), c.readable);
        const SettingsFromFile f = settings_from_ini(ini);
        EXPECT_EQ(f.main.top, c.main_top);
        EXPECT_EQ(f.osci.left, c.osci_left);
    }
    IniDocument ini;
    // A missing path and a directory both count as unreadable.
    EXPECT_FALSE(read_settings_text(dir.path().toStdString() + "/missing.ini", ini));
    EXPECT_FALSE(read_settings_text(dir.path().toStdString(), ini)); // a directory
}

// Screen 1280 by 1024; the window now sits at 100,100 with size 790 by 548. Position 5000,3000
// clamps to 1280-790 = 490 and 1024-548 = 476. A width below the minimum, or a zero height, is
// raised to the minimum. Sizes above the screen shrink to 1280 by 1024. The int extremes end up at
// 0,0 with full width and the minimum height.
TEST(SettingsFile, WindowsStayOnTheScreen) {
    const ScreenArea screen{0, 0, 1280, 1024};
    const WindowPlacement current{false, 100, 100, 790, 548};
    struct Case {
        WindowItems items;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {{{}, 10, 20, 700, 500}, {false, 10, 20, 700, 500}},
        {{{}, {}, {}, 900, {}}, {false, 100, 100, 900, 548}},      // only the width: the rest stays
        {{{}, -5000, -7, 790, 548}, {false, 0, 0, 790, 548}},      // off to the left and top
        {{{}, 5000, 3000, 790, 548}, {false, 490, 476, 790, 548}}, // off to the right and bottom
        {{{}, 0, 0, -300, 0}, {false, 0, 0, WINDOW_MIN_WIDTH, WINDOW_MIN_HEIGHT}},
        {{{}, 0, 0, 100000, 100000}, {false, 0, 0, 1280, 1024}},
        {{{}, 2147483647, -2147483647 - 1, 2147483647, 5}, {false, 0, 0, 1280, WINDOW_MIN_HEIGHT}},
    };
    for (const Case& c : cases) {
        const WindowPlacement w = place_window(c.items, current, screen);
        EXPECT_EQ(w.left, c.expected.left);
        EXPECT_EQ(w.top, c.expected.top);
        EXPECT_EQ(w.width, c.expected.width);
        EXPECT_EQ(w.height, c.expected.height);
    }
    // A second screen to the left of the first: negative positions are on it.
    const WindowPlacement w = place_window({{}, -1000, 10, 700, 500}, current, {-1920, 0, 1920, 1080});
    EXPECT_EQ(w.left, -1000);
}

// A writable program directory holds the file, unless it is /usr or lies below it. "/usrdata"
// shows that the test is by whole path part, not by text prefix. Otherwise, and for an empty
// directory, the file goes to the config base plus "/rivev/".
TEST(SettingsFile, PlaceOfTheFile) {
    auto yes = [](const std::string&) { return true; };
    auto no = [](const std::string&) { return false; };
    struct Case {
        const char* program_dir;
        bool writable;
        const char* path;
    };
    const Case cases[] = {
        {"/home/op/rivev/build", true, "/home/op/rivev/build/R.ini"},
        {"/home/op/rivev/build", false, "/cfg/rivev/R.ini"},
        {"/usr/bin", true, "/cfg/rivev/R.ini"}, // installed: even root keeps it per user
        {"/usr/local/bin", true, "/cfg/rivev/R.ini"},
        {"/usr", true, "/cfg/rivev/R.ini"},
        {"/usrdata/rivev", true, "/usrdata/rivev/R.ini"},
        {"", true, "/cfg/rivev/R.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program_dir);
        // The unary plus turns the captureless lambdas into plain function pointers, so both
        // branches of the conditional have the same type.
        EXPECT_EQ(settings_file_path(c.program_dir, "/cfg", "R.ini", c.writable ? +yes : +no), c.path);
    }
    QTemporaryDir dir;
    EXPECT_TRUE(directory_takes_files(dir.path().toStdString()));
    EXPECT_FALSE(directory_takes_files(dir.path().toStdString() + "/missing"));
    // /proc/self exists, but no file can be created in it.
    EXPECT_FALSE(directory_takes_files("/proc/self"));
}
