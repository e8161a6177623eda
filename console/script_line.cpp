/*
 * Splits one script line into words and a trailing comparison value, and gives the text forms of
 * values that the runner compares and prints. parse_script_line trims the line, skips comment
 * lines and cuts words at blanks. A word in double quotes is kept whole and passed through
 * unquote. The first word beginning with == or ~ stops the splitting, and the rest of the line is
 * kept unsplit as the value.
 */
#include "console/script_line.h"

#include <charconv>
#include <cmath>

namespace {

// Carriage returns are stripped too, so scripts with CRLF line ends parse the same as others.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

std::string unquote(const std::string& text) {
    std::string t = trim(text);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        // Only n after a backslash is translated, to a line feed. Any other escaped character
        // stands for itself, so an escaped quote gives a quote.
        if (c == '\\' && i + 2 < t.size()) {
            char n = t[++i];
            out += n == 'n' ? '\n' : n;
        } else {
            out += c;
        }
    }
    return out;
}

std::string escape_value(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string format_double(double v) {
    if (v == 0) return "0"; // also for -0.0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<ScriptLine> parse_script_line(const std::string& raw) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return std::nullopt;
    ScriptLine out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        // The operator is recognised only at the start of a word, so a==b stays one word.
        if (line.compare(i, 2, "==") == 0 || line[i] == '~') {
            out.op = line[i] == '~' ? "~" : "==";
            i += out.op.size();
            if (i < line.size() && line[i] == ' ') ++i;
            out.rest = line.substr(i);
            break;
        }
        std::string word;
        bool quoted = line[i] == '"';
        if (quoted) {
            size_t start = i++;
            while (i < line.size() && line[i] != '"') i += (line[i] == '\\') ? 2 : 1;
            // An unterminated quote takes the rest of the line as its word.
            ++i;
            word = unquote(line.substr(start, std::min(i, line.size()) - start));
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        out.words.push_back(word);
        out.quoted.push_back(quoted);
    }
    return out;
}
