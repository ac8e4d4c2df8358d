/*
 * Stores or loads numbers, texts and linked objects through one buffer over a CFile, one direction
 * per archive. Writes collect in WriteRaw until Flush empties the buffer; reads go through
 * ReadRaw, which refills it and counts down what the file has left. The first error sticks: later
 * writes do nothing and later reads give zeros, so callers can run a whole sequence and check IsOk
 * afterwards. Classes and objects share one numbering, which loading must rebuild in the order
 * storing made it. Loading archives are chained per thread so that a destroyed object can be
 * struck from their tables.
 */
#include "core/Archive.h"

#include "core/TextEncoding.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Indexes from 0x7FFF up follow this tag as a dword. They cannot use the short form: 0x7FFF is
// this tag itself, and 0x8000 | 0x7FFF would read as kNewClassTag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Keeps indexes clear of the top bit, which kBigClassTag uses in a dword to tell a class from an
// object.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
constexpr size_t kMaxClassName = 64;  // names of 64 characters or more are refused

// Little-endian UTF-16 units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::string& units) {
    return qv::platform::Utf16BytesToUtf8(units.data(), units.size(), false);
}

// A class name from the stream, fit for a message.
std::string Printable(const char* name, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Bytes outside printable ASCII become question marks, so a damaged name cannot upset the
        // message text.
        s += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return s;
}

// The archives loading on this thread, newest first.
thread_local CArchive* t_loadingArchives = nullptr;

} // namespace

// Any archivable object, however it is deleted, reports here, so no archive loading on this thread
// keeps a pointer to it. Archives on other threads are not told, because the chain is
// thread-local.
CArchivable::~CArchivable() { CArchive::ForgetDestroyedObject(this); }

void CArchive::ForgetDestroyedObject(const CArchivable* object) noexcept {
    // Loads can be nested on one thread, so each archive in the chain is asked; one that never
    // read the object ignores the call.
    for (CArchive* a = t_loadingArchives; a; a = a->m_nextLoading) a->Forget(object);
}

void CArchive::Forget(const CArchivable* object) noexcept {
    const uint32_t* found = m_loadIndex.Find(object);
    if (!found) return;
    LoadEntry& e = m_load[*found];
    // The object's destructor is already running, so the owning pointer must let go without
    // deleting it a second time.
    if (e.held.get() == object) (void)e.held.release();  // being deleted already
    e.obj = nullptr;
    // The entry stays in place because later entries are found by position; the mark lets
    // ReadObjectRef report a reference to it as deleted.
    e.destroyed = true;
    // A new object may be allocated at the same address, and must not be found under the old
    // entry.
    m_loadIndex.Erase(object);
}

void CArchive::RegisterLoading() {
    m_nextLoading = t_loadingArchives;
    t_loadingArchives = this;
    m_registered = true;
}

void CArchive::UnregisterLoading() {
    if (!m_registered) return;
    // Archives need not finish in reverse order of creation, so the chain is searched. Walking the
    // links rather than the archives lets the head and the middle be unlinked the same way.
    for (CArchive** link = &t_loadingArchives; *link; link = &(*link)->m_nextLoading) {
        if (*link == this) {
            *link = m_nextLoading;
            break;
        }
    }
    m_registered = false;
    m_nextLoading = nullptr;
    m_loadIndex.Clear();
}

CArchive::CArchive(CFile& file, Mode mode, size_t bufferSize)
    : m_file(file), m_mode(mode) {
    // A floor of 64 bytes ensures that a refill in ReadRaw can make progress, even if the caller
    // asks for a buffer of 0.
    m_buf.resize(std::max<size_t>(bufferSize, 64));
    if (mode == load) {
        uint64_t len = file.GetLength();
        uint64_t pos = file.GetPosition();
        // Counted from the current position, since the archive may start partway into a file; a
        // position past the end gives 0 instead of wrapping round.
        m_fileLeft = len > pos ? len - pos : 0;
        m_load.emplace_back();  // index 0: null
        RegisterLoading();
    }
}

CArchive::~CArchive() {
    // An error from this last flush can no longer be asked for, so a caller who needs to know must
    // call Close first.
    if (!m_closed) Close();
    UnregisterLoading();
}

void CArchive::SetError(ArchiveError error, std::string text) {
    // The first error is kept, as those that follow are usually its consequences. An error cannot
    // be cleared through this call.
    if (m_error != ArchiveError::None || error == ArchiveError::None) return;
    m_error = error;
    m_errorText = std::move(text);
}

