/*
 * Turns window placements into settings text and back, and works out where a window goes within an
 * area. Formatting and parsing must keep the same five fields in the same order, or stored
 * placements no longer read back.
 */
#include "controls/WindowPlacementText.h"

#include "core/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

std::string FormatWindowPlacement(const WindowPlacement& p) {
    return std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.width) + "," +
           std::to_string(p.height) + "," + std::to_string(p.state);
}

std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text) {
    int32_t values[5];
    const char* p = text.c_str();
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        // strtol sets errno on overflow but doesn't clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // The range test matters where long has 64 bits. strtol skips leading blanks, so "1, 2"
        // passes here while "1 ,2" fails at the comma test.
        if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        values[i] = static_cast<int32_t>(v);
        p = end;
        if (i < 4) {
            if (*p != ',') return std::nullopt;
            ++p;
        }
    }
    if (*p != '\0') return std::nullopt;
    WindowPlacement w{values[0], values[1], values[2], values[3], values[4]};
    if (w.width < 1 || w.height < 1) return std::nullopt;
    return w;
}

std::string PlacementNameFromCaption(const std::string& caption) {
    CStringHelper helper;
    return helper.ReplaceAll(caption, " ", "_", true);
}

UiRect FitAndCentre(int32_t width, int32_t height, const UiRect& area) {
    UiRect r;
    r.width = std::min(width, area.width);
    r.height = std::min(height, area.height);
    r.x = (area.width - r.width) / 2;
    r.y = (area.height - r.height) / 2;
    return r;
}

UiRect MoveInside(const UiRect& window, const UiRect& area) {
    UiRect r = window;
    // An area from 0 to 1000 and a window 200 wide at 900 give min(900, 800) = 800. The outer max
    // comes last, so a window wider than the area lands on area.x.
    r.x = std::max(area.x, std::min(r.x, area.x + area.width - r.width));
    r.y = std::max(area.y, std::min(r.y, area.y + area.height - r.height));
    return r;
}
