#pragma once
// The file icon cache's icons: a 16 x 16 and a 32 x 32 image list, each
// icon added to both at the same index. A file's icon comes from the MIME
// database by its extension, else from the art provider (folder, program
// or plain file).

#include "controls/FileIconCache.h"

#include <map>
#include <memory>
#include <string>

class wxBitmap;
class wxImageList;

class CWxFileIconSource : public IFileIconSource {
public:
    CWxFileIconSource();
    ~CWxFileIconSource() override;

    bool GetIconIndex(const std::string& winPath, bool folder, int32_t& index) override;
    int32_t GetGenericFileIconIndex() override;

    wxImageList* GetSmallImageList() const { return m_small.get(); }
    wxImageList* GetLargeImageList() const { return m_large.get(); }

private:
    int32_t AddIcon(const std::string& key, const wxBitmap& small, const wxBitmap& large);
    int32_t AddArt(const std::string& key, const char* artId);

    std::unique_ptr<wxImageList> m_small;
    std::unique_ptr<wxImageList> m_large;
    std::map<std::string, int32_t> m_indexes;  // by lower-case extension or art id
};
