/*
 * Runs the linearisation panel: load and clear keep a path per channel and show its description
 * and measured curve; the check turns each channel's file, or the default when the user accepts
 * it, into linear_dataA or linear_dataB and linear_fit; send transfers both tables and the
 * description text in nine parts; refresh reads the descriptions back from the unit. Every command
 * first calls prep_for_linear_curve, which dims CMDB_SEND_LIN, so only a check that finds both
 * channels good enables sending. The text boxes are shared state: whatever they show, whether from
 * a file, the default or the unit, is what send packs into the info block.
 */
#include "linearisation/tab9_ctrl.h"

#include "link/identification.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

int16_t linear_dataA[LIN_ENTRIES] = {};
int16_t linear_dataB[LIN_ENTRIES] = {};
char linear_fileA[PATH_TEXT_SIZE] = "";
char linear_fileB[PATH_TEXT_SIZE] = "";
// Indexed by channel, 0 for A and 1 for B, like every helper below.
LinFit linear_fit[2];

namespace {

constexpr rt::Color INFO_BACK{236, 233, 216}; // a description taken from a file or the default
constexpr rt::Color WHITE{255, 255, 255};     // read from the unit, or none
constexpr rt::Color BLACK{0, 0, 0};
constexpr rt::Color RED{255, 0, 0};

// Both axes of both graphs use this range, and the texts are placed at its edges.
constexpr double CURVE_RANGE = LIN_PLOT_FULL_SCALE;

int graph_of(int channel) {
    return channel == 0 ? OSCILLOGPH_A : OSCILLOGPH_B;
}
int file_control(int channel) {
    return channel == 0 ? STRG_LINEAR_FILE_A : STRG_LINEAR_FILE_B;
}
int info_control(int channel) {
    return channel == 0 ? TEXT_LINEAR_INFO_A : TEXT_LINEAR_INFO_B;
}
char* file_of(int channel) {
    return channel == 0 ? linear_fileA : linear_fileB;
}
int16_t* table_of(int channel) {
    return channel == 0 ? linear_dataA : linear_dataB;
}
// Only the two B buttons give channel 1; any other control, including the A buttons, gives 0.
int channel_of(int control) {
    return control == CMDB_LOAD_LINFILE_B || control == CMDB_CLEAR_LINFILE_B ? 1 : 0;
}

// The background colour marks where the text came from, INFO_BACK for a file or the default and
// WHITE for the unit, while the lines themselves are what send_linear_tables later packs.
void show_lines(int channel, const std::vector<std::string>& lines, rt::Color back) {
    rt::textbox_clear(tab9, info_control(channel));
    for (const std::string& line : lines) rt::textbox_append(tab9, info_control(channel), line);
    rt::set_color(tab9, info_control(channel), rt::Attr::Color, back);
}

void clear_graph(int channel) {
    rt::delete_plot(graph1, graph_of(channel), -1);
}

void plot_curve(int channel, const int16_t* x, const int16_t* y, int count, rt::Color color,
                rt::LineStyle line = rt::LineStyle::Solid) {
    // Nothing is drawn for an empty curve; otherwise the int16 points are widened to doubles for
    // plot_xy.
    if (count <= 0) return;
    std::vector<double> xs(x, x + count), ys(y, y + count);
    rt::PlotOptions options;
    options.color = color;
    options.line = line;
    rt::plot_xy(graph1, graph_of(channel), xs.data(), ys.data(), count, options);
}

bool file_exists(const char* path) {
    struct stat st {};
    // A null or empty path counts as missing without calling stat.
    return path != nullptr && path[0] != '\0' && ::stat(path, &st) == 0;
}

// The file's measured curve with the ideal line and the linearity error.
void show_measured_curve(int channel) {
    // Static so that the two 1024-point buffers stay off the stack; they are overwritten on every
    // call.
    static int16_t x[LIN_ENTRIES], y[LIN_ENTRIES];
    int count = 0;
    // If the file is missing or unreadable the graph stays as the caller cleared it.
    if (update_linear_info(file_of(channel), channel, x, y, &count) != 1) return;
    plot_curve(channel, x, y, count, BLACK);
    // x against x is the ideal straight line, drawn dotted under the measured curve.
    plot_curve(channel, x, x, count, BLACK, rt::LineStyle::Dot);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%% linear error", linearity_error(x, y, count));
    // At x 0 and y 4096, the graph's top-left corner.
    rt::plot_text(graph1, graph_of(channel), 0, CURVE_RANGE, text, BLACK);
}

// Text at the graph's right edge (x 4095); the graph keeps texts at its edges in view.
void corner_text(int channel, double y, const char* text, rt::Color color) {
    rt::plot_text(graph1, graph_of(channel), CURVE_RANGE - 1, y, text, color);
}

// One channel of the check; true when its table is good.
bool check_channel(int channel) {
    static int16_t x[LIN_ENTRIES], y[LIN_ENTRIES];
    const char* file = file_of(channel);
    // With no file the user may accept the straight table; declining returns false, so
    // CMDB_SEND_LIN stays dimmed.
    if (!file_exists(file)) {
        const std::string title =
            std::string("No linearisation data file for chan ") + (channel == 0 ? "A" : "B");
        if (!rt::popups().confirm(
                title, "No linearisation data file selected.\nUse a standard transfer curve instead?"))
            return false;
        clear_graph(channel);
        update_linear_info(nullptr, channel, x, y);
        plot_curve(channel, x, y, LIN_ENTRIES, RED);
        get_default_linear_data(LIN_FULL_SCALE, table_of(channel), LIN_ENTRIES);
        // A default table has no fit, so the report is reset to no error and zero residuals.
        linear_fit[channel] = LinFit{};
        return true;
    }
    update_linear_info(file, channel, x, y);
    clear_graph(channel);
    LinFit fit;
    // Generated into a local table so that a failed generation leaves the channel's stored table
    // as it was.
    int16_t table[LIN_ENTRIES];
    if (generate_linear_data(file, table, &fit) != 1) {
        corner_text(channel, 0, "Data loading/generating failed.", RED);
        return false;
    }
    std::memcpy(table_of(channel), table, sizeof table);
    linear_fit[channel] = fit;
    // The table is drawn on the measured curve's axes: point k takes entry 1023 − k at x = 4096 −
    // 4k, and >> 3 brings 0..32767 down to 0..4095, so entry 32767 is drawn at 4095.
    for (int k = 0; k < LIN_ENTRIES; ++k) {
        x[k] = static_cast<int16_t>(LIN_PLOT_FULL_SCALE - 4 * k);
        y[k] = static_cast<int16_t>(table[LIN_ENTRIES - 1 - k] >> 3);
    }
    plot_curve(channel, x, y, LIN_ENTRIES, RED);
    corner_text(channel, 0, "Data OK.", RED);
    // How far the fitted curve strays from the measured points, for judging the table.
    char text[96];
    std::snprintf(text, sizeof text, "Fit residual: max %.2f %%, RMS %.2f %%", fit.residual_max,
                  fit.residual_rms);
    corner_text(channel, 300, text, RED);
    return true;
}

// The status bar's left value falls 5.5 per message: message 1 gives 94.5, message 17 gives 6.5,
// and message 18 or later gives 100.
void progress(int message_number, const char* text) {
    std::snprintf(str_data, sizeof str_data, "%s", text);
    show_status(str_data);
    rt::set_value(graph1, NUMR_STATUSLINE, 0.0);
    rt::set_value(graph1, NUMR_STATUSLEFT, message_number >= 18 ? 100.0 : 100.0 - 5.5 * message_number);
}

// Installed as lin_info_read_hook; a null text leaves that channel's text box unchanged, since
// refresh_linear_info then returns 0.
void show_unit_info(const char* info_a, const char* info_b) {
    refresh_linear_info(0, info_a);
    refresh_linear_info(1, info_b);
}

bool idle() {
    // A nonzero run means a mode loop is active, and every command callback ignores its commit
    // then.
    return run == 0;
}

} // namespace

