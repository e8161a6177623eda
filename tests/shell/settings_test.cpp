// The settings file through the whole program: what an operator set in one run is there in the
// next; an unwritable program directory keeps the file in the per-user place; a broken file
// starts the program with what can be applied.
#include "shell/settings.h"

#include "link/tab1_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/startup.h"
#include "toolbox/file_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The test checks that this exact name exists in the program directory after a run.
const std::string FILE_NAME = "R-OPT-MOD7 Rudaz E4.05.ini";

// Reads the labels of a tab1 list control in display order.
std::vector<std::string> entries(int control) {
    std::vector<std::string> list;
    for (int i = 0; i < rt::ring_count(tab1, control); ++i) list.push_back(rt::ring_label(tab1, control, i));
    return list;
}

// Setting the text alone changes nothing in the lists. The commit event stands for the operator
// confirming the entry, and the history is updated on that event.
void type(int control, const char* text) {
    rt::set_text(tab1, control, text);
    rt::dispatch_event(tab1, control, rt::EVT_COMMIT);
}

// One run of the program: `act` runs once the event loop runs, then the window is closed.
void run_program(const std::string& program_dir, const std::function<void()>& act) {
    StartupOptions options;
    options.program_dir = program_dir;
    options.before_loop = [&] {
        QTimer::singleShot(0, [&] {
            act();
            rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
        });
    };
    // ASSERT_EQ inside a void helper leaves only run_program; the calling test carries on.
    ASSERT_EQ(rivev_main(options), 0);
}

// The typed "7" is expected back as COM7. The port number is set without a commit, so it reaches
// the next run only through what shutdown stores. last_directory is written straight into the
// global buffer.
void operator_choices() {
    type(COMB_SELPORT, "7");
    type(COMB_SELPORT, "/dev/ttyUSB3");
    rt::set_value(tab1, RING_SELBAUD, 3);
    type(COMB_IPADDRESS, "10.0.0.5");
    rt::set_text(tab1, TEXT_PORTNUM, "10005");
    type(TEXT_PANELID, "BENCH 2");
    copy_text(last_directory, sizeof last_directory, "/data/runs/");
    rt::set_panel_attr(mpanel, rt::PanelAttr::Width, 700);
    rt::set_panel_attr(mpanel, rt::PanelAttr::Height, 500);
    rt::set_panel_attr(mpanel, rt::PanelAttr::Left, 30);
    rt::set_panel_attr(mpanel, rt::PanelAttr::Top, 40);
    rt::set_panel_attr(osci1, rt::PanelAttr::Width, 600);
    rt::set_panel_attr(osci1, rt::PanelAttr::Height, 400);
    rt::set_panel_attr(osci1, rt::PanelAttr::Left, 50);
    rt::set_panel_attr(osci1, rt::PanelAttr::Top, 60);
}

void expect_operator_choices() {
    // The newest entry comes first, then COM7, then COM1 and COM2, which are already in the list.
    // Addresses likewise: the typed one, then the two already present.
    EXPECT_EQ(entries(COMB_SELPORT), (std::vector<std::string>{"/dev/ttyUSB3", "COM7", "COM1", "COM2"}));
    EXPECT_EQ(rt::get_value(tab1, RING_SELBAUD), 3);
    EXPECT_EQ(entries(COMB_IPADDRESS),
              (std::vector<std::string>{"10.0.0.5", "192.168.0.100", "192.168.0.101"}));
    EXPECT_EQ(rt::get_text(tab1, TEXT_PORTNUM), "10005");
    EXPECT_STREQ(panel_id, "BENCH 2");
    EXPECT_EQ(rt::get_text(tab1, TEXT_PANELID), "BENCH 2");
    EXPECT_EQ(rt::panel_title(mpanel), "R-OPT-MOD7 Rudaz E4.05 - BENCH 2 - Main");
    EXPECT_EQ(rt::panel_title(osci1), "R-OPT-MOD7 Rudaz E4.05 - BENCH 2 - Oscillograph");
    EXPECT_STREQ(last_directory, "/data/runs/");
    EXPECT_EQ(rt::get_panel_attr(mpanel, rt::PanelAttr::Width), 700);
    EXPECT_EQ(rt::get_panel_attr(mpanel, rt::PanelAttr::Height), 500);
    EXPECT_EQ(rt::get_panel_attr(mpanel, rt::PanelAttr::Left), 30);
    EXPECT_EQ(rt::get_panel_attr(mpanel, rt::PanelAttr::Top), 40);
    EXPECT_EQ(rt::get_panel_attr(osci1, rt::PanelAttr::Width), 600);
    EXPECT_EQ(rt::get_panel_attr(osci1, rt::PanelAttr::Top), 60);
}

