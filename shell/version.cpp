/*
 * Holds the program's version text and the header text style, and draws that header as a text
 * message on a panel.
 */
#include "shell/version.h"

#include "runtime/runtime.h"

char pc_version_str[32] = "R-OPT-MOD7 Rudaz E4.05";

const TextStyle brand_standard = {
    rt::rgb(0, 128, 255),
    rt::rgb(255, 255, 255),
    1,
    6,
    12,
    12,
    "Rivev sensor service\n"
    "Service line: +00 000 000 00 00\n"
    "service@rivev.invalid",
};

int print_text(int panel, const TextStyle& style) {
    // Any non-zero bold value draws the text bold.
    return rt::new_text_message(panel, style.text, style.top, style.left, style.point_size, style.bold != 0,
                                style.text_color, style.background);
}
