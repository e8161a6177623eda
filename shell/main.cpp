// rivev: the desktop program.

#include "shell/startup.h"

#include "runtime/runtime.h"

#include <QApplication>

int main(int argc, char** argv) {
    rt::prepare_process();
    QApplication app(argc, argv);
    apply_application_font();
    StartupOptions options;
    options.program_dir = QCoreApplication::applicationDirPath().toStdString();
    return rivev_main(options);
}
