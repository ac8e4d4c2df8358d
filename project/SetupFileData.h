#pragma once
// One entry of a version's file list: a file, or a folder reference that
// the build expands into files. Where the file comes from and goes to, its
// size, attributes, times, version resource and digest, the key-file and
// force-install flags, install order, target-OS and script conditions, the
// build configurations it belongs to, and (during a build) its updates.
//
// XML: <FileData> with the persistent fields (see WriteXml). Archive:
// DWORD 1 (version, ignored on loading) and the fields of the patch's
// configuration file; sizes there are 32 bits wide.

#include "core/RuntimeClass.h"
#include "project/ConfigNameSet.h"
#include "project/FileUpdateData.h"
#include "project/OSConditionMask.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CSessionVarManager;
class CXmlDocument;
class CXmlTextWriter;

class CFileStatus;

class CSetupFileData : public CArchivable {
    DECLARE_SERIAL(CSetupFileData)
public:
    using UpdateList = std::vector<std::unique_ptr<CFileUpdateData>>;

    // The archive form holds a size in 32 bits; this value there stands for
    // "this size or more", so such a file cannot go into a patch.
    static constexpr uint64_t kPatchSizeLimit = 0xFFFFFFFFull;

    CSetupFileData();
    ~CSetupFileData() override = default;
    CSetupFileData(const CSetupFileData&) = delete;
    CSetupFileData& operator=(const CSetupFileData&) = delete;

    // Adds a FileData child under the current element; returns 1 (0 when
    // there is no current element).
    int WriteXml(CXmlDocument& doc) const;
    // The same element straight into text, byte for byte as the document
    // writes it.
    void WriteXml(CXmlTextWriter& out) const;
    // Reads the FileData child (the current child when it has that name,
    // else the first of that name); 0 without one. Missing fields keep
    // their values; the configuration set is emptied first.
    int ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    // MD5 of the file at FullName (32 lower-case hex digits; empty when it
    // cannot be read), stored in MD5 and returned.
    std::string ComputeMD5();
    // FullName, FileName, Source, Ext, RTSource, Dest and RTCond expanded.
    void ExpandVariables(const CSessionVarManager& vars);
    void ClearUpdates() { Updates.clear(); }
    // Every field but the in-memory ones (SpareText, Missing, SpareFlags);
    // the lists are replaced by independent copies. Returns this entry.
    CSetupFileData& CopyFrom(const CSetupFileData& other);

    // The size does not fit the patch's configuration file; the build
    // refuses such a file.
    bool IsTooLargeForPatch() const { return Size >= kPatchSizeLimit; }

    // Size, attributes and times from the file's status; the version words
    // and file date cleared.
    void TakeFileStatus(const CFileStatus& status);
    // The version words from the fixed part of the file's version resource;
    // false, changing nothing, when the file has none.
    bool TakeFileVersion(const std::string& winPath);

    // ---- Filling from a file and comparing.
    // Fills the entry from the file at path: FullName, FileName and Source
    // around the last backslash, Ext in lower case, Dest "%AppFolder%" with
    // the file's folder below baseFolder behind it (alone for a file directly
    // in the base folder or outside it), RTSource "Archive", size,
    // attributes and times; the version words from the file's version
    // resource when extensions is null or lists Ext (ignoring case). 0, the
    // entry unchanged, when the file cannot be found; else 1.
    int SetFromFile(const std::string& path, const std::string& baseFolder,
                    const std::vector<std::string>* extensions);
    // Every persistent field, LargestUpdateSize, the OS mask word by word,
    // the configuration names and the update records in order (texts
    // case-sensitively).
    bool IsEqual(const CSetupFileData& other) const;

    uint8_t FldRef = 0;
    std::string FullName;
    std::string FileName;
    std::string Source;
    std::string Ext;
    std::string RTSource;
    std::string Desc;
    std::string MD5;
    uint8_t Key = 0;
    uint8_t ForceInstall = 0;
    uint8_t Recurse = 1;
    uint8_t MatchMode = 0;
    uint64_t Size = 0;
    uint8_t Attrib = 0;
    uint32_t TmCreate = 0;  // seconds since 1970, 32 bits
    uint32_t TmAccess = 0;
    uint32_t TmModify = 0;
    uint8_t UseTrueVer = 0;
    uint32_t ProdVerMS = 0;
    uint32_t ProdVerLS = 0;
    uint32_t FileVerMS = 0;
    uint32_t FileVerLS = 0;
    uint32_t FileDateMS = 0;
    uint32_t FileDateLS = 0;
    std::string Dest;
    int32_t InstallOrder = 1000;
    OSConditionMask OSCond;
    std::string RTCond;
    ConfigNameSet BuildConfigs;
    std::string Notes;
    uint32_t CompSize = 0;
    uint32_t CRC = 0;
    uint8_t StoreOnly = 0;
    std::string SpareText;            // memory only
    uint32_t LargestUpdateSize = 0;   // archive only
    uint32_t Missing = 0;             // memory only
    uint8_t SpareFlags[3] = {0, 0, 0};  // memory only
    uint32_t CompressedSize = 0;      // XML only
    std::string CompressedMD5;        // XML only
    UpdateList Updates;               // archive only
};
