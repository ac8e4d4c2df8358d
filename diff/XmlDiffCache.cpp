/*
 * Keeps an index of diff files, by target and then source, in an XML document held in memory. Open
 * checks the file and remembers its path; SelectTarget loads it if needed, SelectSource goes one
 * level deeper, and the value methods work on that entry. Before moving, they set the document's
 * cursor from the stored record indexes, so a call does not depend on where the last one left it.
 */
#include "diff/XmlDiffCache.h"

#include "core/CreateDirectoryPath.h"
#include "core/Md5Hasher.h"
#include "diff/DiffCache.h"
#include "platform/HostFile.h"
#include "platform/WinPathString.h"

#include <cstdlib>
#include <ctime>

namespace {
constexpr const char* kRoot = "PatchCache";
constexpr const char* kDiffFile = "DiffFile";
constexpr const char* kLastUsed = "LastUsedDate";
constexpr const char* kMd5 = "MD5Hash";
} // namespace

std::string CXmlDiffCache::MakeFilePath(const std::string& folder) {
    return qv::platform::JoinWinPath(folder, kFileName);
}

// An empty key passes too; its element is then named just "M".
bool CXmlDiffCache::IsValidKey(const std::string& key) {
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void CXmlDiffCache::Clear() {
    m_doc.SetDocument(static_cast<const char*>(nullptr));
    m_folder.clear();
    m_filePath.clear();
    m_targetKey.clear();
    m_sourceKey.clear();
    m_root = m_target = m_source = 0;
    m_loaded = m_targetSelected = m_sourceSelected = false;
}

bool CXmlDiffCache::Open(const std::string& folder) {
    std::string path = MakeFilePath(folder);
    if (!qv::platform::PathExists(path) && !CreateCacheFile(folder)) return false;
    // The scratch document only proves that the file parses. The root element is not checked until
    // LoadDocument.
    CXmlDocument scratch;
    if (!scratch.LoadFile(path)) return false;
    m_folder = folder;
    m_filePath = path;
    return true;
}

bool CXmlDiffCache::CreateCacheFile(const std::string& folder) {
    if (!qv::platform::PathExists(folder) && !CreateDirectoryPath(folder)) return false;
    std::string text = std::string("<") + kRoot + " Created=\"" + std::to_string(std::time(nullptr)) + "\"/>\r\n";
    m_doc.SetDocument(text);
    return m_doc.SaveFile(MakeFilePath(folder));
}

bool CXmlDiffCache::LoadDocument() {
    // The record indexes belong to the document being replaced, so they are dropped before
    // loading. After a failure nothing is selected, and after a success the target and source must
    // be selected again.
    m_loaded = m_targetSelected = m_sourceSelected = false;
    m_root = m_target = m_source = 0;
    if (m_filePath.empty() || !m_doc.LoadFile(m_filePath)) return false;
    if (!m_doc.FindElement(kRoot)) return false;
    m_root = m_doc.GetCurrentIndex();
    m_loaded = true;
    return true;
}

bool CXmlDiffCache::EnterKeyElement(const std::string& key) {
    // An XML name cannot start with a digit, '-' or '.', but a key can: "3f-1" becomes "M3f-1".
    const std::string name = "M" + key;
    if (!m_doc.FindChildElement(name) && !m_doc.AddElement(name, nullptr, false, true)) return false;
    return m_doc.EnterElement();
}

bool CXmlDiffCache::SelectTarget(const std::string& key) {
    // A new target also ends the selection of a source inside the old one.
    m_targetSelected = m_sourceSelected = false;
    if (!IsValidKey(key)) return false;
    if (!m_loaded && !LoadDocument()) return false;
    m_doc.SetPosition(0, m_root, 0);
    if (!EnterKeyElement(key)) return false;
    m_target = m_doc.GetCurrentIndex();
    m_targetKey = key;
    m_targetSelected = true;
    return true;
}

bool CXmlDiffCache::SelectSource(const std::string& key) {
    m_sourceSelected = false;
    if (!m_loaded || !m_targetSelected || !IsValidKey(key)) return false;
    // Starting from the target element keeps the search inside it, so the same source key can
    // stand under several targets with separate values.
    m_doc.SetPosition(m_root, m_target, 0);
    if (!EnterKeyElement(key)) return false;
    m_source = m_doc.GetCurrentIndex();
    m_sourceKey = key;
    m_sourceSelected = true;
    return true;
}

// If the document cannot step out, the source stays selected although the result is true;
// IsSourceSelected tells the difference.
bool CXmlDiffCache::LeaveSource() {
    if (InSource()) {
        m_doc.SetPosition(m_target, m_source, 0);
        if (m_doc.LeaveElement()) m_sourceSelected = false;
    }
    return true;
}

bool CXmlDiffCache::LeaveTarget() {
    if (m_loaded && m_targetSelected) {
        if (m_sourceSelected) LeaveSource();
        m_doc.SetPosition(m_root, m_target, 0);
        if (m_doc.LeaveElement()) m_targetSelected = false;
    }
    return true;
}

// Without add a missing value gives false and the document is left unchanged; the getters use it
// that way, the setters pass true.
bool CXmlDiffCache::SeekValue(const char* name, bool add) {
    if (!InSource()) return false;
    m_doc.SetPosition(m_target, m_source, 0);
    if (m_doc.FindChildElement(name)) return true;
    return add && m_doc.AddElement(name, nullptr, false, true);
}

bool CXmlDiffCache::GetDiffFile(std::string& path, bool touch) {
    path.clear();
    if (!SeekValue(kDiffFile, false)) return false;
    path = m_doc.GetChildText();
    if (path.empty()) return false;
    // The path is already copied out, because SetLastUsed moves the cursor to another element. If
    // the date cannot be set, the result is false with path filled in.
    if (touch) return SetLastUsed(std::time(nullptr));
    return true;
}

bool CXmlDiffCache::GetLastUsed(int64_t& time) {
    time = 0;
    if (!SeekValue(kLastUsed, false)) return false;
    // Text that is not a number reads as 0 and still gives true; false means there is no selected
    // entry or no such element.
    time = std::strtoll(m_doc.GetChildText().c_str(), nullptr, 10);
    return true;
}

bool CXmlDiffCache::GetMD5(std::string& text) {
    text.clear();
    if (!SeekValue(kMd5, false)) return false;
    text = m_doc.GetChildText();
    return !text.empty();
}

bool CXmlDiffCache::SetDiffFile(const std::string& path, bool touch, bool withMD5) {
    if (!SeekValue(kDiffFile, true)) return false;
    bool ok = m_doc.SetDataAt(m_doc.GetChildIndex(), path);
    // SetLastUsed stands before "&& ok" so that the date is written even when storing the path
    // failed.
    if (touch) ok = SetLastUsed(std::time(nullptr)) && ok;
    if (withMD5 && ok) {
        // A file that cannot be read leaves an empty digest and fails.
        CMd5Hasher md5;
        std::string digest = md5.HashFile(path);
        // The digest is stored before it is tested, so the digest of an earlier file does not stay
        // beside the new path.
        ok = SetMD5(digest) && !digest.empty();
    }
    return ok;
}

bool CXmlDiffCache::SetMD5(const std::string& text) {
    return SeekValue(kMd5, true) && m_doc.SetDataAt(m_doc.GetChildIndex(), text);
}

bool CXmlDiffCache::SetLastUsed(int64_t time) {
    return SeekValue(kLastUsed, true) && m_doc.SetDataAt(m_doc.GetChildIndex(), std::to_string(time));
}

// Refuses when no root was found, so a failed load cannot overwrite the file.
bool CXmlDiffCache::Save() { return m_loaded && m_doc.SaveFile(m_filePath); }

// Goes by the folder that Open remembered, not by the XML entries, so no selection or loaded
// document is needed.
void CXmlDiffCache::ListDiffFiles(std::vector<std::string>* list) { CDiffCache::ListDiffFilesIn(m_folder, list); }
