#pragma once
// One released version of the developer's software: its name, the folder
// its files come from and its file entries in display order.
//
// XML: <PatchVersionData><VersionName/><BaseDir/><Files>FileData...</Files>.
// Archive (no version word): T VersionName, T BaseDir, the entries as a
// class-tagged object list.

#include "core/RuntimeClass.h"
#include "project/SetupFileData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The design-time constant that names the version whose files are read.
inline constexpr char kVersionTabName[] = "#VERSIONTABNAME#";

class CArchive;
class CSessionVarManager;
class CXmlDocument;
class CXmlTextWriter;

class CPatchVersion : public CArchivable {
    DECLARE_SERIAL(CPatchVersion)
public:
    using FileList = std::vector<std::unique_ptr<CSetupFileData>>;
    // A position in Files for FindNextFileByName: 0 is none (search from
    // the first entry / nothing left), p > 0 the entry at index p - 1.
    using ListPos = size_t;

    CPatchVersion();
    ~CPatchVersion() override = default;
    CPatchVersion(const CPatchVersion&) = delete;
    CPatchVersion& operator=(const CPatchVersion&) = delete;

    // Empties both texts and deletes every entry.
    void Clear();
    // Clear, then the name "New Version" and BuildEnabled 1.
    void Reset();

    // Runs work over the indices 0 .. count-1, cut as it likes, on any
    // threads, and returns once all of it has run.
    using ForEachRange = std::function<void(size_t count, const std::function<void(size_t begin, size_t end)>& work)>;

    // Adds a PatchVersionData child under the current element; returns 1.
    int WriteXml(CXmlDocument& doc) const;
    // The same element straight into text, byte for byte as the document
    // writes it. With inRanges the entries' text is made through it, a
    // window of parts at a time, and written in order.
    void WriteXml(CXmlTextWriter& out, const ForEachRange& inRanges = {}) const;

    // Reads the PatchVersionData child (the current child when it has that
    // name, else the first of that name); 0 without one. With a Files
    // element the entries are replaced by its readable FileData children;
    // without one they stay. With inRanges each entry is read from a copy
    // of its own text, through it, while this thread waits.
    int ReadXml(CXmlDocument& doc, const ForEachRange& inRanges = {});
    void Serialize(CArchive& ar) override;
    // Expands the name, then every entry's texts with "#VERSIONTABNAME#" set
    // to the expanded name; the variable is gone from the list afterwards.
    // With inRanges the entries whose expansion cannot end in a runaway
    // report (the one thing expanding does besides its answer) are
    // expanded through it, while this thread waits; the others here, in
    // order.
    void ExpandVariables(CSessionVarManager& vars, const ForEachRange& inRanges = {});

    // The first folder reference with this source and name (both ignoring
    // case); nullptr when either is empty or none matches.
    CSetupFileData* FindFolderReference(const std::string& source, const std::string& fileName) const;
    // The first entry at or after pos whose FileName equals the name
    // ignoring case. pos becomes the position behind the entry found, or 0
    // when it was the last or nothing was found. An empty name finds nothing
    // and leaves pos as it is.
    CSetupFileData* FindNextFileByName(const std::string& fileName, ListPos& pos) const;
    // The first entry whose FullName equals the path ignoring case; nullptr
    // for an empty path.
    CSetupFileData* FindFileByFullName(const std::string& path) const;
    // Entries that are not key files, hold update records or are installed
    // whole.
    int CountHandledFiles() const;

    std::string VersionName;
    std::string BaseDir;
    FileList Files;
    uint8_t BuildEnabled = 1;  // memory only
};
