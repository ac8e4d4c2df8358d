#pragma once
// Replaces every folder reference of a version's file list by one file
// entry per file the reference covers on the disk at build time.

#include "project/PatchVersion.h"

#include <cstdint>
#include <memory>

class CFileInfoRecord;
class CPatchBuilder;
class CSetupFileData;

class CBuildTimeFolderRefExpander {
public:
    virtual ~CBuildTimeFolderRefExpander() = default;

    // 0; 1000 when cancelled; 1010 when either argument is missing. The
    // progress steps once per entry visited; entries added for a reference
    // take its place, in scan order, and are not visited again.
    int32_t Expand(CPatchVersion::FileList* files, CPatchBuilder* builder);

    // The entry of one scanned file of the reference: path parts, the
    // reference's runtime source and destination extended by the file's
    // subfolder, the copied fields, the disk status and version words.
    // Null when memory runs out (after a message box).
    std::unique_ptr<CSetupFileData> GetNewFileEntry(const CFileInfoRecord& file, const CSetupFileData& reference);

private:
    CPatchBuilder* m_builder = nullptr;  // not owned
};
