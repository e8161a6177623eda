/*
 * Parses the --connect TARGET and reports a malformed one on standard error.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <string>

bool take_connect_option(const char* program, std::string_view text, ConnectTarget& target) {
    const std::string problem = parse_connect_target(text, target);
    if (problem.empty()) return true;
    // %.*s prints exactly text.size() bytes, because a string_view need not end in a null.
    std::fprintf(stderr, "%s: --connect \"%.*s\": %s; use %s\n", program, static_cast<int>(text.size()),
                 text.data(), problem.c_str(), CONNECT_TARGET_FORMS);
    return false;
}
