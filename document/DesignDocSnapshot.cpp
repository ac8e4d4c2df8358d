// The whole-document snapshot behind undo and redo.
//
//   D 3 (format), D 0 (sub-version), T "Quorvane"
//   the versions (object list), the screens before patching (object list),
//   the while-patching data, the screens after patching (object list), the
//   session variables, the build configurations, the project settings, the
//   global include scripts, the project languages (object list)
//   tail: D 2 (tail version), D UserPrivilegeLevel, D entry count, then for
//   each entry of every version in order D CompressedSize, T CompressedMD5
//   and, from tail version 2 on, Q Size (the item form holds 32 bits of it)
//
// The item forms are the records' own; the tail carries what they lack.
// Readers of the items alone (the build copy) stop before the tail.
//
// An undo state never leaves memory, and is kept in another form: the
// snapshot above written with every version's file list empty, and beside
// it, per version, one record per entry (the entry's item form, then D
// CompressedSize, T CompressedMD5, Q Size). Records are shared between
// states, so a state costs what changed since the one before it.

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <unordered_map>

using qv::platform::PromptIcon;

namespace {

using EntryRecord = std::shared_ptr<const std::string>;
using EntryRecords = std::vector<EntryRecord>;

constexpr size_t kRecordBufferSize = 512;

class CDocumentUndoState : public CUndoState {
public:
    std::string skeleton;  // the snapshot with every file list empty
    std::vector<std::shared_ptr<const EntryRecords>> versions;  // the non-null versions in order
};

// Reads bytes held elsewhere.
class CBytesFile : public CFile {
public:
    explicit CBytesFile(const std::string& bytes) : m_bytes(bytes) {}
    int64_t Read(void* data, size_t count) override {
        const size_t n = std::min(count, m_bytes.size() - std::min(m_pos, m_bytes.size()));
        if (n) std::memcpy(data, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<int64_t>(n);
    }
    bool Write(const void*, size_t) override { return false; }
    bool Seek(int64_t offset, SeekFrom from) override {
        const int64_t base = from == begin ? 0 : from == current ? int64_t(m_pos) : int64_t(m_bytes.size());
        if (base + offset < 0) return false;
        m_pos = static_cast<size_t>(base + offset);
        return true;
    }
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_bytes.size(); }
    bool SetLength(uint64_t) override { return false; }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

// Every version's file list set aside for the life of the object.
class CFileListsAside {
public:
    explicit CFileListsAside(CPatchVersionList& versions) : m_versions(versions) {
        m_lists.reserve(versions.size());
        for (auto& version : versions) {
            m_lists.emplace_back();
            if (version) m_lists.back().swap(version->Files);
        }
    }
    ~CFileListsAside() {
        for (size_t i = 0; i < m_versions.size() && i < m_lists.size(); ++i)
            if (m_versions[i]) m_lists[i].swap(m_versions[i]->Files);
    }
    CFileListsAside(const CFileListsAside&) = delete;
    CFileListsAside& operator=(const CFileListsAside&) = delete;

private:
    CPatchVersionList& m_versions;
    std::vector<CPatchVersion::FileList> m_lists;
};

EntryRecord WriteEntryRecord(CSetupFileData& entry, CMemFile& scratch, std::string& error) {
    scratch.SetLength(0);
    scratch.SeekToBegin();
    CArchive ar(scratch, CArchive::store, kRecordBufferSize);
    if (!ar.SerializeObject(entry)) {
        error = ar.GetErrorText();
        return nullptr;
    }
    ar.WriteDword(entry.CompressedSize);
    ar.WriteString(entry.CompressedMD5);
    ar.WriteQword(entry.Size);
    if (!ar.Close()) {
        error = ar.GetErrorText();
        return nullptr;
    }
    return std::make_shared<const std::string>(scratch.GetData());
}

bool ReadEntryRecord(const std::string& record, CSetupFileData& entry, std::string& error) {
    CBytesFile file(record);
    CArchive ar(file, CArchive::load, kRecordBufferSize);
    uint32_t compressed = 0;
    uint64_t size = 0;
    std::string md5;
    if (ar.SerializeObject(entry)) {
        ar.Dword(compressed);
        ar.Text(md5);
        ar.Qword(size);
    }
    if (!ar.Close()) {
        error = ar.GetErrorText();
        return false;
    }
    entry.CompressedSize = compressed;
    entry.CompressedMD5 = std::move(md5);
    entry.Size = size;
    return true;
}

} // namespace

std::vector<CSetupFileData*> CDesignDoc::AllEntries() const {
    std::vector<CSetupFileData*> out;
    for (const auto& version : Versions)
        if (version)
            for (const auto& entry : version->Files)
                if (entry) out.push_back(entry.get());
    return out;
}

void CDesignDoc::Serialize(CArchive& ar) {
    // Entries read in here are none that the undo states recorded.
    if (ar.IsLoading()) ForgetRecordedEntries();
    if (SerializeItems(ar) != ItemsRead::Unreadable && ar.IsLoading() && m_host) m_host->RefreshViews(true, false);
}

CDesignDoc::ItemsRead CDesignDoc::SerializeItems(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteDword(kSnapshotFormat);
        ar.WriteDword(kSnapshotSubVersion);
        ar.WriteString(kProductName);
    } else {
        uint32_t format = 0, subVersion = 0;
        std::string product;
        ar.Dword(format);
        ar.Dword(subVersion);
        ar.Text(product);  // not checked
        if (!ar.IsOk()) return ItemsRead::Unreadable;
        const char* refusal = nullptr;
        if (format != kSnapshotFormat)
            refusal = "This is not a valid Quorvane project file.\nUse the Project Converter to update your project.";
        else if (subVersion != kSnapshotSubVersion)
            refusal = "Unrecognized project file version.";
        if (refusal) {
            ShowMessage(refusal, "Error", PromptIcon::Error, true);
            return ItemsRead::Refused;
        }
    }

