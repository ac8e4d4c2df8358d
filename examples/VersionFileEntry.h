#pragma once
// A file entry of a version, found under the project's own folder
// (#PROJECTFILEDIR#\#VERSIONTABNAME#) and installed into %AppFolder%, as the
// tools that write example and benchmark projects make them.
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"

#include <memory>
#include <string>

inline std::unique_ptr<CSetupFileData> VersionFileEntry(CDesignDoc& doc, const std::string& version,
                                                        const std::string& name, bool key) {
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = name;
    e->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#";
    e->FullName = e->Source + "\\" + name;
    const size_t dot = name.find_last_of('.');
    e->Ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    e->Dest = "%AppFolder%";
    e->RTSource = "Archive";
    e->Key = key ? 1 : 0;
    doc.RefreshFileEntry(e.get(), version);
    return e;
}