int update_linear_info(const char* file, int channel, int16_t* x, int16_t* y, int* count) {
    // Zeroed first, so a caller sees no points when the file is missing or cannot be opened.
    if (count) *count = 0;
    if (file == nullptr || file[0] == '\0') {
        show_lines(channel, default_info_lines(), INFO_BACK);
        rt::set_text(tab9, file_control(channel), "<default transfer curve>");
        if (x && y) default_linear_curve(x, y);
        if (count) *count = LIN_ENTRIES;
        return 1;
    }
    // Static because LinFileInfo carries two 1024-entry arrays; read_linear_info refills it on
    // each call.
    static LinFileInfo info;
    switch (read_linear_info(file, info)) {
    case LinInfoStatus::Missing:
        // A missing file returns quietly and leaves the text box as it was.
        return 0;
    case LinInfoStatus::CannotOpen:
        rt::textbox_clear(tab9, info_control(channel));
        rt::textbox_append(tab9, info_control(channel), "Could not open specified file!");
        return 0;
    case LinInfoStatus::Ok:
        break;
    }
    // Only the part after the last '/' is shown; a path without '/' is shown whole.
    const char* slash = std::strrchr(file, '/');
    rt::set_text(tab9, file_control(channel), slash ? slash + 1 : file);
    show_lines(channel, linear_info_lines(info), INFO_BACK);
    if (x && y) {
        std::memcpy(x, info.x, sizeof info.x);
        std::memcpy(y, info.y, sizeof info.y);
    }
    if (count) *count = info.count;
    return 1;
}

