#pragma once
// The positioned form of ReadFull (HostFile.h): reads through a descriptor
// at an offset, without moving its position, so that threads may share one
// descriptor.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace qv::platform {

// Reads up to size bytes from offset on, retrying short reads and EINTR;
// returns the count (less than size only where the file ends) or -1 with
// errno set.
ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset);

} // namespace qv::platform
