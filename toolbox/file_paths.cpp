/*
 * Splits a path at its last '/' and keeps that directory in a fixed buffer shared by the whole
 * program; a directory too long for the buffer is refused, not cut.
 */
#include "toolbox/file_paths.h"

#include <cstring>

char last_directory[PATH_TEXT_SIZE] = "";

std::string directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool remember_directory(std::string_view path) {
    const std::string dir = directory_of(path);
    if (dir.size() >= PATH_TEXT_SIZE) return false;
    copy_text(last_directory, PATH_TEXT_SIZE, dir);
    return true;
}

void copy_text(char* dst, std::size_t capacity, std::string_view text) {
    if (capacity == 0) return;
    // One byte is left for the terminator: with capacity 5, "abcdefgh" copies 4 bytes.
    const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}
