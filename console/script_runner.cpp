/*
 * Executes an automation script against the running program one line at a time, driven by Qt
 * single-shot timers so the event loop keeps turning between commands. step runs lines while
 * execute reports that the next line may follow at once. Commands that dispatch an event, wait,
 * poll or quit return false and leave the next step to a timer. An until sets waiting_, and timers
 * then call poll_until every 5 ms. Failed checks print FAIL lines and count in failures_; script
 * errors end the process with code 2.
 */
#include "console/script_runner.h"

#include "resources/panel_handles.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace {

// The table holds the addresses of the handle variables, so each lookup reads the current handle.
// An unknown name, or a panel whose handle is still 0, gives 0, which target reports as an unknown
// panel.
int panel_by_name(const std::string& name) {
    static const std::pair<const char*, int*> panels[] = {
        {"MPANEL", &mpanel}, {"OSCI1", &osci1},   {"TAB1", &tab1},     {"TAB2", &tab2},   {"TAB3", &tab3},
        {"TAB4", &tab4},     {"TAB5", &tab5},     {"TAB6", &tab6},     {"TAB7", &tab7},   {"TAB8", &tab8},
        {"TAB9", &tab9},     {"TAB10", &tab10},   {"TAB11", &tab11},   {"TAB12", &tab12}, {"GRAPH1", &graph1},
        {"GRAPH2", &graph2}, {"GRAPH3", &graph3}, {"POPUP1", &popup1},
    };
    for (auto& [n, h] : panels)
        if (name == n) return *h;
    return 0;
}

