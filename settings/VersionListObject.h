#pragma once
// One row of the project wizard's version list: a version name, the folder
// that holds the version's files, its key file and whether subfolders are
// included.
//
// XML: VersionListObject with VersionName, BaseDirectory, KeyFile (texts)
// and Recursive (unsigned decimal), in that order. Binary form: DWORD 1,
// the three texts, then Recursive as a DWORD.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CVersionListObject : public CArchivable {
    DECLARE_SERIAL(CVersionListObject)
public:
    static constexpr const char* kElementName = "VersionListObject";

    CVersionListObject() = default;
    CVersionListObject(const CVersionListObject& other) { *this = other; }
    CVersionListObject& operator=(const CVersionListObject& other);

    // The current child when it is a VersionListObject, else the next child
    // of that name; false when there is none. Missing fields stay as they
    // are.
    bool ReadXml(CXmlDocument& doc);
    // Adds a VersionListObject child under the current element; true when
    // it was added.
    bool WriteXml(CXmlDocument& doc) const;
    void Serialize(CArchive& ar) override;

    std::string VersionName;
    std::string BaseDirectory;
    std::string KeyFile;
    uint32_t Recursive = 0;
};

using CVersionList = std::vector<std::unique_ptr<CVersionListObject>>;
