#pragma once
// The diff cache index in XML form, "_pc.xml" in the cache folder, used as
// a cursor: select a target entry, then a source entry inside it, then read
// or write that entry's values. Nothing reaches the disk before Save.
//
//   <PatchCache Created="seconds since 1970">
//     <M{target key}>
//       <M{source key}>
//         <DiffFile>path</DiffFile>
//         <LastUsedDate>seconds since 1970</LastUsedDate>
//         <MD5Hash>digest of the diff file</MD5Hash>
//       </M{source key}>
//     </M{target key}>
//   </PatchCache>
//
// Keys become parts of element names, so only keys made of ASCII letters,
// digits, '-', '_' and '.' are accepted.

#include "core/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

class CXmlDiffCache {
public:
    CXmlDiffCache() = default;
    virtual ~CXmlDiffCache() = default;

    static constexpr const char* kFileName = "_pc.xml";

    void Clear();
    // Creates the file when missing; true when it loads as XML. Remembers
    // the folder and the file path.
    bool Open(const std::string& folder);
    // Creates the folder when missing and writes a file holding only the
    // root element.
    bool CreateCacheFile(const std::string& folder);
    // Loads the remembered file; loaded = its root "PatchCache" was found.
    bool LoadDocument();

    // Enter the element of the key, adding it when missing.
    bool SelectTarget(const std::string& key);
    bool SelectSource(const std::string& key);
    // Step back out; both always give true.
    bool LeaveSource();
    bool LeaveTarget();

    // Values of the selected source entry.
    bool GetDiffFile(std::string& path, bool touch);
    bool GetLastUsed(int64_t& time);
    bool GetMD5(std::string& text);
    bool SetDiffFile(const std::string& path, bool touch, bool withMD5);
    bool SetMD5(const std::string& text);
    bool SetLastUsed(int64_t time);

    bool Save();
    // Appends the full paths of the "*.dif" files of the cache folder.
    void ListDiffFiles(std::vector<std::string>* list);

    static bool IsValidKey(const std::string& key);

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetTargetKey() const { return m_targetKey; }
    const std::string& GetSourceKey() const { return m_sourceKey; }
    bool IsLoaded() const { return m_loaded; }
    bool IsTargetSelected() const { return m_targetSelected; }
    bool IsSourceSelected() const { return m_sourceSelected; }
    const CXmlDocument& GetDocument() const { return m_doc; }

private:
    static std::string MakeFilePath(const std::string& folder);
    // Enters the child "M" + key of the current element, adding it first.
    bool EnterKeyElement(const std::string& key);
    // Makes the named child of the source element current (added when
    // missing and add is set).
    bool SeekValue(const char* name, bool add);
    bool InSource() const { return m_loaded && m_targetSelected && m_sourceSelected; }

    CXmlDocument m_doc;
    std::string m_folder;
    std::string m_filePath;
    std::string m_targetKey;
    std::string m_sourceKey;
    int m_root = 0;    // record indexes of the root and the selected elements
    int m_target = 0;
    int m_source = 0;
    bool m_loaded = false;
    bool m_targetSelected = false;
    bool m_sourceSelected = false;
};
