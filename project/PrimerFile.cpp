/*
 * Stores patch-carried files in two forms: XML through WriteXml and ReadXml, and a CArchive stream
 * through Serialize, where one sequence of calls serves both directions and so fixes the field
 * order. The two list functions wrap the element PrimerFiles around the single-file methods. An
 * element that was entered is left again before returning, so the caller can go on with its
 * siblings.
 */
#include "project/PrimerFile.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CPrimerFile, CArchivable, VERSIONABLE_SCHEMA | 1)

CPrimerFile::CPrimerFile() { SetConfigSetToAll(BuildConfigs); }

bool CPrimerFile::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("PrimerFile", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "SourcePath", SourcePath);
    XmlWriteDword(doc, "DeleteOnExit", DeleteOnExit);
    XmlWriteStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");
    doc.LeaveElement();
    return true;
}

bool CPrimerFile::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "PrimerFile") || !doc.EnterElement()) return false;
    XmlReadString(doc, "SourcePath", &SourcePath);
    XmlReadDword(doc, "DeleteOnExit", &DeleteOnExit);
    XmlReadStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");  // empties the set first
    doc.LeaveElement();
    return true;
}

void CPrimerFile::Serialize(CArchive& ar) {
    // A new object already holds the set its constructor filled in, which must not mix with the
    // names loaded.
    if (ar.IsLoading()) BuildConfigs.clear();
    ar.Version();
    ar.Text(SourcePath);
    ar.Dword(DeleteOnExit);
    ar.StringList(BuildConfigs);
}

bool XmlWritePrimerFiles(CXmlDocument& doc, const CPrimerFileList* list) {
    if (!list) return false;
    if (!doc.AddElement("PrimerFiles", nullptr, false, true) || !doc.EnterElement()) return false;
    bool ok = true;
    for (const auto& f : *list) {
        if (!f->WriteXml(doc)) {
            ok = false;
            break;
        }
    }
    doc.LeaveElement();
    return ok;
}

bool XmlReadPrimerFiles(CXmlDocument& doc, CPrimerFileList* list) {
    if (!list) return false;
    list->clear();
    if (!XmlSeekChild(doc, "PrimerFiles")) return true;
    if (!doc.EnterElement()) return false;
    bool ok = true;
    while (doc.FindChildElement("PrimerFile")) {
        auto f = std::make_unique<CPrimerFile>();
        if (ok) ok = f->ReadXml(doc);
        // Added even after a failure: later elements are no longer read but still get an object
        // with default values, so the list length matches the number of elements.
        list->push_back(std::move(f));
    }
    doc.LeaveElement();
    return ok;
}