// Storing, this writes out the buffer; loading, it gives unread bytes back, so that the file
// stands where the archive's reader does. With 4096 bytes buffered and 100 used, the file is moved
// back 3996 and m_fileLeft grows by the same amount, leaving GetBytesLeft unchanged.
bool CArchive::Flush() {
    if (m_closed) return IsOk();
    if (m_mode == store) {
        if (m_bufEnd > 0 && IsOk()) {
            if (!m_file.Write(m_buf.data(), m_bufEnd)) {
                SetError(ArchiveError::WriteFailed, "Could not write the archive data.");
            }
        }
        // Emptied even after an error: the pending bytes are dropped, not kept for another
        // attempt.
        m_bufEnd = 0;
        if (IsOk() && !m_file.Flush()) SetError(ArchiveError::WriteFailed, "Could not write the archive data.");
    } else {
        size_t unread = m_bufEnd - m_bufPos;
        if (unread > 0) {
            if (!m_file.Seek(-static_cast<int64_t>(unread), CFile::current)) {
                SetError(ArchiveError::ReadFailed, "Could not reposition the archive file.");
            } else {
                m_fileLeft += unread;
            }
        }
        m_bufPos = m_bufEnd = 0;
    }
    return IsOk();
}

bool CArchive::Close() {
    if (!m_closed) {
        // The flush has to come before the flag is set, since Flush does nothing on a closed
        // archive. Calling Close again only repeats the result.
        Flush();
        m_closed = true;
        UnregisterLoading();
    }
    return IsOk();
}

bool CArchive::SerializeObject(CArchivable& obj) {
    // Exceptions from an object's Serialize become archive errors here, so callers have only IsOk
    // to check. bad_alloc is caught first because it is itself a std::exception.
    try {
        obj.Serialize(*this);
    } catch (const std::bad_alloc&) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while archiving.");
    } catch (const std::exception& e) {
        SetError(ArchiveError::BadData, std::string("Archive error: ") + e.what());
    } catch (...) {
        SetError(ArchiveError::BadData, "Archive error.");
    }
    return IsOk();
}

uint64_t CArchive::GetBytesLeft() const {
    if (m_mode != load) return 0;
    return (m_bufEnd - m_bufPos) + m_fileLeft;
}

bool CArchive::CheckBytesLeft(uint64_t bytes) {
    if (!IsOk()) return false;
    // Meant to be called before memory is reserved, so a damaged length fails as an error instead
    // of a huge allocation.
    if (bytes > GetBytesLeft()) {
        SetError(ArchiveError::BadLength,
                 "Archive length of " + std::to_string(bytes) + " bytes exceeds the " +
                     std::to_string(GetBytesLeft()) + " bytes left.");
        return false;
    }
    return true;
}

bool CArchive::CanWrite() {
    // Using the archive in the wrong direction or after closing is recorded as an error, not just
    // ignored.
    if (m_closed || m_mode != store) {
        SetError(ArchiveError::BadMode, m_closed ? "Archive used after closing." : "Write to a loading archive.");
        return false;
    }
    return IsOk();
}

bool CArchive::CanRead() {
    if (m_closed || m_mode != load) {
        SetError(ArchiveError::BadMode, m_closed ? "Archive used after closing." : "Read from a storing archive.");
        return false;
    }
    return IsOk();
}

// ---- Raw bytes.

