// The desktop program on the offscreen platform: start-up builds the windows, shows the
// main window with the connection panel, and a close request ends with 0.

#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "runtime/runtime.h"
#include "shell/startup.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Runs the whole start-up through rivev_main. The checks sit in a zero-delay timer armed in
// before_loop, so they read the windows only once the event loop is running. The close event
// dispatched at the end ends that loop, which is what lets rivev_main return.
TEST(GuiSmoke, StartsShowsTheMainWindowAndClosesWithZero) {
    std::string title;
    // tab2_visible starts at 1, so the expected 0 can only come from the attribute that was read,
    // not from this starting value.
    int width = 0, height = 0, tab1_visible = 0, graph1_visible = 0, tab2_visible = 1;
    StartupOptions options;
    QTemporaryDir home;
    // A fresh temporary program directory means no settings file from another run can change the
    // title, size or visibility checked below.
    options.program_dir = home.path().toStdString();
    options.before_loop = [&] {
        QTimer::singleShot(0, [&] {
            title = rt::panel_title(mpanel);
            width = rt::get_panel_attr(mpanel, rt::PanelAttr::Width);
            height = rt::get_panel_attr(mpanel, rt::PanelAttr::Height);
            tab1_visible = rt::get_panel_attr(tab1, rt::PanelAttr::Visible);
            graph1_visible = rt::get_panel_attr(graph1, rt::PanelAttr::Visible);
            tab2_visible = rt::get_panel_attr(tab2, rt::PanelAttr::Visible);
            rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
        });
    };
    EXPECT_EQ(rivev_main(options), 0);
    EXPECT_EQ(title, "R-OPT-MOD7 Rudaz E4.05 - Main");
    EXPECT_EQ(width, 790);
    EXPECT_EQ(height, 548);
    EXPECT_EQ(tab1_visible, 1);
    EXPECT_EQ(graph1_visible, 1);
    EXPECT_EQ(tab2_visible, 0);
}

// The unlock button gets an odd colour before it is pressed, so the last check shows the commit
// handler leaves that colour alone. The connect button must still show 224,224,224.
TEST(GuiSmoke, PasswordButtonShowsItsPanelAndChangesNoColour) {
    bool tab12_shown = false, tab1_hidden = false;
    rt::Color connect_colour{}, unlock_colour{};
    StartupOptions options;
    QTemporaryDir home;
    options.program_dir = home.path().toStdString();
    options.before_loop = [&] {
        QTimer::singleShot(0, [&] {
            rt::set_color(mpanel, CBTN_PASSWORD_UNLOCK, rt::Attr::Color, rt::rgb(1, 2, 3));
            rt::dispatch_event(mpanel, CBTN_PASSWORD_UNLOCK, rt::EVT_COMMIT);
            tab12_shown = rt::get_panel_attr(tab12, rt::PanelAttr::Visible) == 1;
            tab1_hidden = rt::get_panel_attr(tab1, rt::PanelAttr::Visible) == 0;
            connect_colour = rt::get_color(mpanel, CBTN_CONNECT, rt::Attr::Color);
            unlock_colour = rt::get_color(mpanel, CBTN_PASSWORD_UNLOCK, rt::Attr::Color);
            rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
        });
    };
    EXPECT_EQ(rivev_main(options), 0);
    EXPECT_TRUE(tab12_shown);
    EXPECT_TRUE(tab1_hidden);
    EXPECT_EQ(connect_colour, rt::rgb(224, 224, 224));
    EXPECT_EQ(unlock_colour, rt::rgb(1, 2, 3));
}
