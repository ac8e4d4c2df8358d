#pragma once
// A theme: a named look for the wizard screens, kept as an XML file in a
// theme folder of its own beside the pictures its style names.
//
// Theme file: root KLN7ThemeData with Name, IsDefault ("%d") and StyleData.
// Binary form: DWORD 1, IsDefault (DWORD), Name, FilePath, Folder (texts),
// then the style's own binary form.

#include "core/RuntimeClass.h"
#include "screens/StyleData.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CXmlDocument;

class CKLNThemeData : public CArchivable {
    DECLARE_SERIAL(CKLNThemeData)
public:
    CKLNThemeData();
    ~CKLNThemeData() override;
    CKLNThemeData(const CKLNThemeData&) = delete;
    CKLNThemeData& operator=(const CKLNThemeData&) = delete;

    void Serialize(CArchive& ar) override;
    // Adds Name, IsDefault and StyleData as children of the current element; 1.
    int WriteXml(CXmlDocument& doc) const;
    // A copy made through the binary form; nullptr when that fails.
    std::unique_ptr<CKLNThemeData> Clone() const;

    int32_t IsDefault = 0;
    std::string Name;      // themes are found by it, case-sensitive
    std::string FilePath;  // the theme's XML file
    std::string Folder;    // the folder of that file, without trailing backslash
    CStyleData StyleData;  // image names relative to Folder
};

// Copies one style into another through its binary form; false when the
// form does not read back.
bool CopyStyleData(const CStyleData& source, CStyleData& target);
