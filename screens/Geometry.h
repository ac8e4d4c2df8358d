#pragma once
// Points, sizes and rectangles of the screen model, in pixels (left, top,
// right, bottom; the right and bottom edges lie outside).

#include <climits>
#include <cstdint>

struct QVPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const QVPoint&, const QVPoint&) = default;
};

struct QVSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const QVSize&, const QVSize&) = default;
};

struct QVRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges inside, right and bottom outside.
    bool Contains(QVPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    QVRect Offset(QVPoint by) const { return {left + by.x, top + by.y, right + by.x, bottom + by.y}; }
    QVRect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const QVRect&, const QVRect&) = default;
};

// An int64 result taken into int32, clamped at its ends; the layouts work
// on sizes read from files, which may be anything.
inline int32_t SaturateToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Layouts keep every coordinate within this distance of 0, so that sums of
// a few of them never overflow.
inline constexpr int32_t kMaxLayoutCoordinate = 1 << 20;
inline int32_t ClampLayoutCoordinate(int64_t v) {
    return v > kMaxLayoutCoordinate ? kMaxLayoutCoordinate
                                    : (v < -kMaxLayoutCoordinate ? -kMaxLayoutCoordinate : static_cast<int32_t>(v));
}
