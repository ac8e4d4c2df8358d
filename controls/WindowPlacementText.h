#pragma once
// Window placements as the settings store keeps them, and the geometry of
// first opening: [WindowPlacements] NAME=left,top,width,height,state.

#include <cstdint>
#include <optional>
#include <string>

struct WindowPlacement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t state = 0;  // 0 normal, 1 maximized, 2 minimized
};

inline constexpr const char* kWindowPlacementsSection = "WindowPlacements";

std::string FormatWindowPlacement(const WindowPlacement& placement);
// Nothing for a text that is not five integers separated by commas, or with
// a width or height below 1.
std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text);

// The name a sheet keeps its placement under: its caption with every blank
// as "_".
std::string PlacementNameFromCaption(const std::string& caption);

struct UiRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const UiRect&) const = default;
};

// A window of that size limited to the area's size, centred on the area as
// measured from the screen's origin.
UiRect FitAndCentre(int32_t width, int32_t height, const UiRect& area);
// The window moved by as little as it takes to lie inside the area; one
// larger than the area keeps its top-left corner on the area's.
UiRect MoveInside(const UiRect& window, const UiRect& area);
