#pragma once
// A document of one version, 1.0 from C:\App, with the build
// configurations A and B, and the entries added to that version.

#include "document/DesignDoc.h"
#include "project/PatchVersion.h"
#include "project/SetupFileData.h"

#include <memory>
#include <string>

namespace qvtest {

inline std::unique_ptr<CDesignDoc> MakeOneVersionDoc() {
    auto doc = std::make_unique<CDesignDoc>();
    doc->Paths.WindowsFolder = "C:\\Windows";
    doc->Paths.SystemFolder = "C:\\Windows\\System32";
    for (const char* n : {"A", "B"}) doc->BuildConfigs.AddConfig(n);
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    version->BaseDir = "C:\\App";
    doc->Versions.push_back(std::move(version));
    return doc;
}

// An entry of the version from the folder (a folder reference when asked),
// installed to %AppFolder%, in configuration A.
inline CSetupFileData& AddOneVersionEntry(CDesignDoc& doc, const std::string& folder, const std::string& name,
                                          bool reference) {
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = name;
    e->Source = folder;
    e->FullName = folder + "\\" + name;
    e->Dest = "%AppFolder%";
    e->FldRef = reference ? 1 : 0;
    e->BuildConfigs = {"A"};
    CSetupFileData& ref = *e;
    doc.Versions[0]->Files.push_back(std::move(e));
    return ref;
}

} // namespace qvtest