void CArchive::WriteRaw(const void* data, size_t size) {
    if (!CanWrite() || size == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // With a 64-byte buffer holding 60, a write of 10 does not fit: the 60 are flushed and the 10
    // start the buffer anew. A piece as large as the buffer goes straight to the file, after the
    // flush so that the order holds.
    if (m_bufEnd + size > m_buf.size()) {
        if (!Flush()) return;
        if (size >= m_buf.size()) {
            if (!m_file.Write(p, size)) SetError(ArchiveError::WriteFailed, "Could not write the archive data.");
            return;
        }
    }
    std::memcpy(m_buf.data() + m_bufEnd, p, size);
    m_bufEnd += size;
}

// Reads exactly size bytes or fails; on failure the bytes not delivered are zeroed, so the small
// readers below never return uninitialised values.
bool CArchive::ReadRaw(void* data, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(data);
    if (!CanRead()) {
        if (size) std::memset(p, 0, size);
        return false;
    }
    // Tested against buffer and file together before anything is copied, so a read past the end
    // consumes nothing.
    if (size > GetBytesLeft()) {
        SetError(ArchiveError::EndOfFile, "The archive data ends early.");
        if (size) std::memset(p, 0, size);
        return false;
    }
    size_t have = std::min(size, m_bufEnd - m_bufPos);
    if (have) std::memcpy(p, m_buf.data() + m_bufPos, have);
    m_bufPos += have;
    p += have;
    size -= have;
    while (size > 0) {
        // Large pieces go straight to the caller; small ones through the buffer.
        bool direct = size >= m_buf.size();
        uint8_t* dest = direct ? p : m_buf.data();
        // A refill asks for a full buffer but no more than the file has left. Needing 10 bytes
        // with a 64-byte buffer and 200 left, it reads 64, hands over 10, and leaves 54 buffered
        // and 136 in the file.
        size_t want = direct ? size : static_cast<size_t>(std::min<uint64_t>(m_buf.size(), m_fileLeft));
        size_t got = 0;
        // The file may return less than asked without being at its end, so reading goes on until
        // the amount is complete or a read yields nothing.
        while (got < want) {
            int64_t n = m_file.Read(dest + got, want - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        m_fileLeft -= got;
        // A short refill is an error only when it does not cover what the caller still needs.
        if (got < want && got < size) {
            SetError(ArchiveError::ReadFailed, "Could not read the archive data.");
            std::memset(p, 0, size);
            return false;
        }
        if (direct) {
            p += got;
            size -= got;
        } else {
            m_bufPos = 0;
            m_bufEnd = got;
            size_t take = std::min(size, got);
            std::memcpy(p, m_buf.data(), take);
            m_bufPos = take;
            p += take;
            size -= take;
        }
    }
    return true;
}

// ---- Storing.

void CArchive::WriteByte(uint8_t v) { WriteRaw(&v, 1); }

void CArchive::WriteWord(uint16_t v) {
    // Low byte first by explicit shifts, so the file is the same whatever the machine's byte
    // order: 0x1234 is stored as 34 12.
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    WriteRaw(b, 2);
}

void CArchive::WriteDword(uint32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    WriteRaw(b, 4);
}

void CArchive::WriteLong(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }

void CArchive::WriteQword(uint64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    WriteRaw(b, 8);
}

void CArchive::WriteTime(int64_t seconds) {
    // Times are held in 32 unsigned bits: earlier than 0 is stored as 0, and anything too large as
    // the maximum.
    WriteDword(static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, 0xFFFFFFFFll)));
}

// The length goes first in the shortest form that fits: 5 is 05, 300 is FF 2C 01, and 70000 is FF
// FF FF 70 11 01 00. A length of exactly 0xFFFE takes the dword form, because ReadString treats
// that word as the mark of a UTF-16 text.
void CArchive::WriteString(std::string_view text) {
    size_t n = text.size();
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(n));
    } else if (n <= 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<uint32_t>(n));
    } else {
        SetError(ArchiveError::BadLength, "Text too long for the archive.");
        return;
    }
    WriteRaw(text.data(), n);
}

void CArchive::WriteCount(uint64_t count) {
    // The word 0xFFFF announces a dword, so a count of exactly 65535 already takes the long form.
    if (count < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(count));
    } else if (count <= 0xFFFFFFFFu) {
        WriteWord(0xFFFF);
        WriteDword(static_cast<uint32_t>(count));
    } else {
        SetError(ArchiveError::BadLength, "Count too large for the archive.");
    }
}

void CArchive::WriteBytes(const void* data, size_t size) { WriteRaw(data, size); }

void CArchive::WriteWordArray(const std::vector<uint16_t>& words) {
    WriteCount(words.size());
    for (uint16_t w : words) WriteWord(w);
}

// Owning or not makes no difference to the bytes written; it only decides whether a second owner
// is refused.
void CArchive::WriteObject(const CArchivable* object) { WriteObjectRef(object, false); }

void CArchive::WriteOwnedObject(const CArchivable* object) { WriteObjectRef(object, true); }

bool CArchive::AddIndex() {
    // m_mapCount is the index the next class or object will get; both draw on this one counter, as
    // the single m_load list does when loading.
    if (m_mapCount > kMaxMapCount) {
        SetError(ArchiveError::BadIndex, "Too many objects for one archive.");
        return false;
    }
    ++m_mapCount;
    return true;
}

