/*
 * Keeps one shared buffer holding the directory of the last chosen path, cut at its final slash:
 * "/data/run.csv" leaves "/data".
 */
#include "resources/last_directory.h"

#include <cstring>

char last_directory[PATH_SIZE] = "";

void remember_directory(const char* path) {
    if (path == nullptr) return;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return;
    std::size_t len = static_cast<std::size_t>(slash - path);
    if (len == 0) len = 1; // the root keeps its slash
    if (len >= PATH_SIZE) return;
    std::memcpy(last_directory, path, len);
    last_directory[len] = '\0';
}