    ar.ObjectList(Versions);
    ar.ObjectList(BeforeScreens);
    DuringScreens.Serialize(ar);
    ar.ObjectList(AfterScreens);
    SessionVars.Serialize(ar);
    BuildConfigs.Serialize(ar);
    ProjectData.Serialize(ar);
    GlobalIncludes.Serialize(ar);
    ar.ObjectList(ProjectLanguages);
    SerializeTail(ar);
    return ItemsRead::Read;
}

void CDesignDoc::SerializeTail(CArchive& ar) {
    const std::vector<CSetupFileData*> entries = AllEntries();
    if (ar.IsStoring()) {
        ar.WriteDword(kSnapshotTailVersion);
        ar.WriteLong(ProjectData.UserPrivilegeLevel);
        ar.WriteDword(static_cast<uint32_t>(entries.size()));
        for (CSetupFileData* entry : entries) {
            ar.WriteDword(entry->CompressedSize);
            ar.WriteString(entry->CompressedMD5);
            ar.WriteQword(entry->Size);
        }
        return;
    }
    // A snapshot without the tail keeps the values the items gave.
    if (!ar.IsOk() || ar.GetBytesLeft() == 0) return;
    uint32_t version = 0, count = 0;
    int32_t privilege = 0;
    ar.Dword(version);
    // Version 1 lacks the whole sizes; a later tail is not ours to read.
    if (!ar.IsOk() || version < 1 || version > kSnapshotTailVersion) return;
    ar.Dword(privilege);
    ar.Dword(count);
    if (!ar.IsOk()) return;
    ProjectData.UserPrivilegeLevel = privilege;
    // Each entry takes at least five bytes (thirteen with its size); a count
    // that does not match the entries read belongs to other items and is
    // left alone.
    const uint64_t least = version >= 2 ? 13 : 5;
    if (count != entries.size() || ar.GetBytesLeft() < uint64_t(count) * least) return;
    for (CSetupFileData* entry : entries) {
        uint32_t compressed = 0;
        uint64_t size = 0;
        std::string md5;
        ar.Dword(compressed);
        ar.Text(md5);
        if (version >= 2) ar.Qword(size);
        if (!ar.IsOk()) return;
        entry->CompressedSize = compressed;
        entry->CompressedMD5 = std::move(md5);
        if (version >= 2) entry->Size = size;
    }
}

void CDesignDoc::ResetUndoHistory() {
    ClearUndo();
    TakeSnapshot();
}

// ---------------------------------------------------------------- undo states

void CDesignDoc::ForgetRecordedEntries() {
    m_recorded.clear();
    m_recordedValid = false;
    m_changedEntries.clear();
}

