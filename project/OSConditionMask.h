#pragma once
// The target-OS condition of a file entry: 16-bit words, 16 in normal use.
//   word 0     bit 15: any future (unlisted) operating system
//   word 1     four 4-bit groups: Windows 95 (bits 0-3), 98 (4-7), ME (8-11),
//              NT 3.51 (12-15); low bits the versions, high bits the future
//   words 2-15 one word per OS code 5 to 18; bit i = service pack i, the
//              bits above the listed packs stand for later ones
// OS codes 1 to 18 name Windows versions (see COSConditionNames); special
// codes: 0x1000 none, 0x2000 all, 0x3000 any, 0x8000 any future OS.
//
// Bits arguments: for words 2 to 15 the raw bits. For codes 1 to 4 either
// bits already placed in the code's group or one of the relative values 1
// (first version), 0x8000 (the future bits) and 0xFFFF (the whole group).

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

using OSConditionMask = std::vector<uint16_t>;

inline constexpr uint16_t kOSCodeNone = 0x1000;
inline constexpr uint16_t kOSCodeAll = 0x2000;
inline constexpr uint16_t kOSCodeAny = 0x3000;
inline constexpr uint16_t kOSCodeFuture = 0x8000;
inline constexpr size_t kOSMaskWords = 16;

// Resizes to count words. An empty mask first gets word 0 = 0x8000; each
// added word is 0xFFFF when word 0 bit 15 is set, else 0.
void EnsureOSMaskSize(OSConditionMask& mask, size_t count);
// Whole-mask states; false for fewer than two words.
bool IsOSMaskAll(const OSConditionMask& mask);
bool IsOSMaskNone(const OSConditionMask& mask);
bool IsOSMaskAny(const OSConditionMask& mask);
// Every given bit of the code is set / any of them is.
bool HasOSCondition(const OSConditionMask& mask, uint16_t code, uint16_t bits);
bool HasAnyOSCondition(const OSConditionMask& mask, uint16_t code, uint16_t bits);
// Set or clear bits of a code, with the code's future bits linked to them.
// An empty mask is first sized to 16 words (all).
void SetOSCondition(OSConditionMask& mask, uint16_t code, uint16_t bits);
void ClearOSCondition(OSConditionMask& mask, uint16_t code, uint16_t bits);
// Word 0 = 0x8000 and every other word 0xFFFF / word 0 bit 15 and every
// other word cleared. An empty mask is left alone.
void SetOSMaskAll(OSConditionMask& mask);
void ClearOSMaskAll(OSConditionMask& mask);

// The word of a code: code & 0x0FFF; 0 gives 0, 1 to 4 give 1, n gives n - 3.
size_t GetOSWordIndex(uint16_t code);
// 0, 1, 0x8000 and 0xFFFF for any code; else bits inside the group of code
// 1 to 4.
bool IsValidNibbleBits(uint16_t code, uint16_t bits);
// The relative values 1, 0x8000 and 0xFFFF of codes 1 to 4 as group bits;
// anything else unchanged.
uint16_t TranslateNibbleBits(uint16_t code, uint16_t bits);
// The bits of the code's later service packs.
uint16_t GetFutureSPBits(uint16_t code);

// The code and bits of a system version (platform 1 the 95 family, 2 NT;
// build as the version query gives it; productType 1 workstation). False
// only when the version could not be read.
void OSCodeFromVersion(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build,
                       uint32_t productType, uint32_t servicePackMajor, uint16_t& code, uint16_t& bits);
// The code and bits of the running system; false when its version cannot
// be read (code and bits 0).
bool DetectRunningOS(uint16_t& code, uint16_t& bits);

// <name><OS>w0</OS>...</name> as a child of the current element.
bool XmlWriteOSCondition(CXmlDocument& doc, const std::string& name, const OSConditionMask& mask);
// Reads the element (searched from the first child) into the mask, sized
// to 16 words; 0 and the mask untouched when there is none.
int XmlReadOSCondition(CXmlDocument& doc, const std::string& name, OSConditionMask& mask);
// The word array form; loading brings the mask to 16 words.
void SerializeOSCondition(CArchive& ar, OSConditionMask& mask);
