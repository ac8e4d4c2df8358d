#pragma once
// The document's list of fonts collected for a patch: face, font file and
// the name the file gets inside the patch archive.
//
// Binary forms: an entry is FaceName, FontFilePath, ArchiveFileName (texts);
// the manager stores its entries only, as an object list of class-tagged
// entries ("CFontManagerInfo").

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

class CFontManagerInfo : public CArchivable {
    DECLARE_SERIAL(CFontManagerInfo)
public:
    void Serialize(CArchive& ar) override;

    std::string FaceName;
    std::string FontFilePath;
    std::string ArchiveFileName;
};

class CFontManager : public CArchivable {
    DECLARE_SERIAL(CFontManager)
public:
    CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // A pattern with one %d for the archive file names.
    void SetFileNameFormat(const std::string& pattern) { FileNameFormat = pattern; }
    // Deletes every entry; the counter starts again at 1.
    void RemoveAll();
    // The entries only; loading empties the list first.
    void Serialize(CArchive& ar) override;

    std::vector<std::unique_ptr<CFontManagerInfo>> Fonts;
    int32_t Counter = 1;                     // for archive file names
    std::string FileNameFormat = "font%d.dat";
    int32_t Platform = 1;                    // 2 on the NT family, else 1
};
