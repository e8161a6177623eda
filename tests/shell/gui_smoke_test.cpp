// The desktop program on the offscreen platform: start-up builds the windows, shows the
// main window with the connection panel, and a close request ends with 0.

#include "resources/userif.h"
#include "shell/panel_handles.h"
#include "shell/runtime/runtime.h"
#include "shell/startup.h"

#include <QDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(GuiSmoke, StartsShowsTheMainWindowAndClosesWithZero) {
    std::string title;
    int width = 0, height = 0, tab1_visible = 0, graph1_visible = 0, tab2_visible = 1;
    StartupOptions options;
    options.program_dir = QDir::tempPath().toStdString();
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
