/*
 * Writes and reads a list of screens, leaving the content of each element to the screen object
 * itself. Reading goes into a Screen element twice: first to learn the Type that picks the class,
 * then through the object created from it. The document position is put back after both visits, so
 * the search for the next Screen goes on from the right sibling.
 */
#include "screens/ScreenListXml.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

#include <new>

bool XmlWriteObjectList(CXmlDocument& doc, const CKLNScreenList* list, const std::string& name) {
    if (!list) return false;
    if (!doc.AddElement(name, nullptr, false, true) || !doc.EnterElement()) return false;
    for (const auto& screen : *list)
        if (screen) screen->WriteXml(doc, true);
    doc.LeaveElement();
    return true;
}

bool XmlReadScreens(CXmlDocument& doc, CKLNScreenList* list, const std::string& name) {
    if (!list) return false;
    list->clear();
    if (!XmlSeekChild(doc, name)) return true;
    if (!doc.EnterElement()) return true;
    while (doc.FindChildElement("Screen")) {
        // Every step below ends back on this Screen, whatever the reader did.
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        if (!doc.EnterElement()) break;
        uint32_t type = 0;
        const bool hasType = XmlReadUInt(doc, "Type", &type) != 0;
        doc.SetPosition(parent, current, child);
        if (!hasType) continue;
        std::unique_ptr<CKLNScreenBase> screen = CreateScreenByType(type);
        if (!screen) continue;
        const bool ok = screen->ReadXml(doc, true);
        doc.SetPosition(parent, current, child);
        if (!ok) continue;
        // When the list cannot grow, reading ends with the screens gathered so far, and the result
        // is still true.
        try {
            list->push_back(std::move(screen));
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    doc.LeaveElement();
    return true;
}
