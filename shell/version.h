#pragma once
// The program's identity: the version text behind every window title, the settings file
// name and the recorder header, and the style of the header text on the main windows.

#include "runtime/resource.h"

extern char pc_version_str[32];

// Header text style: background and text colour, bold flag, position, point size, text.
struct TextStyle {
    rt::Color background;
    rt::Color text_color;
    int bold;
    int top;
    int left;
    int point_size;
    const char* text;
};
extern const TextStyle brand_standard;

// Creates a text message on panel in the given style; returns the new control's id.
int print_text(int panel, const TextStyle& style);
