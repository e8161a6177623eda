#pragma once
// The directory of the last file chosen in any file dialog of the program: every dialog
// starts there and moves it to where the operator went.

#include <cstddef>

inline constexpr std::size_t PATH_SIZE = 260;
extern char last_directory[PATH_SIZE];

// last_directory := the directory part of path (without the final slash; "/" for a file at
// the root). A path without a directory, or one too long for the buffer, leaves it.
void remember_directory(const char* path);
