#pragma once
// Splitting one line of an automation script into its words and its value.

#include <optional>
#include <string>
#include <vector>

struct ScriptLine {
    std::vector<std::string> words; // command and operands before a comparison operator
    std::vector<bool> quoted;       // the word stood in double quotes (a text, not a number)
    std::string op;                 // "==", "~" or empty
    std::string rest;               // what follows the operator (value or pattern, with an optional timeout)
};

// Splits at blanks; a word in double quotes may hold blanks (escapes \n, \" and \\).
// Returns nothing for an empty line or a comment. A word after "==" or "~" is not split.
std::optional<ScriptLine> parse_script_line(const std::string& line);

// The value after "==": surrounding double quotes removed and their escapes resolved.
std::string unquote(const std::string& text);
// A printed value: a line feed is shown as \n.
std::string escape_value(const std::string& text);
// Numbers in the shortest form that reads back exactly ("1234", "1.5", "1" for 1.0).
std::string format_double(double v);
