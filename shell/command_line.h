#pragma once
// Options shared by the front ends that run the whole program (rivev, rivev-console).

#include "link/connect_option.h"

#include <string_view>

// Parses the TARGET of --connect. On a malformed TARGET prints one line naming the accepted
// forms on standard error and returns false (the front end then exits with status 2).
bool take_connect_option(const char* program, std::string_view text, ConnectTarget& target);
