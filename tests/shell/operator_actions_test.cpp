// Every operator action on every control of every panel, without a control unit: the
// program must survive all of them and still shut down normally.

#include "resources/panel_handles.h"
#include "runtime/runtime.h"
#include "shell/startup.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers every question with "no" and cancels every file selection.
struct DecliningPopups : rt::Popups {
    // Each override only counts the call and returns at once, so no popup ever blocks the scripted
    // run.
    int shown = 0;
    void message(std::string_view, std::string_view) override { ++shown; }
    // Returning false declines every confirmation, so an action that asks first is not carried out
    // beyond the question.
    bool confirm(std::string_view, std::string_view) override {
        ++shown;
        return false;
    }
    std::string file_select(const rt::FileRequest&) override {
        ++shown;
        return {};
    }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {
        ++shown;
    }
};

} // namespace

// Walks every panel handle, every control id of that panel and five event kinds. After each
// dispatch, process_system_events runs whatever a handler queued before the next action arrives.
TEST(OperatorActions, NoSequenceOfActionsOnAnyPanelBreaksTheProgram) {
    DecliningPopups popups;
    rt::set_popups(&popups);
    int delivered = 0;
    StartupOptions options;
    QTemporaryDir home;
    options.program_dir = home.path().toStdString();
    options.before_loop = [&] {
        QTimer::singleShot(0, [&] {
            const int events[] = {rt::EVT_COMMIT, rt::EVT_RIGHT_CLICK, rt::EVT_LEFT_CLICK,
                                  rt::EVT_LEFT_DOUBLE_CLICK, rt::EVT_KEYPRESS};
            for (int panel : rt::panel_handles()) {
                for (int control : rt::control_ids(panel)) {
                    for (int event : events) {
                        rt::dispatch_event(panel, control, event,
                                           event == rt::EVT_KEYPRESS ? rt::KEY_VIRTUAL : 0);
                        rt::process_system_events();
                        ++delivered;
                    }
                }
                // The main panel is skipped here because closing it ends the loop; every other
                // panel is closed, then clicked on as a whole.
                if (panel != mpanel) rt::dispatch_event(panel, 0, rt::EVT_CLOSE);
                rt::dispatch_event(panel, 0, rt::EVT_LEFT_DOUBLE_CLICK);
                rt::dispatch_event(panel, 0, rt::EVT_RIGHT_CLICK);
            }
            rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
        });
    };
    EXPECT_EQ(rivev_main(options), 0);
    // Only the dispatches inside the control loop are counted, so more than 500 shows that panels
    // and controls were really enumerated.
    EXPECT_GT(delivered, 500);
    // The popups object is local, so the runtime must stop pointing at it before the test returns.
    rt::set_popups(nullptr);
}
