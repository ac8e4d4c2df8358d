#pragma once
// The VS_VERSIONINFO block of a version resource: reader and builder.
// Texts are held in UTF-8; the block stores them as UTF-16LE.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

struct PeFixedFileInfo {
    uint32_t signature = 0xFEEF04BD;
    uint32_t strucVersion = 0x00010000;
    uint32_t fileVersionMS = 0;
    uint32_t fileVersionLS = 0;
    uint32_t productVersionMS = 0;
    uint32_t productVersionLS = 0;
    uint32_t fileFlagsMask = 0x3F;
    uint32_t fileFlags = 0;
    uint32_t fileOS = 0x00040004;  // NT, 32-bit Windows
    uint32_t fileType = 1;         // application
    uint32_t fileSubtype = 0;
    uint32_t fileDateMS = 0;
    uint32_t fileDateLS = 0;
};

struct PeVersionString {
    std::string name;
    std::string value;
};

// One StringFileInfo table; its key is the language and code page as eight
// hexadecimal digits ("040904b0").
struct PeStringTable {
    std::string key;
    std::vector<PeVersionString> strings;
};

struct PeTranslation {
    uint16_t lang = 0;
    uint16_t codePage = 0;
};

struct PeVersionInfo {
    bool hasFixed = true;
    PeFixedFileInfo fixed;
    std::vector<PeStringTable> stringTables;
    // The VarFileInfo\Translation table; empty means no VarFileInfo block.
    std::vector<PeTranslation> translations;

    // False (with a message) when the block is malformed.
    bool Parse(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Empty when a block would exceed the format's 64 KB limit.
    std::string Build() const;

    // The string of a table, both looked up without regard to ASCII case;
    // null when missing.
    const std::string* FindString(const std::string& tableKey, const std::string& name) const;
    // Sets a string, adding the table and the string when missing.
    void SetString(const std::string& tableKey, const std::string& name, const std::string& value);

    // "%d.%d.%d.%d" of the four 16-bit halves.
    static std::string FormatVersion(uint32_t ms, uint32_t ls);
    // "%04x%04x" of a translation.
    static std::string TableKey(uint16_t lang, uint16_t codePage);
};

} // namespace qv::platform
