#pragma once
// The directory that file pop-ups start in, shared by every part of the program that asks
// for a file, and the helpers that take a chosen path apart. Paths keep their case: on a
// case-sensitive file system a lower-cased path names another (usually missing) file.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t PATH_TEXT_SIZE = 260;

// The directory of the file last chosen in a file pop-up (with a trailing '/'); the
// settings file keeps it between runs. Empty: the pop-up's own default.
extern char last_directory[PATH_TEXT_SIZE];

// The directory part of a path with its trailing '/' ("" for a bare file name).
std::string directory_of(std::string_view path);
// last_directory := directory_of(path), when it fits; returns false when it does not.
bool remember_directory(std::string_view path);
// Copies text into a fixed text buffer, cut to fit and always terminated.
void copy_text(char* dst, std::size_t capacity, std::string_view text);
