#pragma once
// The placement record of one control on a custom screen: its ID and its
// rectangle in the screen's control-area coordinates.
//
// XML: an empty CustomCtrlInfo element with the attributes Left, Top,
// Width, Height and ID. Archive form: version DWORD 1, ID, then left, top,
// right and bottom (DWORDs).

#include "core/RuntimeClass.h"
#include "screens/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CXmlDocument;

class CCustomCtrlInfo : public CArchivable {
    DECLARE_SERIAL(CCustomCtrlInfo)
public:
    CCustomCtrlInfo() = default;
    CCustomCtrlInfo(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : ID(id), Rect{left, top, right, bottom} {}

    int32_t GetID() const { return ID; }
    QVRect GetRect() const { return Rect; }
    void SetRect(const QVRect& rect) { Rect = rect; }

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is a CustomCtrlInfo, else the first
    // one; false when there is none. The element is not entered.
    bool ReadXml(CXmlDocument& doc);
    // Adds the element as the next child of the current element.
    bool WriteXml(CXmlDocument& doc) const;

    int32_t ID = -99;
    QVRect Rect;
};

using CCustomCtrlInfoList = std::vector<std::unique_ptr<CCustomCtrlInfo>>;
