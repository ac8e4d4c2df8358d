/*
 * Repeats pread until the range is filled or the file ends, each call resuming behind the bytes
 * already read; an error discards the partial count and returns -1.
 */
#include "platform/PositionedRead.h"

#include <unistd.h>

#include <cerrno>

namespace qv::platform {

ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace qv::platform
