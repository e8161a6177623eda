// rivev: the desktop program.
//
//   rivev [--connect TARGET]     rivev --help     rivev --version
//
// --help and --version need no display. A malformed TARGET ends the program with status 2
// before any window opens; without a display it ends with status 255 and one line on
// standard error.

#include "shell/command_line.h"
#include "shell/startup.h"
#include "shell/version.h"

#include "runtime/runtime.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <string_view>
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

void usage() {
    std::printf("usage: rivev [--connect TARGET] [Qt options]\n"
                "  --connect TARGET   fill the connection panel with TARGET and press CONNECT once the\n"
                "                     window is shown; TARGET is tcp:HOST:PORT or serial:PORT[@BAUD]\n"
                "                     (PORT: COM3, /dev/ttyUSB0, a pseudo-terminal's path)\n"
                "  --help             print this help and exit\n"
                "  --version          print the program's version and exit\n");
}

} // namespace

int main(int argc, char** argv) {
    StartupOptions options;
    std::vector<char*> qt_args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (a == "--version") {
            std::printf("%s\n", pc_version_str);
            return 0;
        }
        if (a == "--connect" || a.starts_with("--connect=")) {
            if (a == "--connect" && i + 1 >= argc) {
                std::fprintf(stderr, "rivev: --connect needs a TARGET: %s\n", CONNECT_TARGET_FORMS);
                return 2;
            }
            const std::string_view target = a == "--connect" ? std::string_view(argv[++i]) : a.substr(10);
            ConnectTarget parsed;
            if (!take_connect_option("rivev", target, parsed)) return 2;
            options.connect = parsed;
            continue;
        }
        qt_args.push_back(argv[i]);
    }
    int qt_argc = static_cast<int>(qt_args.size());
    qt_args.push_back(nullptr);

    rt::prepare_process();
    g_default_handler = qInstallMessageHandler(hold_startup_message);
    QApplication app(qt_argc, qt_args.data());
    qInstallMessageHandler(g_default_handler);
    for (const auto& [type, text] : g_held)
        g_default_handler(type, QMessageLogContext(), QString::fromLocal8Bit(text));
    g_held.clear();
    // Whatever Qt did not take as its own option is not ours either.
    if (app.arguments().size() > 1) {
        std::fprintf(stderr, "rivev: unknown argument %s (see rivev --help)\n",
                     app.arguments().at(1).toLocal8Bit().constData());
        return 2;
    }
    apply_application_font();
    options.program_dir = QCoreApplication::applicationDirPath().toStdString();
    return rivev_main(options);
}
