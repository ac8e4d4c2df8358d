#pragma once
// The version record the patch stub's version resource is made from: four
// version words and ten zero-terminated texts in fixed fields, 2566 bytes.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kVersionTextField = 255;

#pragma pack(push, 1)
struct VersionResourceInfo {
    uint32_t fileVersionMS;
    uint32_t fileVersionLS;
    uint32_t productVersionMS;
    uint32_t productVersionLS;
    char comments[kVersionTextField];
    char internalName[kVersionTextField];
    char productName[kVersionTextField];
    char companyName[kVersionTextField];
    char legalCopyright[kVersionTextField];
    char fileDescription[kVersionTextField];
    char legalTrademarks[kVersionTextField];
    char privateBuild[kVersionTextField];
    char originalFilename[kVersionTextField];
    char specialBuild[kVersionTextField];
};
#pragma pack(pop)
static_assert(sizeof(VersionResourceInfo) == 2566);

// A zeroed record.
VersionResourceInfo MakeEmptyVersionResourceInfo();

// Splits a version text at "." into up to four decimal numbers (missing or
// non-numeric parts count 0), each taken modulo 65536; an empty text counts
// as "1.0.0.0".
void ParseVersionWords(const std::string& text, uint32_t& ms, uint32_t& ls);

// Copies text into a field, cut to 254 bytes without splitting a UTF-8
// sequence, and zero-fills the rest.
void SetVersionText(char (&field)[kVersionTextField], const std::string& text);

// The text of a field (up to its first zero, at most 255 bytes).
std::string GetVersionText(const char (&field)[kVersionTextField]);