int refresh_linear_info(int channel, const char* text) {
    if (text == nullptr) return 0;
    // info_text_lines reads at most 256 bytes and stops at the first zero byte.
    show_lines(channel, info_text_lines(text, LIN_INFO_HALF), WHITE);
    rt::set_text(tab9, file_control(channel), "<data from flash memory>");
    return 1;
}

// Called by every command, so a load or clear after a good check needs a new check before sending.
void prep_for_linear_curve() {
    rt::set_visible(graph1, OSCILLOGPH_A, true);
    rt::set_visible(graph1, OSCILLOGPH_B, true);
    rt::set_visible(graph1, STRIPCHART, false);
    rt::set_dimmed(tab9, CMDB_SEND_LIN, true);
    for (int g : {OSCILLOGPH_A, OSCILLOGPH_B}) {
        rt::set_x_range(graph1, g, 0, CURVE_RANGE);
        rt::set_y_range(graph1, g, 0, CURVE_RANGE);
    }
}

int generate_linear_data(const char* file, int16_t* table, LinFit* report) {
    LinFit fit;
    const int ok = get_linear_data(file, LIN_ENTRIES, LIN_FULL_SCALE, table, LIN_ENTRIES, &fit);
    // Only an unopenable file gets a pop-up; other errors reach the caller through ok and the
    // report, which is copied even on failure.
    if (fit.error == LinError::CannotOpen) rt::popups().message("Error", "Could not open file");
    if (report) *report = fit;
    return ok;
}

int send_linear_tables() {
    struct Part {
        uint16_t address;
        const int16_t* words;
    };
    uint8_t block[LIN_INFO_BLOCK];
    build_info_block(rt::textbox_lines(tab9, TEXT_LINEAR_INFO_A), rt::textbox_lines(tab9, TEXT_LINEAR_INFO_B),
                     block);
    uint16_t info_words[LIN_INFO_BLOCK / 2];
    info_block_words(block, info_words);
    // Each 1024-entry table goes as four 256-word parts; the ninth part, with no table pointer,
    // carries the 256 info words.
    const Part parts[9] = {
        {0x1400, linear_dataA},       {0x1500, linear_dataA + 256}, {0x1600, linear_dataA + 512},
        {0x1700, linear_dataA + 768}, {0x1800, linear_dataB},       {0x1900, linear_dataB + 256},
        {0x1A00, linear_dataB + 512}, {0x1B00, linear_dataB + 768}, {LIN_BLOCK_FIRST, nullptr},
    };
    int messages = 0;
    for (int k = 0; k < 9; ++k) {
        uint16_t words[256];
        if (parts[k].words)
            std::memcpy(words, parts[k].words, sizeof words);
        else
            std::memcpy(words, info_words, sizeof words);
        char text[40];
        // Each part is announced, then written; a failure at either step shows its message and
        // returns its code, so later parts are not sent.
        int rc = exchange_frame(connect, ORD_LIN_ANNOUNCE, parts[k].address, nullptr, 0, nullptr, 0, nullptr);
        if (!link_step_ok(rc)) {
            show_status(sequence_result_message(rc));
            return rc;
        }
        // Two progress messages per part, 18 in all over nine parts.
        std::snprintf(text, sizeof text, "Part %d of 9 ... ", k + 1);
        progress(++messages, text);
        rc = exchange_frame(connect, ORD_LIN_WRITE, parts[k].address, words, 256, nullptr, 0, nullptr);
        if (!link_step_ok(rc)) {
            show_status(sequence_result_message(rc));
            return rc;
        }
        std::snprintf(text, sizeof text, "Part %d of 9 ... OK.", k + 1);
        progress(++messages, text);
    }
    return 0;
}

