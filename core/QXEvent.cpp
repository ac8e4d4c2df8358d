/*
 * Moves an event script between its fields and two stored forms, an XML element and an archive
 * record. In XML the bookmarks travel as Base64 text with their number in an attribute, and two
 * helpers pack and unpack them in the same byte order. The XML methods work at the document's
 * current position, so each step into an element is paired with a step out.
 */
#include "core/QXEvent.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CQXEvent, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// n bookmarks from the Base64 text, at most as many as the text holds, so a
// count that overstates the data allocates nothing beyond it.
std::vector<uint32_t> DecodeBookMarks(const std::string& text, int32_t count) {
    std::vector<uint32_t> marks;
    if (count <= 0 || text.empty()) return marks;
    // The first call, without a buffer, gives the size to allocate; the second fills it.
    std::vector<unsigned char> bytes(static_cast<size_t>(CXmlDocument::Base64TextToBytes(text, nullptr, 0)));
    const int got = CXmlDocument::Base64TextToBytes(text, bytes.data(), static_cast<int>(bytes.size()));
    // Rounds up, so a cut-off last value still counts: 6 bytes with a count of 5 give 2 marks, the
    // second with its upper two bytes zero.
    const size_t n = std::min(static_cast<size_t>(count), (static_cast<size_t>(got) + 3) / 4);
    marks.assign(n, 0);
    const size_t used = std::min(static_cast<size_t>(got), n * 4);
    // The lowest byte comes first: 2C 01 00 00 becomes 300. The target must start at zero because
    // the bytes are ORed in.
    for (size_t i = 0; i < used; ++i) marks[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    return marks;
}

std::string EncodeBookMarks(const std::vector<uint32_t>& marks) {
    std::string bytes;
    bytes.reserve(marks.size() * 4);
    // Shifting the bytes out makes the text the same whatever the host's byte order.
    for (uint32_t v : marks)
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xFFu);
    return CXmlDocument::BytesToBase64Text(bytes.data(), bytes.size());
}

} // namespace

bool CQXEvent::ReadXml(CXmlDocument& doc) {
    // Saved before anything moves, for the case where the event is the current element and there
    // is no LeaveElement to undo the reading.
    const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
    bool entered = false;
    if (child != 0 && doc.GetChildElementName() == "Event") {
        if (!doc.EnterElement()) return false;
        entered = true;
    } else if (doc.GetNodeName() != "Event") {
        return false;
    }

    // A lambda, so that the early returns for a missing Name or Script still pass through the code
    // below that puts the position back.
    auto read = [&]() {
        if (!XmlReadString(doc, "Name", &Name)) return false;
        XmlReadString(doc, "Args", &Args);
        if (!XmlReadString(doc, "Script", &Script)) return false;
        // Without a BookMarks child the marks already in the object stay.
        if (XmlSeekChild(doc, "BookMarks")) {
            const int32_t count = static_cast<int32_t>(XmlParseDecimalWrap(doc.GetChildAttribute("count")));
            BookMarks = DecodeBookMarks(doc.GetChildText(), count);
        }
        return true;
    };
    const bool ok = read();

    if (entered) doc.LeaveElement();
    else doc.SetPosition(parent, current, child);
    return ok;
}

bool CQXEvent::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("Event", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "Name", Name);
    XmlWriteString(doc, "Args", Args);
    XmlWriteString(doc, "Script", Script);
    XmlWriteString(doc, "BookMarks", EncodeBookMarks(BookMarks));
    // Relies on the BookMarks element just written being the current child, so it must directly
    // follow that write.
    doc.SetAttributeIntAt(doc.GetChildIndex(), "count", static_cast<int>(BookMarks.size()));
    doc.LeaveElement();
    return true;
}

void CQXEvent::Serialize(CArchive& ar) {
    // The version goes first and the texts follow without names, so changing this order would put
    // stored texts into the wrong fields.
    ar.Version();
    ar.Text(Args);
    ar.Text(Name);
    ar.Text(Script);
}
