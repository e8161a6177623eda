#pragma once
// Runs an automation script against the live program, one command per line.
//
// Commands run from the event loop: a command that delivers an event to a callback that
// stays inside a loop (run mode, video mode) lets the script go on from within that loop,
// because the next command is already scheduled when the event is delivered.

#include "console/script_line.h"
#include "runtime/runtime.h"

#include <deque>
#include <string>
#include <vector>

class ScriptPopups : public rt::Popups {
  public:
    void message(std::string_view title, std::string_view text) override;
    bool confirm(std::string_view title, std::string_view text) override;
    std::string file_select(const rt::FileRequest& request) override;
    void xy_graph(std::string_view title, const std::vector<double>& x,
                  const std::vector<double>& y) override;

    std::deque<bool> confirm_answers;
    std::deque<std::string> file_answers; // empty text = cancel
};

class ScriptRunner {
  public:
    explicit ScriptRunner(std::vector<std::string> lines);
    void start();
    int exit_code() const { return failures_ ? 1 : 0; }
    ScriptPopups& popups() { return popups_; }

  private:
    struct Target {
        std::string panel_name, control_name;
        int panel = 0, control = 0; // control 0 = the panel itself
    };

    void schedule(int ms);
    void step();
    bool execute(const ScriptLine& line); // false: the script waits (the next step is scheduled)
    void poll_until();
    [[noreturn]] void script_error(const std::string& what);
    Target target(const ScriptLine& line, size_t at, bool control_required);
    std::string read_attr(const Target& t, const std::string& attr);
    bool compare(const std::string& value, const std::string& op, const std::string& expected);
    bool operable(const Target& t, const char* command);
    void finish();

    std::vector<std::string> lines_;
    size_t next_ = 0;
    size_t current_line_ = 0;
    int failures_ = 0;
    bool finished_ = false;
    ScriptPopups popups_;

    // State of a running "until".
    bool waiting_ = false;
    Target until_target_;
    std::string until_attr_, until_op_, until_value_;
    double until_deadline_ = 0;
    std::string until_text_;
};
