#pragma once
// The tooltip texts: one entry per control that carries a tooltip, by panel (TAB3 is
// channel B's instance of the channel panel and carries channel A's texts). Plain data.

#include <span>

namespace help {

struct Tooltip {
    int panel; // panel constant
    int control;
    const char* text; // UTF-8
};

std::span<const Tooltip> tooltip_table();

} // namespace help
