#pragma once
// The pictures a build collects for the patch, and the list that keeps one
// entry per path and kind.
//
// Binary form of an entry: Path, ConvertedPath (texts), Kind (DWORD). The
// list is stored as an object list of class-tagged entries ("CImageInfo").

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

class CImageInfo : public CArchivable {
    DECLARE_SERIAL(CImageInfo)
public:
    // What a picture is for.
    enum Kind : int32_t {
        kTopBanner = 1,       // TBIMG
        kSideBanner = 2,      // SBIMG
        kBody = 3,            // BDIMG of a style with BDFILL off
        kBodyFill = 4,        // BDIMG of a style with BDFILL on
        kBackgroundWindow = 5 // ImageFile of the main-window settings
    };

    CImageInfo() = default;
    CImageInfo(std::string path, int32_t kind) : Path(std::move(path)), Kind(kind) {}

    void Serialize(CArchive& ar) override;

    std::string Path;           // the source picture as the build resolved it
    std::string ConvertedPath;  // the build's temporary converted picture; empty until then
    int32_t Kind = 0;
};

class CImageInfoList {
public:
    using List = std::vector<std::unique_ptr<CImageInfo>>;

    CImageInfoList() = default;
    CImageInfoList(const CImageInfoList&) = delete;
    CImageInfoList& operator=(const CImageInfoList&) = delete;

    // Appends an entry unless the path is empty or an entry of that path
    // (ignoring case) and kind exists.
    void AddImage(const std::string& path, int32_t kind);
    bool Contains(const std::string& path, int32_t kind) const;
    void RemoveAll() { m_entries.clear(); }
    // The entries as an object list; loading empties the list first.
    void Serialize(CArchive& ar);

    size_t GetCount() const { return m_entries.size(); }
    CImageInfo* GetAt(size_t i) const { return i < m_entries.size() ? m_entries[i].get() : nullptr; }
    const List& GetList() const { return m_entries; }

private:
    List m_entries;
};
