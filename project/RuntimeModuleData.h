#pragma once
// Descriptions of optional runtime modules: one small XML file each (root
// KLN70RTMODULE with Name, Description, Size, Filename, InfoFile), a folder
// of them describing the modules available.

#include "core/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CKLN7RTMData : public CArchivable {
    DECLARE_SERIAL(CKLN7RTMData)
public:
    CKLN7RTMData() = default;
    CKLN7RTMData(const CKLN7RTMData&) = default;
    CKLN7RTMData& operator=(const CKLN7RTMData&) = default;

    // Reads a description file. False when it does not exist, cannot be
    // loaded or has no top-level KLN70RTMODULE; missing children keep
    // their values.
    bool LoadFromFile(const std::string& path);

    std::string FilePath;     // the file it was read from
    std::string Name;
    std::string Description;
    std::string Size;         // as text
    std::string Filename;
    std::string InfoFile;
};

class CRuntimeModuleList {
public:
    CRuntimeModuleList() = default;
    virtual ~CRuntimeModuleList() = default;
    CRuntimeModuleList(const CRuntimeModuleList&) = delete;
    CRuntimeModuleList& operator=(const CRuntimeModuleList&) = delete;

    void RemoveAll();
    // Replaces the list by the descriptions (*.xml) of the folder, not of
    // its subfolders; files that are no description are skipped. A folder
    // that does not exist is reported to the user and leaves the list
    // empty (false).
    bool LoadFolder(const std::string& folder);
    // The first description of that name, ignoring case; nullptr when none.
    CKLN7RTMData* FindByName(const std::string& name) const;

    std::vector<std::unique_ptr<CKLN7RTMData>> Modules;
};
