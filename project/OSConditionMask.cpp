/*
 * Tests, edits, stores and loads the word mask that says which Windows versions and service packs
 * a file entry applies to. A caller names a system by a code and a set of bits, either fixed or
 * obtained from DetectRunningOS. LookUp turns that pair into a word index and the actual bits, and
 * the test and edit functions then apply them to the mask. Reading from XML or an archive ends in
 * EnsureOSMaskSize, so loaded masks have the normal 16 words.
 */
#include "project/OSConditionMask.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/SystemInfo.h"

namespace {

// Drops the top four bits, which hold the special codes and the future flag, so 0x8006 counts as
// code 6.
uint16_t CodeNumber(uint16_t code) { return static_cast<uint16_t>(code & 0x0FFF); }

// The bits of the 4-bit group of codes 1 to 4; 0 for the others.
uint16_t GroupBits(uint16_t code) {
    const uint16_t c = CodeNumber(code);
    return c >= 1 && c <= 4 ? static_cast<uint16_t>(0xF << ((c - 1) * 4)) : 0;
}

bool IsEarlyCode(uint16_t code) {
    const uint16_t c = CodeNumber(code);
    return c >= 1 && c <= 5;
}

// The word and the bits to apply for a code, or false when there is none.
bool LookUp(const OSConditionMask& mask, uint16_t code, uint16_t& bits, size_t& index) {
    index = GetOSWordIndex(code);
    // Only word 1 is shared by several codes, so only there are the bits checked and moved into
    // the code's group. Code 2 with bits 1 becomes 0x0010, while code 2 with 0x0100 is refused as
    // it belongs to code 3.
    if (index == 1) {
        if (!IsValidNibbleBits(code, bits)) return false;
        bits = TranslateNibbleBits(code, bits);
    }
    // Codes beyond the mask are refused: with 16 words, code 18 uses word 15 and code 19 would
    // need word 16.
    return index < mask.size();
}

} // namespace

void EnsureOSMaskSize(OSConditionMask& mask, size_t count) {
    if (count == 0) {
        mask.clear();
        return;
    }
    if (mask.empty()) mask.push_back(0x8000);
    // A short mask is filled in the spirit of its future flag: one that accepts unlisted systems
    // accepts the added words too. A mask longer than count is cut.
    const uint16_t fill = (mask[0] & 0x8000) ? 0xFFFF : 0;
    mask.resize(count, fill);
}

bool IsOSMaskAll(const OSConditionMask& mask) {
    if (mask.size() < 2 || mask[0] == 0) return false;
    for (size_t i = 1; i < mask.size(); ++i)
        if (mask[i] != 0xFFFF) return false;
    return true;
}

bool IsOSMaskNone(const OSConditionMask& mask) {
    if (mask.size() < 2 || (mask[0] & 0x8000)) return false;
    for (size_t i = 1; i < mask.size(); ++i)
        if (mask[i] != 0) return false;
    return true;
}

bool IsOSMaskAny(const OSConditionMask& mask) {
    if (mask.size() < 2) return false;
    if (mask[0] & 0x8000) return true;
    for (size_t i = 1; i < mask.size(); ++i)
        if (mask[i] != 0) return true;
    return false;
}

bool HasOSCondition(const OSConditionMask& mask, uint16_t code, uint16_t bits) {
    switch (code) {
    case 0: return false;
    case kOSCodeNone: return IsOSMaskNone(mask);
    case kOSCodeAll: return IsOSMaskAll(mask);
    case kOSCodeAny: return IsOSMaskAny(mask);
    case kOSCodeFuture: return !mask.empty() && (mask[0] & 0x8000);
    default: break;
    }
    size_t index;
    if (!LookUp(mask, code, bits, index)) return false;
    // With bits 0 this holds for any code whose word exists, whereas HasAnyOSCondition gives
    // false.
    return (mask[index] & bits) == bits;
}

bool HasAnyOSCondition(const OSConditionMask& mask, uint16_t code, uint16_t bits) {
    switch (code) {
    case 0:
    case kOSCodeNone: return false;
    case kOSCodeAll:
    case kOSCodeAny: return IsOSMaskAny(mask);
    case kOSCodeFuture: return !mask.empty() && (mask[0] & 0x8000);
    default: break;
    }
    size_t index;
    if (!LookUp(mask, code, bits, index)) return false;
    return (mask[index] & bits) != 0;
}