void CDesignDoc::NoteEntryChanged(const CSetupFileData* entry) {
    // Without a record to reuse the next state writes every entry anyway.
    if (!m_recordedValid || !entry) return;
    m_changedEntries.push_back(entry);
    // Refreshes between states name the same entries again and again.
    if (m_changedEntries.size() >= 4096 && (m_changedEntries.size() & (m_changedEntries.size() - 1)) == 0) {
        std::sort(m_changedEntries.begin(), m_changedEntries.end(), std::less<>());
        m_changedEntries.erase(std::unique(m_changedEntries.begin(), m_changedEntries.end()), m_changedEntries.end());
    }
}

uint64_t CDesignDoc::RecordedSuspensions() const {
    // Recorded while suspended: changes may follow before the suspension
    // ends, so such records are never trusted.
    return IsSnapshotSuspended() ? ~uint64_t(0) : GetSuspensionCount();
}

bool CDesignDoc::IsNotedChanged(const CSetupFileData* entry) const {
    // Sorted by CaptureState before it asks.
    return !m_changedEntries.empty() &&
           std::binary_search(m_changedEntries.begin(), m_changedEntries.end(), entry, std::less<>());
}

bool CDesignDoc::CheckpointEntries(const std::vector<const CSetupFileData*>& changed) {
    for (const CSetupFileData* entry : changed) NoteEntryChanged(entry);
    m_entryCheckpoint = true;
    const bool taken = TakeSnapshot();
    m_entryCheckpoint = false;
    return taken;
}

std::shared_ptr<const EntryRecords> CDesignDoc::RecordEntries(CPatchVersion& version, const RecordedVersion* before,
                                                              bool trust, bool& unchanged) {
    unchanged = false;
    const CPatchVersion::FileList& files = version.Files;
    if (before && trust) {
        // The same entries in the same order, none changed: the records of
        // before as they are.
        const std::vector<const CSetupFileData*>& was = before->entries;
        size_t j = 0;
        bool same = true;
        for (const auto& entry : files) {
            if (!entry) continue;
            if (j == was.size() || was[j] != entry.get() || IsNotedChanged(entry.get())) {
                same = false;
                break;
            }
            ++j;
        }
        if (same && j == was.size()) {
            unchanged = true;
            return before->records;
        }
    }
    auto records = std::make_shared<EntryRecords>();
    records->reserve(files.size());
    CMemFile scratch(1024);
    std::string error;
    // Where each entry of before stood, made when the lists first differ.
    std::unordered_map<const CSetupFileData*, size_t> where;
    size_t j = 0;
    for (const auto& entry : files) {
        if (!entry) continue;
        const CSetupFileData* e = entry.get();
        // The record this entry had in the state before.
        const EntryRecord* old = nullptr;
        if (before && !(trust && IsNotedChanged(e))) {
            const std::vector<const CSetupFileData*>& was = before->entries;
            size_t at = was.size();
            if (j < was.size() && was[j] == e) {
                at = j;
            } else {
                if (where.empty())
                    for (size_t k = 0; k < was.size(); ++k) where.emplace(was[k], k);
                if (auto found = where.find(e); found != where.end()) at = found->second;
            }
            if (at < was.size()) {
                old = &(*before->records)[at];
                j = at + 1;
            }
        }
        EntryRecord record;
        if (old && trust) {
            record = *old;
        } else {
            record = WriteEntryRecord(*entry, scratch, error);
            if (!record) {
                SetLastSnapshotError(error.empty() ? "Snapshot could not be written." : error);
                return nullptr;
            }
            // An entry written out again unchanged keeps sharing its record.
            if (old && **old == *record) record = *old;
        }
        records->push_back(std::move(record));
    }
    return records;
}

