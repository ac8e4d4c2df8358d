/*
 * Keeps the records of Lua files to include and moves them between memory, archive and XML. The
 * list owns its records and can add the default one; a load empties it before the archive refills
 * it. A record's file name may hold a variable until ExpandFilename replaces it.
 */
#include "scripting/GlobalIncludeLuaFile.h"

#include "core/Archive.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "project/SessionVarManager.h"

IMPLEMENT_SERIAL(CGlobalIncludeLuaFile, CArchivable, VERSIONABLE_SCHEMA | 1)

CGlobalIncludeLuaFile::CGlobalIncludeLuaFile() { SetConfigSetToAll(BuildConfigs); }

void CGlobalIncludeLuaFile::Serialize(CArchive& ar) {
    ar.Version();
    ar.Dword(QXReq);
    ar.Text(Filename);
    ar.Text(ScriptText);
    // The constructor has already filled the set with its all-configurations value, which must not
    // mix with the names being loaded.
    if (ar.IsLoading()) BuildConfigs.clear();
    ar.StringList(BuildConfigs);
}

int CGlobalIncludeLuaFile::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("GlobalIncludeScriptFile", nullptr, false, true) || !doc.EnterElement()) return 0;
    XmlWriteString(doc, "Filename", Filename);
    XmlWriteInt(doc, "QXReq", QXReq);
    XmlWriteStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");
    doc.LeaveElement();
    return 1;
}

int CGlobalIncludeLuaFile::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "GlobalIncludeScriptFile") || !doc.EnterElement()) return 0;
    XmlReadString(doc, "Filename", &Filename);
    XmlReadInt(doc, "QXReq", &QXReq);
    XmlReadStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");  // empties the set first
    doc.LeaveElement();
    return 1;
}

// Overwrites the stored name, so a record written out afterwards carries the expanded path instead
// of the variable.
void CGlobalIncludeLuaFile::ExpandFilename(const CSessionVarManager& variables) {
    Filename = variables.Expand(Filename);
}

// Does not look for an existing entry, so a second call appends a second one.
void CGlobalIncludeScriptList::AddDefaultScript() {
    auto f = std::make_unique<CGlobalIncludeLuaFile>();
    const std::string name = CGlobalIncludeLuaFile::kDefaultScriptName;
    bool here = qv::platform::GetFileAttributes(name) != qv::platform::kInvalidFileAttributes;
    f->Filename = here ? name : CGlobalIncludeLuaFile::kDefaultScriptFolder + name;
    f->QXReq = 1;
    SetConfigSetToAll(f->BuildConfigs);
    Files.push_back(std::move(f));
}

std::string CGlobalIncludeScriptList::GetScriptsFolder() {
    // The stored folder is tested again on each call, while the path built from the program folder
    // is stored without a test. Without a project context, a stored folder that does not exist is
    // returned as it stands.
    if (!ScriptsFolder.empty() &&
        qv::platform::GetFileAttributes(ScriptsFolder) != qv::platform::kInvalidFileAttributes) {
        while (ScriptsFolder.size() > 1 && ScriptsFolder.back() == '\\') ScriptsFolder.pop_back();
    } else if (const IProjectContext* context = GetProjectContext()) {
        std::string folder = context->GetProgramFolder();
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        ScriptsFolder = folder + "\\Includes\\Scripts";
    }
    return ScriptsFolder;
}

bool CGlobalIncludeScriptList::Serialize(CArchive& ar) {
    if (ar.IsLoading()) RemoveAll();
    ar.ObjectList(Files);
    return ar.IsOk();
}
