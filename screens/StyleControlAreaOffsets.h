#pragma once
// One set of margins that shrink a screen's body area to the area in which
// its controls sit, tagged with its banner layout (TP: 0 top banner, 1 side
// banner, 2 no banner).
//
// XML form: <CAOff><TP/><L/><T/><R/><B/></CAOff>, each "%d".
// Archive form: version DWORD 1, TP, L, T, R, B (DWORDs).

#include "core/RuntimeClass.h"

#include <cstdint>

class CArchive;
class CXmlDocument;

class CStyleControlAreaOffsets : public CArchivable {
    DECLARE_SERIAL(CStyleControlAreaOffsets)
public:
    CStyleControlAreaOffsets() = default;
    CStyleControlAreaOffsets(int32_t tp, int32_t l, int32_t t, int32_t r, int32_t b)
        : TP(tp), L(l), T(t), R(r), B(b) {}
    CStyleControlAreaOffsets(const CStyleControlAreaOffsets&) = default;
    CStyleControlAreaOffsets& operator=(const CStyleControlAreaOffsets&) = default;

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is a CAOff element, else the first
    // CAOff child; false when there is none. Absent values are kept; CAOff
    // is the current child afterwards.
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    int32_t TP = 0;
    int32_t L = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t B = 0;
};
