/*
 * Reads and writes a theme's binary form, writes its XML, and copies themes and styles. Clone and
 * CopyStyleData both store the source in a memory file and load it back, so a member left out of
 * Serialize is left out of the copy too. Serialize runs in both directions, which makes its field
 * order the file's order.
 */
#include "document/KLNThemeData.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CKLNThemeData, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr size_t kCopyGrowBytes = 8192;
constexpr size_t kCopyBufferBytes = 4096;

// Stores source and loads the bytes into target.
bool RoundTrip(const CArchivable& source, CArchivable& target) {
    CMemFile file(kCopyGrowBytes);
    {
        // Close must come before the load: it flushes the archive's buffer into the memory file.
        CArchive ar(file, CArchive::store, kCopyBufferBytes);
        // Storing never changes the object.
        if (!ar.SerializeObject(const_cast<CArchivable&>(source)) || !ar.Close()) return false;
    }
    file.Seek(0, CFile::begin);
    CArchive ar(file, CArchive::load, kCopyBufferBytes);
    return ar.SerializeObject(target) && ar.Close();
}

} // namespace

CKLNThemeData::CKLNThemeData() = default;
CKLNThemeData::~CKLNThemeData() = default;

void CKLNThemeData::Serialize(CArchive& ar) {
    ar.Version();
    ar.Dword(IsDefault);
    ar.Text(Name);
    ar.Text(FilePath);
    ar.Text(Folder);
    StyleData.Serialize(ar);
}

// FilePath and Folder are not written; only the binary form carries them.
int CKLNThemeData::WriteXml(CXmlDocument& doc) const {
    XmlWriteString(doc, "Name", Name);
    XmlWriteInt(doc, "IsDefault", IsDefault);
    StyleData.WriteXml(doc);
    return 1;
}

std::unique_ptr<CKLNThemeData> CKLNThemeData::Clone() const {
    auto copy = std::make_unique<CKLNThemeData>();
    if (!RoundTrip(*this, *copy)) return nullptr;
    return copy;
}

bool CopyStyleData(const CStyleData& source, CStyleData& target) { return RoundTrip(source, target); }
