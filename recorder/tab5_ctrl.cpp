/*
 * Handles TAB5's controls and the POPUP1 column choice. Choosing a file creates or empties it with
 * its first line, stores its path in file_pathname and raises record_file_generation. SHOW GRAPH
 * reads the column line, fills the ring with the column names (each valued with its column
 * number), keeps the path in graph_file and installs the pop-up. SELECT, DISCARD or closing the
 * pop-up remove it and clear graph_file, and only SELECT then reads the file again and plots. Most
 * callbacks answer a right click with 1 and ignore other events but commit.
 */
#include "recorder/tab5_ctrl.h"

#include "recorder/rec_session.h"
#include "recorder/record_file.h"
#include "recorder/recorder.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "toolbox/file_paths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The file whose columns POPUP1 offers; the column is read when one is chosen.
std::string graph_file;

// The empty-path test comes first so stat never sees ""; directories and devices are rejected, so
// fopen only opens plain files.
bool regular_file(const char* path) {
    struct stat st {};
    return path[0] != '\0' && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void file_error(const char* text) {
    rt::popups().message("File error!", text);
}

// With an empty file_pathname, header and data set appends fail, so no recording writes until a
// file is chosen again.
void forget_record_file() {
    file_pathname[0] = '\0';
    rt::set_text(tab5, TEXT_RECFILE, "");
}

// Every failure is reported with a pop-up, so callers only return on nullptr.
std::FILE* open_record_file(const char* path) {
    if (!regular_file(path)) {
        file_error("The selected file does not exist.");
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) file_error("The selected file could not be opened.");
    return f;
}

// Every way of ending the choice comes here, so no path is left behind for a later SELECT.
void close_column_choice() {
    rt::remove_popup(popup1);
    graph_file.clear();
}

} // namespace

int CC_EDIT_SELECTRECMODE(int panel, int control, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
    // rec_button_set maps values outside 0..3 to mode 0's set.
    recorder = rec_button_set(static_cast<int>(rt::get_value(panel, control)));
    set_rec_buttons(0, recorder);
    return 0;
}

int CC_CMDB_SELECTFILE(int, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
    rt::FileRequest request;
    request.directory = last_directory;
    request.pattern = "*.csv;*.txt;*.dat";
    request.title = "Select record file";
    request.save = true;
    request.allow_new_directory = true;
    // The path keeps its case: on this file system another case names another file.
    const std::string path = rt::popups().file_select(request);
    // An empty path (the dialog was cancelled) also forgets the earlier file.
    if (path.empty()) {
        forget_record_file();
        file_error("No file selected.");
        return 0;
    }
    // The buffer holds 271 characters and the NUL; a longer path is refused rather than cut, since
    // a cut path would name another file.
    if (path.size() >= FILE_PATHNAME_SIZE) {
        forget_record_file();
        file_error("The path of the selected file is too long.");
        return 0;
    }
    const std::size_t slash = path.rfind('/');
    // The directory is kept even when creating the file fails below.
    remember_directory(path);
    // An existing file is emptied: choosing it again starts it over with only its first line.
    if (record_file_create(path.c_str()) != 0) {
        forget_record_file();
        file_error("The selected file could not be written.");
        return 0;
    }
    std::snprintf(file_pathname, FILE_PATHNAME_SIZE, "%s", path.c_str());
    ++record_file_generation;
    // Only the name is shown, e.g. "/data/run1.csv" shows "run1.csv".
    rt::set_text(tab5, TEXT_RECFILE, slash == std::string::npos ? path : path.substr(slash + 1));
    return 0;
}

int CC_CMDB_MANUALREC(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    if (run == 0) {
        rt::popups().message("Communication with sensor stopped.",
                             "Please enter 'RUN' mode to use this function.");
        return 1;
    }
    // The press reaches the running loop as request -10.
    return 0;
}

