#pragma once
// One earlier form of a file and what updates it in the patch: the earlier
// file's path and MD5, the name of the diff file (or the whole new file)
// inside the patch archive, and whether the whole file serves it. The patch
// builder fills these; they travel only in the archive form:
//   DWORD 1 (version, ignored on loading), T OldFilePath, T OldFileMD5,
//   T PatchFileName, DWORD WholeFile.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CFileUpdateData : public CArchivable {
    DECLARE_SERIAL(CFileUpdateData)
public:
    CFileUpdateData() = default;
    CFileUpdateData(std::string oldPath, std::string oldMd5, std::string patchName, uint32_t wholeFile)
        : OldFilePath(std::move(oldPath)), OldFileMD5(std::move(oldMd5)),
          PatchFileName(std::move(patchName)), WholeFile(wholeFile) {}

    void Serialize(CArchive& ar) override;

    // The three texts case-sensitively and the flag.
    bool IsEqual(const CFileUpdateData& o) const { return *this == o; }
    bool operator==(const CFileUpdateData& o) const {
        return OldFilePath == o.OldFilePath && OldFileMD5 == o.OldFileMD5 &&
               PatchFileName == o.PatchFileName && WholeFile == o.WholeFile;
    }

    std::string OldFilePath;    // empty when the file has no earlier form
    std::string OldFileMD5;     // "0": no earlier form; "1": force-installed file
    std::string PatchFileName;
    uint32_t WholeFile = 0;
};
