// rivev-console: the whole program without a screen, driven by a script.
//
//   rivev-console [--home DIR] [--connect TARGET] [SCRIPT]     (no SCRIPT: read standard input)
//
// Exit code: 0 all checks passed, 1 a check failed, 2 a script error.

#include "console/script_runner.h"
#include "runtime/runtime.h"
#include "shell/command_line.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string home, script;
    std::optional<ConnectTarget> connect_target;
    // Options may come in any order. The first word that is not an option is the script. A second
    // such word, like an unknown option, ends the program with code 2, the same code a script
    // error gives.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (a == "--connect" && i + 1 < argc) {
            ConnectTarget target;
            // A target that take_connect_option rejects stops the program with code 2. A later
            // --connect replaces an earlier one.
            if (!take_connect_option("rivev-console", argv[++i], target)) return 2;
            connect_target = target;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: rivev-console [--home DIR] [--connect TARGET] [SCRIPT]\n"
                        "  --home DIR         the program's directory (where the settings file is kept);\n"
                        "                     default: the current directory\n"
                        "  --connect TARGET   pair at start-up as rivev --connect does: tcp:HOST:PORT or\n"
                        "                     serial:PORT[@BAUD]\n"
                        "  SCRIPT             the script to run, one command per line (default: standard\n"
                        "                     input); exit 0 all checks passed, 1 a check failed, 2 a\n"
                        "                     script error\n"
                        "  --help             print this help and exit\n");
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "rivev-console: unknown option %s (see rivev-console --help)\n", a.c_str());
            return 2;
        } else if (script.empty()) {
            script = a;
        } else {
            std::fprintf(stderr, "rivev-console: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    // The whole script is read before Qt starts. Standard input is therefore consumed up to its
    // end, and a script that cannot be opened fails with code 2 before any window exists.
    std::vector<std::string> lines;
    {
        std::ifstream file;
        if (!script.empty()) {
            file.open(script);
            if (!file) {
                std::fprintf(stderr, "rivev-console: cannot read %s\n", script.c_str());
                return 2;
            }
        }
        std::istream& in = script.empty() ? std::cin : file;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder even without a screen.
        QByteArray dir = QDir::tempPath().toUtf8() + "/rivev-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(dir));
        // The folder is named after the user id under the temporary directory and is restricted to
        // its owner, so users on the same machine do not share it.
        QFile::setPermissions(QString::fromUtf8(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    rt::prepare_process();
    QApplication app(argc, argv);
    apply_application_font();
    rt::set_headless(true);

    ScriptRunner runner(std::move(lines));
    StartupOptions options;
    options.program_dir = home.empty() ? QDir::currentPath().toStdString() : home;
    options.connect = connect_target;
    // rivev_main calls this just before its event loop. start installs the scripted pop-ups and
    // queues the first step on a timer, so every command runs inside that loop.
    options.before_loop = [&runner] { runner.start(); };
    int result = rivev_main(options);
    // A nonzero start-up result is reported as code 2. Otherwise the exit code comes from the
    // runner; a script error has already left the process through _Exit(2).
    if (result != 0) {
        std::fprintf(stderr, "rivev-console: start-up failed (%d)\n", result);
        return 2;
    }
    return runner.exit_code();
}
