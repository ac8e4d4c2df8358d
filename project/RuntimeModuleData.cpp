/*
 * Loads a folder of small XML descriptions into a list of objects and finds them by name.
 * LoadFolder makes one object per file and keeps those whose LoadFromFile succeeds.
 */
#include "project/RuntimeModuleData.h"

#include "core/FileInfoList.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

IMPLEMENT_SERIAL(CKLN7RTMData, CArchivable, 1)

bool CKLN7RTMData::LoadFromFile(const std::string& path) {
    CXmlDocument doc;
    // The tests run left to right and stop at the first failure, so no field has been touched when
    // this returns false.
    if (!qv::platform::PathExists(path) || !doc.LoadFile(path) || !doc.FindElement("KLN70RTMODULE")) return false;
    XmlReadString(doc, "Name", &Name);
    XmlReadString(doc, "Description", &Description);
    XmlReadString(doc, "Size", &Size);
    XmlReadString(doc, "Filename", &Filename);
    XmlReadString(doc, "InfoFile", &InfoFile);
    // Set last, so a failed read leaves the previous path in place.
    FilePath = path;
    return true;
}

void CRuntimeModuleList::RemoveAll() { Modules.clear(); }

bool CRuntimeModuleList::LoadFolder(const std::string& folder) {
    RemoveAll();
    // Trailing backslashes go first, so the path built for the search has exactly one in front of
    // the pattern.
    const std::string dir = qv::platform::StripTrailingBackslashes(folder);
    if (!qv::platform::IsDirectory(dir)) {
        qv::platform::ShowPrompt("Invalid Runtime Modules folder: " + dir, "Error", qv::platform::PromptButtons::Ok,
                                 qv::platform::PromptIcon::Error);
        return false;
    }
    CFileInfoList files;
    files.AddDirectory(dir + "\\", "*.xml", false, CFileInfoList::kAppend, false);
    for (int i = 0; i < files.GetSize(); ++i) {
        auto module = std::make_unique<CKLN7RTMData>();
        // A rejected object is deleted at the end of its turn.
        if (module->LoadFromFile(files.GetAt(i)->GetPathRef())) Modules.push_back(std::move(module));
    }
    return true;
}

CKLN7RTMData* CRuntimeModuleList::FindByName(const std::string& name) const {
    // The list keeps ownership: the returned pointer dies with the next LoadFolder or RemoveAll.
    for (const auto& m : Modules)
        if (qv::platform::EqualsNoCase(m->Name, name)) return m.get();
    return nullptr;
}
