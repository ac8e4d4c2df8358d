#pragma once
// The system metrics the screen layouts use, fixed at the classic values
// of a 96-dpi desktop so that layouts come out the same on every machine.

#include <cstdint>

inline constexpr int32_t kMetricBorder = 1;        // thin border (vertical)
inline constexpr int32_t kMetricEdge = 2;          // 3-D edge (vertical)
inline constexpr int32_t kMetricDialogFrame = 3;   // dialog frame
inline constexpr int32_t kMetricCaption = 19;      // caption bar
inline constexpr int32_t kMetricScrollBar = 16;    // scroll bar width and arrow height
inline constexpr int32_t kMetricTrackerHandle = 4; // tracker handle

// The largest window width or height the platform takes.
inline constexpr int32_t kMaxWindowExtent = 32767;