std::unique_ptr<CUndoState> CDesignDoc::CaptureState(bool forFallback) {
    // An edit that named what it changed, and the copy a restore falls back
    // on, take the records of the state before for the entries not named;
    // any other state writes every entry and shares the records that came
    // out the same.
    // Changes made while snapshots were suspended are recorded by no one.
    const bool trust = m_recordedValid && m_recordedSuspensions == GetSuspensionCount() &&
                       (m_entryCheckpoint || forFallback);
    const bool reuse = m_recordedValid;
    try {
        auto state = std::make_unique<CDocumentUndoState>();
        {
            CMemFile file(static_cast<size_t>(kGrowSize));
            CArchive ar(file, CArchive::store, kArchiveBufferSize);
            {
                CFileListsAside aside(Versions);
                SerializeItems(ar);
            }
            if (!ar.Close()) {
                SetLastSnapshotError(ar.GetErrorText());
                return nullptr;
            }
            state->skeleton = file.Detach();
        }
        if (trust) {
            std::sort(m_changedEntries.begin(), m_changedEntries.end(), std::less<>());
            m_changedEntries.erase(std::unique(m_changedEntries.begin(), m_changedEntries.end()),
                                   m_changedEntries.end());
        }
        std::vector<RecordedVersion> recorded;
        recorded.reserve(Versions.size());
        for (auto& version : Versions) {
            if (!version) continue;
            RecordedVersion* before = nullptr;
            if (reuse)
                for (RecordedVersion& r : m_recorded)
                    if (r.version == version.get()) before = &r;
            bool unchanged = false;
            std::shared_ptr<const EntryRecords> records = RecordEntries(*version, before, trust, unchanged);
            if (!records) return nullptr;
            state->versions.push_back(records);
            RecordedVersion now;
            now.version = version.get();
            if (unchanged) {
                now.entries = std::move(before->entries);
                before->version = nullptr;  // taken
            } else {
                now.entries.reserve(records->size());
                for (const auto& entry : version->Files)
                    if (entry) now.entries.push_back(entry.get());
            }
            now.records = std::move(records);
            recorded.push_back(std::move(now));
        }
        m_recorded = std::move(recorded);
        m_recordedValid = true;
        m_recordedSuspensions = RecordedSuspensions();
        m_changedEntries.clear();
        return state;
    } catch (const std::bad_alloc&) {
        SetLastSnapshotError("Out of memory while taking a snapshot.");
    } catch (const std::exception& e) {
        SetLastSnapshotError(std::string("Snapshot could not be written: ") + e.what());
    } catch (...) {
        SetLastSnapshotError("Snapshot could not be written.");
    }
    // Records taken from the old ones may have been moved out already.
    ForgetRecordedEntries();
    return nullptr;
}

bool CDesignDoc::LoadState(CUndoState& state) {
    auto* own = dynamic_cast<CDocumentUndoState*>(&state);
    if (!own) return CSnapshotUndoBuffer::LoadState(state);
    std::string error = "Snapshot could not be read.";
    try {
        ClearBeforeRestore();
        CBytesFile file(own->skeleton);
        CArchive ar(file, CArchive::load, kArchiveBufferSize);
        const ItemsRead read = SerializeItems(ar);
        if (!ar.Close() || read != ItemsRead::Read) {
            if (!ar.IsOk()) error = ar.GetErrorText();
            ForgetRecordedEntries();
            if (m_host) m_host->RefreshViews(true, false);
            SetLastSnapshotError(error);
            return false;
        }
        std::vector<RecordedVersion> recorded;
        recorded.reserve(own->versions.size());
        size_t i = 0;
        bool ok = true;
        for (auto& version : Versions) {
            if (!version) continue;
            if (i == own->versions.size()) {
                ok = false;
                break;
            }
            RecordedVersion now;
            now.version = version.get();
            now.records = own->versions[i++];
            version->Files.reserve(now.records->size());
            now.entries.reserve(now.records->size());
            for (const EntryRecord& record : *now.records) {
                auto entry = std::make_unique<CSetupFileData>();
                if (!ReadEntryRecord(*record, *entry, error)) {
                    ok = false;
                    break;
                }
                now.entries.push_back(entry.get());
                version->Files.push_back(std::move(entry));
            }
            if (!ok) break;
            recorded.push_back(std::move(now));
        }
        if (ok && i == own->versions.size()) {
            m_recorded = std::move(recorded);
            m_recordedValid = true;
            m_recordedSuspensions = RecordedSuspensions();
            m_changedEntries.clear();
            if (m_host) m_host->RefreshViews(true, false);
            return true;
        }
    } catch (const std::bad_alloc&) {
        error = "Out of memory while reading a snapshot.";
    } catch (const std::exception& e) {
        error = std::string("Snapshot could not be read: ") + e.what();
    } catch (...) {
    }
    ForgetRecordedEntries();
    if (m_host) m_host->RefreshViews(true, false);
    SetLastSnapshotError(error);
    return false;
}
