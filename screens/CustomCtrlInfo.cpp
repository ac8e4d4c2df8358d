/*
 * Moves a control's ID and rectangle to and from the archive and XML. The archive holds all four
 * edges, while XML holds the left and top edges with a width and height, so ReadXml and WriteXml
 * convert between the two.
 */
#include "screens/CustomCtrlInfo.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CCustomCtrlInfo, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// Sums and differences of stored values wrap instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t AttributeInt(const CXmlDocument& doc, const char* name) {
    return static_cast<int32_t>(XmlParseDecimalWrap(doc.GetChildAttribute(name)));
}

} // namespace

void CCustomCtrlInfo::Serialize(CArchive& ar) {
    // The version comes first, and the order of the calls is the stored layout; moving one would
    // misread existing archives.
    ar.Version();
    ar.Dword(ID);
    ar.Dword(Rect.left);
    ar.Dword(Rect.top);
    ar.Dword(Rect.right);
    ar.Dword(Rect.bottom);
}

bool CCustomCtrlInfo::ReadXml(CXmlDocument& doc) {
    if (doc.GetChildIndex() == 0 || doc.GetChildElementName() != "CustomCtrlInfo") {
        if (!FindChildFromFirst(doc, "CustomCtrlInfo")) return false;
    }
    Rect.left = AttributeInt(doc, "Left");
    // Needs Left to be read already: Left 10 and Width 90 give a right edge of 100. Since WrapSub
    // undoes WrapAdd exactly, even a wrapped edge writes its old width back.
    Rect.right = WrapAdd(Rect.left, AttributeInt(doc, "Width"));
    Rect.top = AttributeInt(doc, "Top");
    Rect.bottom = WrapAdd(Rect.top, AttributeInt(doc, "Height"));
    ID = AttributeInt(doc, "ID");
    return true;
}

bool CCustomCtrlInfo::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("CustomCtrlInfo", nullptr, false, true)) return false;
    const int child = doc.GetChildIndex();
    doc.SetAttributeIntAt(child, "Left", Rect.left);
    doc.SetAttributeIntAt(child, "Top", Rect.top);
    doc.SetAttributeIntAt(child, "Width", WrapSub(Rect.right, Rect.left));
    doc.SetAttributeIntAt(child, "Height", WrapSub(Rect.bottom, Rect.top));
    doc.SetAttributeIntAt(child, "ID", ID);
    return true;
}
