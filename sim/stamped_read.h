#pragma once
// Reading a socket that has SO_TIMESTAMPNS on, together with the age of the bytes read: how
// long ago the kernel received them.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Reads up to `size` bytes like recv(fd, buf, size, 0). `age_ns` gets the nanoseconds
// since the kernel received them, or -1 when the read brought no time stamp.
ssize_t read_with_age(int fd, void* buf, std::size_t size, int64_t& age_ns);
