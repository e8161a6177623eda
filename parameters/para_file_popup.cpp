/*
 * Connects the parameter-file pop-up to para_to_ini and para_from_ini. With an open document, the
 * sections go straight into it or are read from it. Otherwise choose_file asks for a path, and a
 * new IniDocument is written to or read from that path. Each section step advances prog_bar
 * through progress_step, using a counter local to the call.
 */
#include "parameters/para_file_popup.h"

#include "parameters/para_file.h"
#include "resources/status_line.h"
#include "runtime/runtime.h"

#include <string>

char para_pathname[PATH_TEXT_SIZE] = "";

namespace {

void progress_step(void* counter) {
    prog_bar(static_cast<int*>(counter));
}

bool ends_with_ini(const std::string& path) {
    // The comparison uses ini_name_equal, so a name ending in ".INI" also counts as ending in
    // ".ini" and gets no second extension.
    return path.size() >= 4 && ini_name_equal(std::string_view(path).substr(path.size() - 4), ".ini");
}

// Shows the parameter-file pop-up; the chosen path goes to para_pathname and its
// directory to last_directory. Empty: cancelled (or a path too long to keep).
std::string choose_file(bool save) {
    rt::FileRequest request;
    request.directory = last_directory;
    request.pattern = PARA_FILE_PATTERN;
    request.title = PARA_FILE_TITLE;
    request.save = save;
    request.allow_new_directory = save;
    std::string path = rt::popups().file_select(request);
    if (path.empty()) return path;
    // The list holds "*.ini" only; a name typed without it gets it.
    if (save && !ends_with_ini(path)) path += ".ini";
    // A path that does not fit into para_pathname with its terminator is treated as cancelled, so
    // the stored name and the remembered directory stay as before.
    if (path.size() >= PATH_TEXT_SIZE) return {};
    copy_text(para_pathname, PATH_TEXT_SIZE, path);
    remember_directory(path);
    return path;
}

} // namespace

int parameter_save2file(IniDocument* ini, const ParaRecord* record, const ParaRecord* upper_limits,
                        const ParaRecord* lower_limits) {
    if (!record) return -1;
    int counter = 0;
    if (ini) {
        para_to_ini(*ini, *record, upper_limits, lower_limits, progress_step, &counter);
        return 0;
    }
    const std::string path = choose_file(true);
    if (path.empty()) return -1;
    IniDocument doc;
    para_to_ini(doc, *record, upper_limits, lower_limits, progress_step, &counter);
    return doc.write_file(path) == 0 ? 0 : -1;
}

int parameter_file2para(IniDocument* ini, ParaRecord* record) {
    if (!record) return -1;
    int counter = 0;
    if (ini) return para_from_ini(*ini, *record, nullptr, progress_step, &counter);
    const std::string path = choose_file(false);
    if (path.empty()) return -1;
    IniDocument doc;
    if (doc.read_file(path) != 0 || para_from_ini(doc, *record, nullptr, progress_step, &counter) != 0) {
        rt::popups().message("Error", "Error while reading ini-file");
        return -1;
    }
    return 0;
}