void SetOSCondition(OSConditionMask& mask, uint16_t code, uint16_t bits) {
    if (mask.empty()) EnsureOSMaskSize(mask, kOSMaskWords);
    if (code == 0) return;
    if (code == kOSCodeNone) {
        ClearOSMaskAll(mask);
        return;
    }
    if (code == kOSCodeAll) {
        SetOSMaskAll(mask);
        return;
    }
    // A code may carry the future flag along with a number: 0x8006 sets word 0 bit 15 and then
    // goes on to the word of code 6.
    if (code & 0x8000) mask[0] |= 0x8000;
    // Codes without a number stop here: kOSCodeFuture has done its work in word 0, and kOSCodeAny
    // sets nothing.
    if (GetOSWordIndex(code) == 0) return;
    // LookUp rewrites its argument, and the tests below still need the bits as the caller gave
    // them.
    uint16_t translated = bits;
    size_t index;
    if (!LookUp(mask, code, translated, index)) return;
    mask[index] |= translated;

    // The whole word or group was asked for, so the future bits are already included.
    if (bits == 0xFFFF) return;
    const uint16_t future = GetFutureSPBits(code);
    // Codes 1 to 5 take their future bits along with any nonzero bits: code 1 with bits 1 sets
    // 0x0001 and 0x0008. Higher codes do so only when a given bit is itself a future one: code 6
    // with 0x0020 sets all of 0xFFE0, with 0x0001 just that bit.
    if (IsEarlyCode(code)) {
        if (bits == 0) return;
    } else if ((translated & future) == 0) {
        return;
    }
    mask[index] |= future;
}

void ClearOSCondition(OSConditionMask& mask, uint16_t code, uint16_t bits) {
    if (mask.empty()) EnsureOSMaskSize(mask, kOSMaskWords);
    if (code == 0 || code == kOSCodeNone) return;
    // Unlike in SetOSCondition, kOSCodeAny acts here, and does the same as kOSCodeAll.
    if (code == kOSCodeAll || code == kOSCodeAny) {
        ClearOSMaskAll(mask);
        return;
    }
    if (code & 0x8000) mask[0] &= static_cast<uint16_t>(~0x8000);
    if (GetOSWordIndex(code) == 0) return;
    uint16_t translated = bits;
    size_t index;
    if (!LookUp(mask, code, translated, index)) return;
    mask[index] &= static_cast<uint16_t>(~translated);

    if (bits == 0xFFFF) return;
    const uint16_t future = GetFutureSPBits(code);
    // The link of SetOSCondition in reverse: clearing bit 0 of code 5 also clears 0xFF80, so of a
    // full word 0x007E is left.
    if (IsEarlyCode(code)) {
        if (bits == 0) return;
    } else if ((translated & future) == 0) {
        return;
    }
    mask[index] &= static_cast<uint16_t>(~future);
}

void SetOSMaskAll(OSConditionMask& mask) {
    if (mask.empty()) return;
    mask[0] = 0x8000;
    for (size_t i = 1; i < mask.size(); ++i) mask[i] = 0xFFFF;
}

void ClearOSMaskAll(OSConditionMask& mask) {
    if (mask.empty()) return;
    // Touches only bit 15 of word 0, while SetOSMaskAll overwrites the whole word.
    mask[0] &= static_cast<uint16_t>(~0x8000);
    for (size_t i = 1; i < mask.size(); ++i) mask[i] = 0;
}

size_t GetOSWordIndex(uint16_t code) {
    const uint16_t c = CodeNumber(code);
    if (c == 0) return 0;
    if (c <= 4) return 1;
    return static_cast<size_t>(c) - 3;
}

bool IsValidNibbleBits(uint16_t code, uint16_t bits) {
    if (bits == 0 || bits == 1 || bits == 0x8000 || bits == 0xFFFF) return true;
    const uint16_t group = GroupBits(code);
    return group != 0 && (bits & ~group) == 0;
}

uint16_t TranslateNibbleBits(uint16_t code, uint16_t bits) {
    static const uint16_t table[4][3] = {
        // 1       0x8000  0xFFFF
        {0x0001, 0x0008, 0x000F},
        {0x0010, 0x00C0, 0x00F0},
        {0x0100, 0x0E00, 0x0F00},
        {0x1000, 0xE000, 0xF000},
    };
    const uint16_t c = CodeNumber(code);
    if (c < 1 || c > 4) return bits;
    switch (bits) {
    case 1: return table[c - 1][0];
    // The relative value wins over a placed bit of the same value: for code 4, 0x8000 means all of
    // 0xE000, not bit 15 alone.
    case 0x8000: return table[c - 1][1];
    case 0xFFFF: return table[c - 1][2];
    default: return bits;
    }
}

uint16_t GetFutureSPBits(uint16_t code) {
    switch (CodeNumber(code)) {
    case 1: return 0x0008;
    case 2: return 0x00C0;
    case 3: return 0x0E00;
    case 4: return 0xE000;
    case 5: return 0xFF80;
    case 6: return 0xFFE0;
    case 7: return 0xFF10;
    case 8: return 0xFFF8;
    default: return 0x8000;
    }
}

