/*
 * Keeps the user's filters as an owned, ordered list and moves it to and from an XML file. Adding
 * and loading both ask FindFilter first, so neither lets in a second name that differs only by
 * case. Lookup, removal and saving skip null entries.
 */
#include "project/FilterList.h"

#include "core/XmlDocument.h"
#include "platform/WinPath.h"

CKLNFilesFilter* CFilterList::FindFilter(const std::string& name) const {
    for (const auto& f : Filters)
        if (f && qv::platform::EqualsNoCase(f->Name, name)) return f.get();
    return nullptr;
}

int CFilterList::AddFilter(const std::string& name, int32_t property, int32_t rule, const std::string& criteria) {
    if (FindFilter(name)) return 0;
    Filters.push_back(std::make_unique<CKLNFilesFilter>(name, property, rule, criteria));
    return 1;
}

void CFilterList::RemoveFilter(const std::string& name) {
    for (auto it = Filters.begin(); it != Filters.end(); ++it) {
        if (*it && qv::platform::EqualsNoCase((*it)->Name, name)) {
            Filters.erase(it);
            return;
        }
    }
}

int CFilterList::LoadFromFile(const std::string& path) {
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement() || doc.GetNodeName() != "KLNListFilters") return 0;
    // Cleared only after the file has loaded and its root matches, so a failed load keeps the old
    // list and FileName.
    Filters.clear();
    FileName = path;
    while (doc.FindChildElement("Filter")) {
        auto filter = std::make_unique<CKLNFilesFilter>();
        // A Filter without a Name keeps the default "New Filter", so of two such filters only the
        // first stays.
        if (filter->ReadXml(doc) && !FindFilter(filter->Name)) Filters.push_back(std::move(filter));
    }
    return 1;
}

int CFilterList::SaveToFile(const std::string& path) {
    const std::string target = path.empty() ? FileName : path;
    FileName = target;
    CXmlDocument doc;
    if (!doc.AddElement("KLNListFilters")) return 0;
    for (const auto& f : Filters)
        if (f) f->WriteXml(doc);
    // SaveFile writes a temporary file and renames it over the target, so a
    // failed write leaves the old list whole.
    return doc.SaveFile(target) ? 1 : 0;
}