int CC_CMDB_SHOWGRAPH(int, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
    // With no file chosen the empty path fails the regular-file test and shows "does not exist".
    std::FILE* f = open_record_file(file_pathname);
    if (!f) return 1;
    std::vector<std::string> columns;
    const bool found = record_read_columns(f, columns);
    std::fclose(f);
    // A column line holding only "#", "index" and "timestamp" gives an empty list and is refused
    // the same way.
    if (!found || columns.empty()) {
        file_error("The selected file holds no recorded columns.");
        return 1;
    }
    rt::ring_clear(popup1, RING_GRAPH_SELECTION);
    for (std::size_t i = 0; i < columns.size(); ++i)
        rt::ring_insert(popup1, RING_GRAPH_SELECTION, -1, columns[i], static_cast<double>(i));
    rt::ring_set_index(popup1, RING_GRAPH_SELECTION, 0);
    // The path is copied now, so choosing another file while the pop-up is open does not change
    // which file is plotted.
    graph_file = file_pathname;
    // Modal, but without a wait of its own: a run loop that is waiting for the unit goes on
    // while the operator chooses; SELECT and DISCARD carry on from their callbacks.
    rt::install_popup(popup1);
    return 1;
}

bool show_record_column(const char* path, int column, const char* label) {
    std::FILE* f = open_record_file(path);
    if (!f) return false;
    std::vector<std::string> columns;
    if (!record_read_columns(f, columns)) {
        std::fclose(f);
        file_error("The selected file holds no recorded columns.");
        return false;
    }
    // record_read_columns leaves the file just past the first column line, so only lines after it
    // are read; later headers are passed over.
    const RecordColumnData data = record_read_column(f, column, record_column_kind(label));
    std::fclose(f);
    std::string title = label;
    // Example: 40000 data lines and a cut at 32767 points give the title "... (first 32767 of
    // 40000 data sets)".
    if (data.data_lines > data.index.size())
        title += " (first " + std::to_string(data.index.size()) + " of " + std::to_string(data.data_lines) +
                 " data sets)";
    rt::popups().xy_graph(title, data.index, data.value);
    return true;
}

int CC_CMDB_SELECT(int panel, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
    const int index = rt::ring_index(panel, RING_GRAPH_SELECTION);
    // Copied before close_column_choice clears graph_file.
    const std::string path = graph_file;
    close_column_choice();
    // index is negative when the ring holds nothing.
    if (index < 0 || path.empty()) return 1;
    const int column = static_cast<int>(rt::ring_value(panel, RING_GRAPH_SELECTION, index));
    show_record_column(path.c_str(), column, rt::ring_label(panel, RING_GRAPH_SELECTION, index).c_str());
    return 1;
}

int CC_CMDB_DISCARD(int, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
    close_column_choice();
    return 1;
}

int CC_POPUP1(int, int, int event, void*, int, int) {
    // Closing the window counts as DISCARD; the return is 1 for every event.
    if (event == rt::EVT_CLOSE) close_column_choice();
    return 1;
}

int CC_TAB5(int, int, int event, void*, int, int) {
    // Help only: a right click on the panel is answered by the context help.
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

// The version must be set before any header is written, since every header names it.
void register_tab5_callbacks(const char* version) {
    set_recorder_program_version(version);
    rt::register_callback("CC_EDIT_SELECTRECMODE", CC_EDIT_SELECTRECMODE);
    rt::register_callback("CC_CMDB_SELECTFILE", CC_CMDB_SELECTFILE);
    rt::register_callback("CC_CMDB_MANUALREC", CC_CMDB_MANUALREC);
    rt::register_callback("CC_CMDB_SHOWGRAPH", CC_CMDB_SHOWGRAPH);
    rt::register_callback("CC_TAB5", CC_TAB5);
    rt::register_callback("CC_CMDB_SELECT", CC_CMDB_SELECT);
    rt::register_callback("CC_CMDB_DISCARD", CC_CMDB_DISCARD);
    rt::register_callback("CC_POPUP1", CC_POPUP1);
}