void OSCodeFromVersion(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build,
                       uint32_t productType, uint32_t servicePackMajor, uint16_t& code, uint16_t& bits) {
    code = 0;
    bits = 0;
    if (platformId == 1) {
        if (major < 4) return;
        // Windows 95, 98 and ME put the version numbers in the high word of the build, so only the
        // low word is compared. A build outside the listed ranges keeps its code but gets bits 0.
        const uint32_t b = build & 0xFFFF;
        if (minor < 10) {
            code = 1;
            if (b >= 950 && b <= 1110) bits = 0x1;
            else if (b >= 1111 && b <= 1211) bits = 0x2;
            else if (b == 1212) bits = 0x4;
        } else if (minor < 90) {
            code = 2;
            if (b >= 1998 && b <= 2221) bits = 0x10;
            else if (b == 2222) bits = 0x20;
        } else if (minor == 90) {
            code = 3;
            // A relative value, unlike the placed bits of codes 1 and 2 above; TranslateNibbleBits
            // turns it into 0x0100.
            bits = 1;
        } else {
            code = kOSCodeFuture;
        }
        return;
    }
    if (platformId != 2 || major < 3) return;
    if (major == 3) {
        code = 4;
        bits = 1;
        return;
    }
    const bool workstation = productType == 1;
    uint16_t future = 0;
    if (major == 4) {
        code = 5;
        future = 0xFF80;
    } else if (major == 5 && minor == 0) {
        code = 6;
        future = 0xFFE0;
    } else if (major == 5 && minor == 1) {
        code = 7;
        future = 0xFF10;
    } else if (major == 5 && minor == 2) {
        // Version 5.2 is shared: a workstation counts as code 7 together with 5.1, any other
        // product type as code 8.
        code = workstation ? 7 : 8;
        future = workstation ? 0xFF10 : 0xFFF8;
    } else if (major == 6 && minor == 0) {
        code = workstation ? 9 : 10;
        future = workstation ? 0xFFF8 : 0xFFFC;
    } else if (major == 6 && minor == 1) {
        code = workstation ? 11 : 12;
        future = 0xFFFC;
    } else if (major == 6 && minor == 2) {
        code = workstation ? 13 : 14;
        future = 0xFFFE;
    } else if (major == 6 && minor == 3) {
        code = workstation ? 15 : 16;
        future = 0xFFFE;
    } else if (major == 10 && minor == 0) {
        code = workstation ? 17 : 18;
        future = 0xFFFE;
    } else {
        code = kOSCodeFuture;
        return;
    }
    // Service pack n is bit n, so pack 3 gives 0x0008; from 16 on there is no bit left in the
    // word.
    bits = servicePackMajor < 16 ? static_cast<uint16_t>(1u << servicePackMajor) : 0;
    // A pack in the later range is reported as the whole range: on 6.1, pack 2 gives 0x0004, which
    // lies in 0xFFFC, so bits becomes 0xFFFC.
    if (bits & future) bits = future;
}

bool DetectRunningOS(uint16_t& code, uint16_t& bits) {
    qv::platform::WindowsVersion v;
    if (!qv::platform::GetWindowsVersion(v)) {
        code = 0;
        bits = 0;
        return false;
    }
    // This machine reports no service pack.
    OSCodeFromVersion(v.platformId, v.major, v.minor, v.build, v.productType, 0, code, bits);
    return true;
}

bool XmlWriteOSCondition(CXmlDocument& doc, const std::string& name, const OSConditionMask& mask) {
    if (!doc.AddElement(name, nullptr, false, true) || !doc.EnterElement()) return false;
    bool ok = true;
    for (uint16_t w : mask)
        if (!doc.AddElement("OS", std::to_string(w), false, true)) ok = false;
    doc.LeaveElement();
    return ok;
}

int XmlReadOSCondition(CXmlDocument& doc, const std::string& name, OSConditionMask& mask) {
    // Resets the child position, so the element is found even when an earlier read has moved past
    // it.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    if (!doc.FindChildElement(name) || !doc.EnterElement()) return 0;
    mask.clear();
    while (doc.FindChildElement("OS") && mask.size() < kOSMaskWords)
        mask.push_back(static_cast<uint16_t>(XmlParseDecimalWrap(doc.GetChildText())));
    doc.LeaveElement();
    // An element without OS children leaves the mask empty, which becomes all systems here; a
    // short list starting with 0 is filled with zero words.
    EnsureOSMaskSize(mask, kOSMaskWords);
    return 1;
}

void SerializeOSCondition(CArchive& ar, OSConditionMask& mask) {
    ar.WordArray(mask);
    if (ar.IsLoading()) EnsureOSMaskSize(mask, kOSMaskWords);
}