// panel_id and last_directory are globals that live on between runs in the same process. Clearing
// them means the next run can only get them from the file.
void forget_state() {
    panel_id[0] = '\0';
    last_directory[0] = '\0';
}

} // namespace

TEST(Settings, WhatTheOperatorSetComesBackInTheNextRun) {
    QTemporaryDir home;
    const std::string dir = home.path().toStdString();
    run_program(dir, operator_choices);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/" + FILE_NAME)));
    forget_state();
    run_program(dir, expect_operator_choices);
    // Stored again unchanged at the second shutdown.
    forget_state();
    // A third run finds the same values again, so the file written at the second shutdown kept
    // them.
    run_program(dir, expect_operator_choices);
}

TEST(Settings, AnUnwritableProgramDirectoryUsesThePerUserPlace) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const std::string unwritable = "/proc/self"; // takes no files, not even from root
    run_program(unwritable, operator_choices);
    // rivev_para_file holds the path the program used, here under XDG_CONFIG_HOME plus "/rivev/".
    EXPECT_STREQ(rivev_para_file, (config.path().toStdString() + "/rivev/" + FILE_NAME).c_str());
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(rivev_para_file)));
    forget_state();
    run_program(unwritable, expect_operator_choices);
    // Removed again so later tests in the same process do not inherit the temporary config place.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Settings, ABrokenFileStartsTheProgramWithWhatCanBeApplied) {
    QTemporaryDir home;
    const std::string dir = home.path().toStdString();
    // The file combines many faults: an unknown section, 10000 ports with COM300 as the third, a
    // port number in quotes, an empty address and a 300-character one, bad window sizes and
    // positions, a panel id with an escaped newline, and a last line cut off at "Panel".
    std::string text = "[Mystery]\nAnswer = 42\n[RS232 connection data]\nBaudrate = 57600\n";
    for (int i = 1; i <= 10000; ++i)
        text += "Port " + std::to_string(i) + " = \"COM" + std::to_string(i == 3 ? 300 : i) + "\"\n";
    text += "[TCP/IP connection data]\nPortnumber = \"many\"\nAddr. 1 = \"\"\nAddr. 2 = \"" +
            std::string(300, 'a') + "\"\n";
    text += "[Panel data]\nMain - Width = -500\nMain - Height = 99999999\nMain - Left = -99999\n"
            "Osci - Fullscreen = True\nPanel ID string = \"two\\nlines\"\nPanel";
    // The length argument keeps the leading NUL; without it the string would end before it.
    text += std::string("\0\x01\x02 binary tail", 16);
    std::ofstream(dir + "/" + FILE_NAME, std::ios::binary) << text;

    forget_state();
    run_program(dir, [] {
        // COM300 and the ports beyond the eighth are not taken; the others are, as COM names.
        EXPECT_EQ(entries(COMB_SELPORT),
                  (std::vector<std::string>{"COM1", "COM2", "COM4", "COM5", "COM6", "COM7", "COM8"}));
        // 57600 is read back as index 3, as in the format tests.
        EXPECT_EQ(rt::get_value(tab1, RING_SELBAUD), 3);
        // The unusable port number leaves the default of 10001 in the field.
        EXPECT_EQ(rt::get_text(tab1, TEXT_PORTNUM), "10001");
        // Neither the empty nor the 300-character address is taken, so only the two default
        // entries remain.
        EXPECT_EQ(entries(COMB_IPADDRESS), (std::vector<std::string>{"192.168.0.100", "192.168.0.101"}));
        // The main window stays on the (offscreen) screen, at least of the smallest size.
        const int width = rt::get_panel_attr(mpanel, rt::PanelAttr::Width);
        const int height = rt::get_panel_attr(mpanel, rt::PanelAttr::Height);
        EXPECT_GE(width, 200);
        EXPECT_GE(height, 150);
        EXPECT_GE(rt::get_panel_attr(mpanel, rt::PanelAttr::Left), 0);
        EXPECT_LE(height, 2000);
        EXPECT_EQ(rt::get_panel_attr(osci1, rt::PanelAttr::Maximized), 1);
        // The id with a line break is not applied, so both the global and the title stay without
        // an id.
        EXPECT_STREQ(panel_id, "");
        EXPECT_EQ(rt::panel_title(mpanel), "R-OPT-MOD7 Rudaz E4.05 - Main");
    });
}
