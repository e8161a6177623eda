// rivev: the desktop program.

#include "shell/startup.h"

#include "runtime/runtime.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// While the window system is being opened, Qt's messages are held back: when no display
// can be opened Qt ends the process with a page of messages, where one line saying so is
// enough; when it opens, the held messages are passed on.
QtMessageHandler g_default_handler = nullptr;
std::vector<std::pair<QtMsgType, QByteArray>> g_held;

void hold_startup_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs("rivev: no display could be opened\n", stderr);
        std::fflush(stderr);
        _exit(255); // the program's -1
    }
    g_held.emplace_back(type, text.toLocal8Bit());
}

} // namespace

int main(int argc, char** argv) {
    rt::prepare_process();
    g_default_handler = qInstallMessageHandler(hold_startup_message);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_default_handler);
    for (const auto& [type, text] : g_held)
        g_default_handler(type, QMessageLogContext(), QString::fromLocal8Bit(text));
    g_held.clear();
    apply_application_font();
    StartupOptions options;
    options.program_dir = QCoreApplication::applicationDirPath().toStdString();
    return rivev_main(options);
}
