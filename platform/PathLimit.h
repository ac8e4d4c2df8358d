#pragma once
// The limit of a whole path: a path has fewer characters (bytes) than this,
// the room of a Windows path buffer with its terminator. Every path kept in
// such a buffer, and every path the program refuses as too long, is
// measured against it.

#include <cstddef>

namespace qv::platform {

inline constexpr size_t kMaxPathLength = 260;

} // namespace qv::platform