// Writes null as a zero tag, an object seen before as its index, and a new one as a class tag
// followed by its contents. A class is spelled out with schema and name the first time and named
// by index after that.
void CArchive::WriteObjectRef(const CArchivable* object, bool owning) {
    if (!CanWrite()) return;
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    try {
        if (StoreEntry* found = m_storeObjects.Find(object)) {
            if (owning) {
                // Plain references may come before or after the owning one; only a second owner is
                // an error, because on loading both would want to delete the object.
                if (found->owned) {
                    SetError(ArchiveError::DoubleOwner, "One object is stored in two owning lists.");
                    return;
                }
                found->owned = true;
            }
            uint32_t index = found->index;
            if (index < kBigObjectTag) {
                WriteWord(static_cast<uint16_t>(index));
            } else {
                WriteWord(kBigObjectTag);
                WriteDword(index);
            }
            return;
        }

        const CRuntimeClass* cls = object->GetRuntimeClass();
        // Refused before any byte of the object is written.
        if (!cls->IsSerializable()) {
            SetError(ArchiveError::BadClass, std::string("Class ") + cls->m_className + " cannot be archived.");
            return;
        }
        auto klass = m_storeClasses.find(cls);
        if (klass != m_storeClasses.end()) {
            uint32_t index = klass->second;
            if (index < kBigObjectTag) {
                WriteWord(static_cast<uint16_t>(kClassTag | index));
            } else {
                WriteWord(kBigObjectTag);
                WriteDword(kBigClassTag | index);
            }
        } else {
            size_t len = std::strlen(cls->m_className);
            if (len == 0 || len >= kMaxClassName) {
                SetError(ArchiveError::BadClass, std::string("Class name too long to archive: ") + cls->m_className);
                return;
            }
            WriteWord(kNewClassTag);
            WriteWord(cls->GetSchemaNumber());
            WriteWord(static_cast<uint16_t>(len));
            WriteRaw(cls->m_className, len);
            // The class takes its index before the object does; ReadObjectRef appends to its list
            // in the same order, and the two must agree.
            m_storeClasses.emplace(cls, m_mapCount);
            if (!AddIndex()) return;
        }
        // Recorded before the contents are written, so an object that leads back to itself is
        // stored as a reference instead of recursing without end.
        m_storeObjects.Set(object, StoreEntry{m_mapCount, owning});
        if (!AddIndex()) return;
        // Serialize serves both directions and is therefore not const, though here it is called
        // for storing.
        const_cast<CArchivable*>(object)->Serialize(*this);
    } catch (const std::bad_alloc&) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while archiving.");
    } catch (const std::exception& e) {
        SetError(ArchiveError::BadData, std::string("Archive error: ") + e.what());
    }
}

// ---- Loading.

uint8_t CArchive::ReadByte() {
    uint8_t b = 0;
    ReadRaw(&b, 1);
    return b;
}

