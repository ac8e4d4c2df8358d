#pragma once
// New GUIDs as text.

#include <string>

class CGuidString {
public:
    CGuidString() = default;
    virtual ~CGuidString() = default;

    // A new random GUID: 36 upper-case hexadecimal characters in the groups
    // 8-4-4-4-12, separated by hyphens, without braces.
    std::string Create();
};