int CC_TAB9(int, int, int event, void*, int, int) {
    // Like every callback here: 1 on right click, else 0.
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_CMDB_LOAD_LINFILE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !idle()) return 0;
    prep_for_linear_curve();
    const int channel = channel_of(control);
    rt::FileRequest request;
    request.directory = last_directory;
    request.pattern = "*.txt;*.csv;*.dat";
    request.title = "Select linearisation file";
    const std::string path = rt::popups().file_select(request);
    // An empty path means the selection was cancelled.
    if (path.empty()) return 0;
    // Paths that would not fit with their terminating zero are refused, so the copy below never
    // truncates.
    if (path.size() >= PATH_TEXT_SIZE) {
        rt::popups().message("File error!", "The path of the file is too long.");
        return 0;
    }
    // The path is kept as chosen: on this file system another case names another file.
    std::snprintf(file_of(channel), PATH_TEXT_SIZE, "%s", path.c_str());
    remember_directory(path.c_str());
    clear_graph(channel);
    show_measured_curve(channel);
    return 0;
}

int CC_CMDB_CLEAR_LINFILE(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !idle()) return 0;
    prep_for_linear_curve();
    const int channel = channel_of(control);
    clear_graph(channel);
    rt::textbox_clear(tab9, info_control(channel));
    rt::set_color(tab9, info_control(channel), rt::Attr::Color, WHITE);
    rt::set_text(tab9, file_control(channel), "<no file selected>");
    // With the path emptied, the next check offers the default table for this channel.
    file_of(channel)[0] = '\0';
    return 0;
}

int CC_CMDB_CHECK_LIN(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !idle()) return 0;
    prep_for_linear_curve();
    const bool good_a = check_channel(0);
    // Both channels are always checked and drawn, even when channel A fails.
    const bool good_b = check_channel(1);
    rt::set_dimmed(tab9, CMDB_SEND_LIN, !(good_a && good_b));
    return 0;
}

int CC_CMDB_SEND_LIN(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Also ignored while an exchange is active.
    if (event != rt::EVT_COMMIT || !idle() || exch_active != 0) return 0;
    prep_for_linear_curve();
    send_linear_tables();
    return 0;
}

int CC_CMDB_REFRESH_LIN(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || !idle() || exch_active != 0) return 0;
    prep_for_linear_curve();
    uint16_t request[1];
    read_block_request(request);
    uint16_t words[READ_BLOCK_WORDS] = {};
    int count = 0;
    const int rc = exchange_frame(connect, ORD_READ_BLOCK, LIN_BLOCK_FIRST, request, 1, words,
                                  READ_BLOCK_WORDS, &count, READ_BLOCK_WORDS);
    if (!link_step_ok(rc)) {
        show_status(sequence_result_message(rc));
        return 0;
    }
    show_status("Success.");
    clear_graph(0);
    clear_graph(1);
    // Zero-filled, so when fewer words arrive the rest stays zero and each half still ends with a
    // zero byte.
    char bytes[LIN_INFO_BLOCK] = {};
    for (int i = 0; i < count && i < READ_BLOCK_WORDS; ++i) {
        // Low byte first, the inverse of info_block_words: word i fills bytes 2i and 2i + 1.
        bytes[2 * i] = static_cast<char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    refresh_linear_info(0, bytes);
    refresh_linear_info(1, bytes + LIN_INFO_HALF);
    return 0;
}

void register_tab9_callbacks() {
    rt::register_callback("CC_TAB9", CC_TAB9);
    rt::register_callback("CC_CMDB_LOAD_LINFILE", CC_CMDB_LOAD_LINFILE);
    rt::register_callback("CC_CMDB_CLEAR_LINFILE", CC_CMDB_CLEAR_LINFILE);
    rt::register_callback("CC_CMDB_CHECK_LIN", CC_CMDB_CHECK_LIN);
    rt::register_callback("CC_CMDB_SEND_LIN", CC_CMDB_SEND_LIN);
    rt::register_callback("CC_CMDB_REFRESH_LIN", CC_CMDB_REFRESH_LIN);
    // Set last, so descriptions read when a connection is accepted go through show_unit_info to
    // both text boxes.
    lin_info_read_hook = show_unit_info;
}