uint16_t CArchive::ReadWord() {
    uint8_t b[2];
    ReadRaw(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDword() {
    uint8_t b[4];
    ReadRaw(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int32_t CArchive::ReadLong() { return static_cast<int32_t>(ReadDword()); }

uint64_t CArchive::ReadQword() {
    uint8_t b[8];
    ReadRaw(b, 8);
    uint64_t v = 0;
    // Starts from the last byte, the highest, and shifts each lower one in beneath it.
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

// Widened from unsigned, so times past 2038 stay positive.
int64_t CArchive::ReadTime() { return static_cast<int64_t>(ReadDword()); }

std::string CArchive::ReadString() {
    uint8_t b = ReadByte();
    if (!IsOk()) return {};
    uint64_t len = b;
    bool wide = false;
    if (b == 0xFF) {
        uint16_t w = ReadWord();
        // FF followed by this word marks a UTF-16 text, whose length follows in the same byte,
        // word and dword steps but counts units: FF FE FF 03 announces 3 units, 6 bytes.
        // WriteString never produces this form; it is only read.
        if (w == 0xFFFE) {
            wide = true;
            b = ReadByte();
            len = b;
            if (b == 0xFF) {
                w = ReadWord();
                // The mark may appear only once; a second one in the length is refused.
                if (w == 0xFFFE) {
                    SetError(ArchiveError::BadData, "Malformed text length in the archive.");
                    return {};
                }
                len = w < 0xFFFF ? w : ReadDword();
            }
        } else {
            len = w < 0xFFFF ? w : ReadDword();
        }
    }
    if (!IsOk() || len == 0) return {};
    // Worked out in 64 bits, so doubling even the largest dword length cannot overflow. The check
    // that follows comes before the allocation.
    uint64_t bytes = wide ? len * 2 : len;
    if (!CheckBytesLeft(bytes)) return {};
    std::string raw;
    try {
        raw.resize(static_cast<size_t>(bytes));
    } catch (...) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while reading a text.");
        return {};
    }
    if (!ReadRaw(raw.data(), raw.size())) return {};
    try {
        // Texts enter the model as valid UTF-8; stray bytes as Windows-1252.
        if (!wide) {
            qv::text::MakeValidUtf8(raw);
            return raw;
        }
    } catch (...) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while reading a text.");
        return {};
    }
    try {
        return Utf16ToUtf8(raw);
    } catch (...) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while reading a text.");
        return {};
    }
}

// minBytesEach is the least space one element can take in the archive. A count of 1,000,000 at 4
// bytes each needs 4,000,000 bytes left, otherwise the count is refused and 0 returned, so callers
// can reserve memory by it. Passing 0 switches the check off.
uint32_t CArchive::ReadCount(uint32_t minBytesEach) {
    uint16_t w = ReadWord();
    uint32_t n = w == 0xFFFF ? ReadDword() : w;
    if (!IsOk()) return 0;
    uint64_t need = static_cast<uint64_t>(n) * minBytesEach;
    if (need > GetBytesLeft()) {
        SetError(ArchiveError::BadLength, "Archive count of " + std::to_string(n) +
                                              " exceeds the data left.");
        return 0;
    }
    return n;
}

bool CArchive::ReadBytes(void* data, size_t size) { return ReadRaw(data, size); }

void CArchive::ReadWordArray(std::vector<uint16_t>& words) {
    uint32_t n = ReadCount(2);
    if (!IsOk()) return;
    // Filled on the side, so a failed read leaves the caller's array as it was.
    std::vector<uint16_t> out;
    try {
        out.resize(n);
    } catch (...) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while reading a word array.");
        return;
    }
    for (uint32_t i = 0; i < n && IsOk(); ++i) out[i] = ReadWord();
    if (IsOk()) words = std::move(out);
}

CArchivable* CArchive::ReadObject(const CRuntimeClass* expected) {
    // The archive keeps a newly read object alive itself until an owning read claims it.
    return ReadObjectRef(expected, false, nullptr);
}

std::unique_ptr<CArchivable> CArchive::ReadOwnedBase(const CRuntimeClass* expected) {
    std::unique_ptr<CArchivable> owned;
    ReadObjectRef(expected, true, &owned);
    // An error inside the object's own contents counts as well, so the caller gets a complete
    // object or none.
    if (!IsOk()) owned.reset();
    return owned;
}

uint32_t CArchive::GetObjectSchema() {
    uint32_t s = m_objectSchema;
    // The schema can be fetched once per object. A Serialize that needs it must ask before reading
    // nested objects, which overwrite and then reset it; a later call gets 0xFFFFFFFF.
    m_objectSchema = 0xFFFFFFFFu;
    return s;
}

const CRuntimeClass* CArchive::FindClass(std::string_view name) const {
    // A class table, when set, limits loading to the classes in it; otherwise any class known by
    // name will do.
    if (!m_classTable) return CRuntimeClass::FromName(name);
    for (size_t i = 0; i < m_classTableSize; ++i)
        if (name == m_classTable[i]->m_className) return m_classTable[i];
    return nullptr;
}

// Mirrors WriteObjectRef. Entry 0 of m_load is null, so the first new class becomes entry 1 and
// its object entry 2; later the tag 0x8001 means another object of that class and 0x0002 that same
// object again. Tags are checked against the list before use, since the data may be damaged.
CArchivable* CArchive::ReadObjectRef(const CRuntimeClass* expected, bool owning,
                                     std::unique_ptr<CArchivable>* ownedOut) {
    if (!CanRead()) return nullptr;
    try {
        uint16_t tag = ReadWord();
        if (!IsOk()) return nullptr;

        uint32_t classIndex = 0;
        uint32_t objectIndex = 0;
        bool isNew = false;
        if (tag == kNewClassTag) {
            uint16_t schema = ReadWord();
            uint16_t len = ReadWord();
            if (!IsOk()) return nullptr;
            if (len == 0 || len >= kMaxClassName) {
                SetError(ArchiveError::BadClass, "Archive class name of " + std::to_string(len) +
                                                     " characters is not valid.");
                return nullptr;
            }
            char name[kMaxClassName];
            if (!ReadRaw(name, len)) return nullptr;
            const CRuntimeClass* cls = FindClass(std::string_view(name, len));
            if (!cls) {
                SetError(ArchiveError::BadClass, "Unknown class in archive: " + Printable(name, len));
                return nullptr;
            }
            if (!cls->IsSerializable()) {
                SetError(ArchiveError::BadClass, std::string("Class ") + cls->m_className +
                                                     " cannot be loaded from an archive.");
                return nullptr;
            }
            // Another schema is accepted only from a versionable class, whose Serialize can get
            // the stored number from GetObjectSchema.
            if (schema != cls->GetSchemaNumber() && !cls->IsVersionable()) {
                SetError(ArchiveError::BadSchema, std::string("Archive holds class ") + cls->m_className +
                                                      " with schema " + std::to_string(schema) +
                                                      ", expected " + std::to_string(cls->GetSchemaNumber()) + ".");
                return nullptr;
            }
            if (m_load.size() > kMaxMapCount) {
                SetError(ArchiveError::BadIndex, "Too many objects in the archive.");
                return nullptr;
            }
            classIndex = static_cast<uint32_t>(m_load.size());
            LoadEntry e;
            e.cls = cls;
            e.schema = schema;
            e.isClass = true;
            // Appended before the object is created, so that class and object get the indexes they
            // had when stored.
            m_load.push_back(std::move(e));
            isNew = true;
        } else if (tag == kBigObjectTag) {
            uint32_t big = ReadDword();
            if (!IsOk()) return nullptr;
            if (big & kBigClassTag) {
                classIndex = big & ~kBigClassTag;
                isNew = true;
            } else {
                objectIndex = big;
            }
        } else if (tag & kClassTag) {
            classIndex = tag & ~kClassTag;
            isNew = true;
        } else {
            objectIndex = tag;
        }

        if (!isNew) {
            // Index 0 is a stored null: the result is null, but no error is set.
            if (objectIndex == 0) return nullptr;
            if (objectIndex < m_load.size() && m_load[objectIndex].destroyed) {
                SetError(ArchiveError::BadIndex, "Archive reference " + std::to_string(objectIndex) +
                                                     " names an object deleted while loading.");
                return nullptr;
            }
            // A reference must point back to an object; a class entry or an index not reached yet
            // is refused.
            if (objectIndex >= m_load.size() || m_load[objectIndex].isClass || !m_load[objectIndex].obj) {
                SetError(ArchiveError::BadIndex, "Archive reference " + std::to_string(objectIndex) +
                                                     " names no object read before it.");
                return nullptr;
            }
            LoadEntry& e = m_load[objectIndex];
            // An owned object may be gone once its owner had it: refuse a
            // second owner before touching the object.
            if (owning && e.owned) {
                SetError(ArchiveError::DoubleOwner, "Archive object " + std::to_string(objectIndex) +
                                                        " would belong to two owners.");
                return nullptr;
            }
            if (expected && !e.obj->IsKindOf(expected)) {
                SetError(ArchiveError::BadClass, std::string("Archive reference to an object of class ") +
                                                     e.obj->GetRuntimeClass()->m_className + " where " +
                                                     expected->m_className + " is expected.");
                return nullptr;
            }
            // The archive gives up its hold and the caller becomes the owner. The plain pointer
            // stays in the entry for later references.
            if (owning) {
                e.owned = true;
                *ownedOut = std::move(e.held);
            }
            return e.obj;
        }

        if (classIndex == 0 || classIndex >= m_load.size() || !m_load[classIndex].isClass) {
            SetError(ArchiveError::BadIndex, "Archive class tag " + std::to_string(classIndex) +
                                                 " names no class read before it.");
            return nullptr;
        }
        const CRuntimeClass* cls = m_load[classIndex].cls;
        uint16_t schema = m_load[classIndex].schema;
        // Checked before the object is created, so nothing of a wrong class is made or read.
        if (expected && !cls->IsDerivedFrom(expected)) {
            SetError(ArchiveError::BadClass, std::string("Archive object of class ") + cls->m_className +
                                                 " where " + expected->m_className + " is expected.");
            return nullptr;
        }
        // Each nested object adds another round of Serialize and ReadObjectRef to the stack; the
        // limit stops damaged or extreme data before the stack runs out.
        if (m_depth >= kMaxDepth) {
            SetError(ArchiveError::TooDeep, "Archive objects are nested too deeply.");
            return nullptr;
        }
        if (m_load.size() > kMaxMapCount) {
            SetError(ArchiveError::BadIndex, "Too many objects in the archive.");
            return nullptr;
        }
        std::unique_ptr<CArchivable> obj = cls->CreateObject();
        if (!obj) {
            SetError(ArchiveError::OutOfMemory, std::string("Could not create an object of class ") +
                                                    cls->m_className + ".");
            return nullptr;
        }
        CArchivable* raw = obj.get();
        // The index is kept rather than a reference to the entry, because nested reads may grow
        // m_load and move its entries.
        size_t index = m_load.size();
        {
            LoadEntry e;
            e.obj = raw;
            e.owned = owning;
            // An object read by plain reference has no owner yet, so the archive holds it; an
            // owned one goes to the caller below.
            if (!owning) e.held = std::move(obj);
            m_load.push_back(std::move(e));
        }
        // Lets Forget find the entry if the object is deleted while loading goes on. The object is
        // registered before its contents are read, so they may refer back to it.
        m_loadIndex.Set(raw, static_cast<uint32_t>(index));
        if (owning) *ownedOut = std::move(obj);

        m_objectSchema = schema;
        ++m_depth;
        try {
            raw->Serialize(*this);
        } catch (const std::bad_alloc&) {
            SetError(ArchiveError::OutOfMemory, "Out of memory while loading an archive.");
        } catch (const std::exception& ex) {
            SetError(ArchiveError::BadData, std::string("Archive error: ") + ex.what());
        }
        --m_depth;
        m_objectSchema = 0xFFFFFFFFu;
        if (!IsOk()) {
            // A failed owned object is deleted at once, its entry cleared first. One without an
            // owner stays with the archive, as other objects may already point to it.
            if (owning) {
                m_load[index].obj = nullptr;
                ownedOut->reset();
            }
            return nullptr;
        }
        return raw;
    } catch (const std::bad_alloc&) {
        SetError(ArchiveError::OutOfMemory, "Out of memory while loading an archive.");
        return nullptr;
    }
}

// ---- Both directions.

void CArchive::Byte(uint8_t& v) {
    if (IsStoring()) WriteByte(v);
    else v = ReadByte();
}

void CArchive::Bool8(bool& v) {
    // Stored as 1 or 0, but any byte other than 0 loads as true.
    if (IsStoring()) WriteByte(v ? 1 : 0);
    else v = ReadByte() != 0;
}

void CArchive::Word(uint16_t& v) {
    if (IsStoring()) WriteWord(v);
    else v = ReadWord();
}

void CArchive::Dword(uint32_t& v) {
    if (IsStoring()) WriteDword(v);
    else v = ReadDword();
}

void CArchive::Dword(int32_t& v) {
    if (IsStoring()) WriteLong(v);
    else v = ReadLong();
}

void CArchive::Bool32(bool& v) {
    if (IsStoring()) WriteDword(v ? 1 : 0);
    else v = ReadDword() != 0;
}

void CArchive::Qword(uint64_t& v) {
    if (IsStoring()) WriteQword(v);
    else v = ReadQword();
}

void CArchive::Qword(int64_t& v) {
    if (IsStoring()) WriteQword(static_cast<uint64_t>(v));
    else v = static_cast<int64_t>(ReadQword());
}

void CArchive::Time(int64_t& v) {
    if (IsStoring()) WriteTime(v);
    else v = ReadTime();
}

void CArchive::Text(std::string& v) {
    // A failed read leaves the text empty, while WordArray keeps the old contents.
    if (IsStoring()) WriteString(v);
    else v = ReadString();
}

void CArchive::WordArray(std::vector<uint16_t>& words) {
    if (IsStoring()) WriteWordArray(words);
    else ReadWordArray(words);
}

uint32_t CArchive::Version() {
    if (IsStoring()) {
        // Storing writes version 1; loading returns whatever number is there without judging it,
        // and 0 if the read failed, so the caller has to check it.
        WriteDword(1);
        return 1;
    }
    return ReadDword();
}