std::string rgb_text(rt::Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The whole string must be a number: "1.5" passes, while "1.5x" and an empty string do not.
bool is_number(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Controls whose "color" is the colour of their text rather than of their body.
bool text_colored(rt::Kind k) {
    return k == rt::Kind::String || k == rt::Kind::TextMessage || k == rt::Kind::Password ||
           k == rt::Kind::TextBox;
}

std::string quoted(std::string_view s) {
    return "\"" + escape_value(std::string(s)) + "\"";
}

// The attribute words of get, expect and until: one word, or "plot K".
std::string attribute(const ScriptLine& line) {
    // Words run panel, control, attribute. Without an attribute, a control gives "value" and a
    // panel gives "visible", whether the panel is named alone or with "-" as its control. "get
    // GRAPH1 OSCILLOGPH_A plot 3" gives "plot 3".
    const bool control = line.words.size() > 2 && line.words[2] != "-";
    if (line.words.size() <= 3) return control ? "value" : "visible";
    if (line.words[3] == "plot" && line.words.size() > 4) return "plot " + line.words[4];
    return line.words[3];
}

} // namespace

// ---- pop-ups -----------------------------------------------------------------------------
void ScriptPopups::message(std::string_view title, std::string_view text) {
    std::printf("POPUP message %s %s\n", quoted(title).c_str(), quoted(text).c_str());
    std::fflush(stdout);
}
// Each confirm takes the oldest queued answer; with none queued the answer is no.
bool ScriptPopups::confirm(std::string_view title, std::string_view text) {
    std::printf("POPUP confirm %s %s\n", quoted(title).c_str(), quoted(text).c_str());
    std::fflush(stdout);
    if (confirm_answers.empty()) return false;
    bool yes = confirm_answers.front();
    confirm_answers.pop_front();
    return yes;
}
std::string ScriptPopups::file_select(const rt::FileRequest& r) {
    std::printf("POPUP file %s %s\n", quoted(r.title).c_str(), quoted(r.pattern).c_str());
    std::fflush(stdout);
    // With no queued answer the result is an empty path, the same as an answer of cancel.
    if (file_answers.empty()) return {};
    std::string path = file_answers.front();
    file_answers.pop_front();
    return path;
}
void ScriptPopups::xy_graph(std::string_view title, const std::vector<double>& x,
                            const std::vector<double>&) {
    std::printf("POPUP xygraph %s \"%zu points\"\n", quoted(title).c_str(), x.size());
    std::fflush(stdout);
}

// ---- runner ------------------------------------------------------------------------------
ScriptRunner::ScriptRunner(std::vector<std::string> lines) : lines_(std::move(lines)) {}

void ScriptRunner::start() {
    rt::set_popups(&popups_);
    schedule(0);
}

void ScriptRunner::schedule(int ms) {
    // Whether a firing timer polls or steps is decided when it fires, from waiting_. Using qApp as
    // the context drops the timer if the application is gone.
    QTimer::singleShot(ms, qApp, [this] { waiting_ ? poll_until() : step(); });
}

void ScriptRunner::script_error(const std::string& what) {
    // std::_Exit ends the process at once, without destructors or Qt shutdown, so both streams are
    // flushed by hand first. The reported line counts from 1.
    std::fprintf(stderr, "script error, line %zu: %s\n", current_line_ + 1, what.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(2);
}

void ScriptRunner::step() {
    if (finished_) return;
    while (next_ < lines_.size()) {
        current_line_ = next_++;
        std::optional<ScriptLine> line = parse_script_line(lines_[current_line_]);
        if (!line || line->words.empty()) continue;
        // A false result means the command has queued the next step itself, so this call ends
        // without finishing.
        if (!execute(*line)) return;
    }
    finish();
}

void ScriptRunner::finish() {
    if (finished_) return;
    finished_ = true;
    // The main panel gets a close event with control 0, unless the program is already quitting.
    if (!rt::quit_requested()) rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
}

ScriptRunner::Target ScriptRunner::target(const ScriptLine& line, size_t at, bool control_required) {
    Target t;
    // The words at `at` and `at + 1` name the panel and the control. A missing control, or "-",
    // leaves control 0, meaning the panel itself; this is a script error only when a control is
    // required. script_error never returns, so every returned target names a known panel.
    if (line.words.size() <= at) script_error("panel missing");
    t.panel_name = line.words[at];
    t.panel = panel_by_name(t.panel_name);
    if (t.panel == 0) script_error("unknown panel " + t.panel_name);
    if (line.words.size() <= at + 1) {
        if (control_required) script_error("control missing");
        return t;
    }
    t.control_name = line.words[at + 1];
    if (t.control_name == "-") {
        if (control_required) script_error("control missing");
        return t;
    }
    t.control = rt::control_id_by_name(t.panel, t.control_name);
    if (t.control == 0) script_error("unknown control " + t.control_name + " on " + t.panel_name);
    return t;
}

std::string ScriptRunner::read_attr(const Target& t, const std::string& attr) {
    if (t.control == 0) {
        if (attr == "visible") return std::to_string(rt::get_panel_attr(t.panel, rt::PanelAttr::Visible));
        if (attr == "title") return rt::panel_title(t.panel);
        if (attr == "width") return std::to_string(rt::get_panel_attr(t.panel, rt::PanelAttr::Width));
        if (attr == "height") return std::to_string(rt::get_panel_attr(t.panel, rt::PanelAttr::Height));
        if (attr == "top") return std::to_string(rt::get_panel_attr(t.panel, rt::PanelAttr::Top));
        if (attr == "left") return std::to_string(rt::get_panel_attr(t.panel, rt::PanelAttr::Left));
        script_error("unknown panel attribute " + attr);
    }
    rt::Kind kind = rt::control_kind(t.panel, t.control);
    if (attr == "value") {
        switch (kind) {
        case rt::Kind::Numeric:
        case rt::Kind::CheckBox:
        case rt::Kind::RadioButton:
        case rt::Kind::Led:
        case rt::Kind::Slide:
        case rt::Kind::BinarySwitch:
        case rt::Kind::Timer:
            return format_double(rt::get_value(t.panel, t.control));
        // A ring reads as its item text when it is a string ring or its current item has a text
        // value. Otherwise it reads as its number, so a numeric ring at value 2 reads "2".
        case rt::Kind::Ring: {
            const rt::ControlDef* d = rt::control_def(t.panel, t.control);
            std::string text = rt::get_text(t.panel, t.control);
            int i = rt::ring_index(t.panel, t.control);
            bool strings = d && (d->string_ring || !rt::ring_text_value(t.panel, t.control, i).empty());
            return strings ? text : format_double(rt::get_value(t.panel, t.control));
        }
        default:
            return rt::get_text(t.panel, t.control);
        }
    }
    if (attr == "dimmed") return rt::is_dimmed(t.panel, t.control) ? "1" : "0";
    if (attr == "visible") return rt::is_visible(t.panel, t.control) ? "1" : "0";
    if (attr == "label") return rt::get_label(t.panel, t.control);
    // For text-like controls, the colour of the text stands for the control's colour.
    if (attr == "color")
        return rgb_text(
            rt::get_color(t.panel, t.control, text_colored(kind) ? rt::Attr::TextColor : rt::Attr::Color));
    if (attr == "textcolor") return rgb_text(rt::get_color(t.panel, t.control, rt::Attr::TextColor));
    if (attr == "index") return std::to_string(rt::ring_index(t.panel, t.control));
    if (attr == "tooltip") return rt::get_tooltip(t.panel, t.control);
    // Items read as label=value joined by |, using the text value when an item has one, for
    // example "Off=0|On=1".
    if (attr == "items") {
        std::string out;
        int n = rt::ring_count(t.panel, t.control);
        for (int i = 0; i < n; ++i) {
            if (i) out += "|";
            std::string tv = rt::ring_text_value(t.panel, t.control, i);
            out += rt::ring_label(t.panel, t.control, i) + "=" +
                   (tv.empty() ? format_double(rt::ring_value(t.panel, t.control, i)) : tv);
        }
        return out;
    }
    if (attr == "plots") return std::to_string(rt::plot_count(t.panel, t.control));
    // K counts from 1 and must be a plain integer, and a missing item reads "none". A text item
    // reads as r,g,b|"text"@x:y from its first point; any other item reads as r,g,b| followed by
    // its points as x:y separated by blanks.
    if (attr.rfind("plot ", 0) == 0) {
        char* end = nullptr;
        const long k = std::strtol(attr.c_str() + 5, &end, 10);
        if (!end || *end != '\0' || k < 1) script_error("plot needs an item number from 1");
        rt::PlotItemInfo item;
        if (!rt::plot_item(t.panel, t.control, static_cast<int>(k), &item)) return "none";
        std::string out = rgb_text(item.color) + "|";
        if (item.is_text)
            return out + quoted(item.text) + "@" + format_double(item.x[0]) + ":" + format_double(item.y[0]);
        for (size_t i = 0; i < item.x.size(); ++i)
            out += (i ? " " : "") + format_double(item.x[i]) + ":" + format_double(item.y[i]);
        return out;
    }
    if (attr == "lines") {
        std::string out;
        std::vector<std::string> lines = rt::textbox_lines(t.panel, t.control);
        for (size_t i = 0; i < lines.size(); ++i) out += (i ? "|" : "") + lines[i];
        return out;
    }
    script_error("unknown attribute " + attr);
}

// == compares the texts exactly and then as numbers, so "1.50" equals "1.5". ~ searches for a
// POSIX extended regular expression anywhere in the value, so a full match needs ^ and $. A
// pattern that does not compile is a script error rather than a failed check.
bool ScriptRunner::compare(const std::string& value, const std::string& op, const std::string& expected) {
    if (op == "==") {
        if (value == expected) return true;
        double a, b; // numbers compare by value: "1.50" equals "1.5"
        return is_number(value, &a) && is_number(expected, &b) && a == b;
    }
    try {
        return std::regex_search(value, std::regex(expected, std::regex::extended));
    } catch (const std::regex_error&) {
        script_error("bad regular expression " + expected);
    }
}

// Panel targets always pass. A dimmed or hidden control counts as a failed check and the command
// is skipped, but the callers return true, so the script goes on.
bool ScriptRunner::operable(const Target& t, const char* command) {
    if (t.control == 0) return true;
    if (rt::is_dimmed(t.panel, t.control) || !rt::is_visible(t.panel, t.control)) {
        std::printf("FAIL %s %s %s: the control is %s\n", command, t.panel_name.c_str(),
                    t.control_name.c_str(), rt::is_dimmed(t.panel, t.control) ? "dimmed" : "hidden");
        std::fflush(stdout);
        ++failures_;
        return false;
    }
    return true;
}

// Returns true when the next line may run at once, and false when this command has arranged the
// next step through a timer.
bool ScriptRunner::execute(const ScriptLine& line) {
    const std::string& cmd = line.words[0];
    // Because deliver returns false, every event command ends the current step's loop, and the
    // next line runs from the timer queued before the dispatch.
    auto deliver = [this](const Target& t, int event, int d1 = 0, int d2 = 0) {
        // The next command is scheduled first, so the script goes on even while the
        // callback stays inside a loop.
        schedule(0);
        rt::dispatch_event(t.panel, t.control, event, d1, d2);
        return false;
    };

    if (cmd == "set") {
        Target t = target(line, 1, true);
        if (line.words.size() < 4) script_error("value missing");
        const std::string& v = line.words[3];
        double num = 0;
        if (!operable(t, "set")) return true;
        // A quoted word is always set as text, so set P C "12" sets the text 12; an unquoted
        // number sets the value.
        if (!line.quoted[3] && is_number(v, &num))
            rt::set_value(t.panel, t.control, num);
        else
            rt::set_text(t.panel, t.control, v);
        return deliver(t, rt::EVT_COMMIT);
    }
    if (cmd == "select") {
        Target t = target(line, 1, true);
        if (line.words.size() < 4) script_error("label missing");
        int n = rt::ring_count(t.panel, t.control), found = -1;
        // The first item whose label matches is taken. The label is checked before operable, so a
        // missing label is a script error even on a dimmed control.
        for (int i = 0; i < n && found < 0; ++i)
            if (rt::ring_label(t.panel, t.control, i) == line.words[3]) found = i;
        if (found < 0) script_error("no item \"" + line.words[3] + "\" in " + t.control_name);
        if (!operable(t, "select")) return true;
        rt::ring_set_index(t.panel, t.control, found);
        return deliver(t, rt::EVT_COMMIT);
    }
    if (cmd == "press") {
        Target t = target(line, 1, true);
        if (!operable(t, "press")) return true;
        rt::Kind k = rt::control_kind(t.panel, t.control);
        // Check boxes, radio buttons and binary switches are flipped before the commit: 0 becomes
        // 1, and any nonzero value becomes 0.
        if (k == rt::Kind::CheckBox || k == rt::Kind::RadioButton || k == rt::Kind::BinarySwitch)
            rt::set_value(t.panel, t.control, rt::get_value(t.panel, t.control) != 0 ? 0 : 1);
        return deliver(t, rt::EVT_COMMIT);
    }
    if (cmd == "key") {
        // key P C: a key press on a control; key P - ctrl+s (or key P C ctrl+s): Ctrl+S.
        Target t = target(line, 1, false);
        const std::string key = line.words.size() > 3 ? line.words[3] : "";
        if (!key.empty() && key != "ctrl+s") script_error("unknown key " + key);
        if (key.empty() && t.control == 0) script_error("control missing");
        if (!operable(t, "key")) return true;
        // Without a key word the event carries KEY_VIRTUAL. With ctrl+s it carries KEY_CTRL_S and
        // may go to the panel itself.
        return deliver(t, rt::EVT_KEYPRESS, key.empty() ? rt::KEY_VIRTUAL : rt::KEY_CTRL_S);
    }
    if (cmd == "rclick" || cmd == "dclick") {
        Target t = target(line, 1, false);
        return deliver(t, cmd == "rclick" ? rt::EVT_RIGHT_CLICK : rt::EVT_LEFT_DOUBLE_CLICK);
    }
    if (cmd == "cell") {
        Target t = target(line, 1, true);
        if (line.words.size() < 6) script_error("cell needs ROW COL VALUE");
        // Rows and columns count from 1 and must lie inside the table. Text that is not a number
        // reads as 0 and is rejected.
        int row = std::atoi(line.words[3].c_str()), col = std::atoi(line.words[4].c_str());
        if (row < 1 || col < 1 || row > rt::table_rows(t.panel, t.control) ||
            col > rt::table_columns(t.panel, t.control))
            script_error("no cell " + line.words[3] + "," + line.words[4] + " in " + t.control_name);
        if (!operable(t, "cell")) return true;
        rt::table_set_cell_text(t.panel, t.control, row, col, line.words[5]);
        return deliver(t, rt::EVT_COMMIT, row, col);
    }
    if (cmd == "close") {
        Target t = target(line, 1, false);
        // The event goes to the panel with control 0, even when a control was named.
        if (t.panel == mpanel) finished_ = true; // the program ends: nothing after this runs
        return deliver(Target{t.panel_name, "", t.panel, 0}, rt::EVT_CLOSE);
    }
    if (cmd == "get") {
        Target t = target(line, 1, false);
        std::string attr = attribute(line);
        // Prints PANEL CONTROL ATTR = value, with - for a panel target and line feeds written as a
        // backslash and n.
        std::printf("%s %s %s = %s\n", t.panel_name.c_str(),
                    t.control_name.empty() ? "-" : t.control_name.c_str(), attr.c_str(),
                    escape_value(read_attr(t, attr)).c_str());
        std::fflush(stdout);
        return true;
    }
    if (cmd == "expect" || cmd == "until") {
        Target t = target(line, 1, false);
        if (line.op.empty()) script_error(cmd + " needs == or ~");
        std::string attr = attribute(line);
        std::string expected = line.rest;
        if (cmd == "until") {
            // The time-out is the last blank-separated word of the value, so "until TAB6 LED == 1
            // 500" waits up to 500 ms for 1.
            size_t sp = expected.find_last_of(' ');
            if (sp == std::string::npos) script_error("until needs a time-out in ms");
            double ms = 0;
            if (!is_number(expected.substr(sp + 1), &ms)) script_error("until needs a time-out in ms");
            expected = expected.substr(0, sp);
            until_deadline_ = rt::timer_seconds() + ms / 1000.0;
        }
        // Only == values lose their quotes; a ~ pattern is used as written.
        if (line.op == "==") expected = unquote(expected);
        read_attr(t, attr); // reports an unknown attribute at once
        if (cmd == "until") {
            until_target_ = t;
            until_attr_ = attr;
            until_op_ = line.op;
            until_value_ = expected;
            until_text_ = lines_[current_line_];
            waiting_ = true;
            schedule(0);
            return false;
        }
        std::string value = read_attr(t, attr);
        if (!compare(value, line.op, expected)) {
            std::printf("FAIL line %zu: %s %s %s = %s, expected %s %s\n", current_line_ + 1,
                        t.panel_name.c_str(), t.control_name.empty() ? "-" : t.control_name.c_str(),
                        attr.c_str(), escape_value(value).c_str(), line.op.c_str(),
                        escape_value(expected).c_str());
            std::fflush(stdout);
            ++failures_;
        }
        return true;
    }
    if (cmd == "wait") {
        if (line.words.size() < 2) script_error("wait needs ms");
        // A count that is not a number reads as 0 ms, which still yields to the event loop once.
        schedule(std::atoi(line.words[1].c_str()));
        return false;
    }
    if (cmd == "answer") {
        if (line.words.size() < 3) script_error("answer needs a kind and an answer");
        if (line.words[1] == "confirm") {
            if (line.words[2] != "yes" && line.words[2] != "no") script_error("answer confirm yes|no");
            // Answers are queued ahead of the command that raises the pop-up and are used in
            // order.
            popups_.confirm_answers.push_back(line.words[2] == "yes");
        } else if (line.words[1] == "file") {
            popups_.file_answers.push_back(line.words[2] == "cancel" ? std::string() : line.words[2]);
        } else {
            script_error("unknown pop-up kind " + line.words[1]);
        }
        return true;
    }
    if (cmd == "screenshot") {
        // Renders a window (with the child panels shown on it) into a PNG file.
        if (line.words.size() < 3) script_error("screenshot needs a panel and a file");
        int panel = panel_by_name(line.words[1]);
        if (panel == 0) script_error("unknown panel " + line.words[1]);
        rt::process_system_events();
        if (!rt::save_panel_image(panel, line.words[2])) script_error("cannot write " + line.words[2]);
        return true;
    }
    if (cmd == "quit") {
        // finish marks the runner finished and closes the main panel, so no later line runs.
        next_ = lines_.size();
        finish();
        return false;
    }
    script_error("unknown command " + cmd);
}

// Runs every 5 ms while waiting_ is set. A match ends the wait and resumes the script. Past the
// deadline the line counts as a failed check, printed with the last value read, and the script
// likewise resumes.
void ScriptRunner::poll_until() {
    std::string value = read_attr(until_target_, until_attr_);
    if (compare(value, until_op_, until_value_)) {
        waiting_ = false;
        schedule(0);
        return;
    }
    if (rt::timer_seconds() > until_deadline_) {
        std::printf("FAIL line %zu: %s (last value %s)\n", current_line_ + 1, until_text_.c_str(),
                    escape_value(value).c_str());
        std::fflush(stdout);
        ++failures_;
        waiting_ = false;
        schedule(0);
        return;
    }
    schedule(5);
}
