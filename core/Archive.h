#pragma once
// CArchive: the binary form of every record (undo snapshots, object copies,
// the diff cache, the configuration file inside a patch). The layout is
// fixed and read by other programs; all integers are little-endian:
//
//   B / BYTE    1 byte          W / WORD   2 bytes        D / DWORD  4 bytes
//   64-bit      8 bytes         time       4 bytes, seconds since 1970 UTC
//   T / text    length prefix + bytes (UTF-8, no terminator; bytes read
//               that are not UTF-8 are taken as Windows-1252). Prefix: one
//               byte < 0xFF; else 0xFF + WORD < 0xFFFE; else 0xFF 0xFFFF +
//               DWORD. 0xFF 0xFFFE marks UTF-16 text (read, turned into
//               UTF-8; never written): a second prefix gives its length in
//               2-byte units.
//   count       WORD < 0xFFFF, else 0xFFFF + DWORD
//   string list count + texts          word array  count + WORDs
//   object list count + object references
//   reference   WORD tag: 0 null; 0xFFFF new class (WORD schema, WORD name
//               length, name) then the new object's data; 0x8000|n new
//               object of class index n, its data follows; 0x7FFF + DWORD
//               for indices above 0x7FFE (bit 31 set: class index, new
//               object; else an object index); 1..0x7FFE an object read
//               earlier. Classes and objects share one index table that
//               starts at 1 and grows in order of first appearance.
//
// A record writes one Serialize for both directions with the field helpers,
// in the order its format gives:
//
//     void CPrimerFile::Serialize(CArchive& ar) {
//         ar.Version();                 // DWORD 1, read and ignored
//         ar.Text(m_fileName);          // T
//         ar.Byte(m_flags);             // B (uint8_t member)
//         ar.Dword(m_installOrder);     // D (int32_t or uint32_t member)
//         ar.Time(m_modified);          // time (int64_t member)
//         ar.StringList(m_buildConfigs);// appends when loading
//         ar.ObjectList(m_updates);     // owned objects, class-tagged
//         m_font.Serialize(ar);         // embedded object: no tag
//     }
//
// The member's C++ type picks the width, so declare fields with the fixed
// width types (uint8_t, uint16_t, int32_t/uint32_t, int64_t/uint64_t).
// Records that must empty a list before reading check ar.IsLoading() first.
//
// Errors never throw. The first error (data ending early, a length or count
// larger than the bytes left, an unknown class, a wrong-class or dangling
// reference, one object claimed by two owners, a write failure) is kept;
// every later read returns 0 or empty and every later write does nothing.
// Loops over counts end by themselves (a failed read gives count 0), but a
// record that loops over a count of its own must stop when !ar.IsOk().
// The operation that started the archive checks Close() (or IsOk()) and
// takes its failure path; SerializeObject() also catches exceptions from
// record code, so nothing escapes.
//
// Ownership on loading: a new object read into an owning place (ObjectList,
// Object(unique_ptr&), ReadOwnedObject) belongs to that owner. A
// back-reference may not enter an owning place when its object already has
// an owner (the two owners would both delete it). ReadObject() gives a
// non-owning pointer; a new object read that way stays with the archive
// until an owning place claims it, or is deleted with the archive. Pointers
// from back-references stay valid while their owners live. Null entries of
// an object list are skipped on loading. An object deleted while the load
// goes on (a record pruning what it just read) leaves the archive's table:
// a later reference to it fails the load with BadIndex. A loading archive
// is used on the thread that made it.

#include "core/File.h"
#include "core/PointerMap.h"
#include "core/RuntimeClass.h"

#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

enum class ArchiveError {
    None = 0,
    EndOfFile,     // data ended early
    BadLength,     // a length or count larger than the bytes left
    BadIndex,      // a tag naming no class or object of the table
    BadClass,      // unknown class name, or an object of the wrong class
    BadSchema,     // stored schema differs and the class is not versionable
    DoubleOwner,   // one object in two owning places
    TooDeep,       // objects nested deeper than the archive allows
    BadData,       // malformed data (also set by records through SetError)
    ReadFailed,
    WriteFailed,
    BadMode,       // a write on a loading archive, a read on a storing one, use after Close
    OutOfMemory,
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Works on the file from its current position. A loading archive reads
    // no further than the file's length as it is now.
    CArchive(CFile& file, Mode mode, size_t bufferSize = 4096);
    // Closes the archive when Close() was not called (a write error is then
    // lost: call Close() to learn the result).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    CFile& GetFile() { return m_file; }

    bool IsOk() const { return m_error == ArchiveError::None; }
    ArchiveError GetError() const { return m_error; }
    const std::string& GetErrorText() const { return m_errorText; }
    // Records a failure (the first one is kept); records use BadData for
    // values they cannot accept.
    void SetError(ArchiveError error, std::string text);

    // Storing: writes the buffer to the file. Loading: sets the file's
    // position right after the bytes consumed. Returns IsOk().
    bool Flush();
    // Flush, then the archive is finished. Returns IsOk().
    bool Close();
    // Calls obj.Serialize(*this) and turns an exception into an error.
    bool SerializeObject(CArchivable& obj);

    // Loading: class names are looked up in this table only (the global
    // registry is not asked). For formats with classes of their own that no
    // other archive may create. The table must outlive the archive.
    void SetClassTable(const CRuntimeClass* const* classes, size_t count) {
        m_classTable = classes;
        m_classTableSize = count;
    }

    // Bytes still to read (loading).
    uint64_t GetBytesLeft() const;
    // False, with a BadLength error, when fewer than bytes are left.
    bool CheckBytesLeft(uint64_t bytes);

    // ---- Both directions: store the value, or load into it.
    void Byte(uint8_t& v);
    void Bool8(bool& v);  // BYTE 0/1; any non-zero loads as true
    void Word(uint16_t& v);
    void Dword(uint32_t& v);
    void Dword(int32_t& v);
    void Bool32(bool& v);  // DWORD 0/1
    void Qword(uint64_t& v);
    void Qword(int64_t& v);
    void Time(int64_t& v);
    void Text(std::string& v);
    template <class StringContainer> void StringList(StringContainer& list);
    void WordArray(std::vector<uint16_t>& words);
    // The version word: stores 1, loads and ignores it (the value is returned).
    uint32_t Version();
    // An owned object reference (null allowed).
    template <class T> void Object(std::unique_ptr<T>& object);
    // An owning object list: a container of std::unique_ptr<T> (or owning T*)
    // with push_back. Loading appends.
    template <class List> void ObjectList(List& list);

    // ---- Storing.
    void WriteByte(uint8_t v);
    void WriteWord(uint16_t v);
    void WriteDword(uint32_t v);
    void WriteLong(int32_t v);
    void WriteQword(uint64_t v);
    // Times outside 0..0xFFFFFFFF are stored as the nearest end.
    void WriteTime(int64_t seconds);
    void WriteString(std::string_view text);
    void WriteCount(uint64_t count);
    void WriteBytes(const void* data, size_t size);
    template <class StringContainer> void WriteStringList(const StringContainer& list);
    void WriteWordArray(const std::vector<uint16_t>& words);
    // A non-owning reference (a later reference to the same object writes
    // its index only).
    void WriteObject(const CArchivable* object);
    // A reference from an owning place; storing one object from two owning
    // places is an error (the result could not be loaded).
    void WriteOwnedObject(const CArchivable* object);
    template <class List> void WriteObjectList(const List& list);

    // ---- Loading.
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    int32_t ReadLong();
    uint64_t ReadQword();
    int64_t ReadTime();
    std::string ReadString();
    // A count, checked against the bytes left with at least minBytesEach
    // bytes per element; 0 after an error.
    uint32_t ReadCount(uint32_t minBytesEach = 1);
    bool ReadBytes(void* data, size_t size);
    template <class StringContainer> void ReadStringList(StringContainer& list);  // appends
    void ReadWordArray(std::vector<uint16_t>& words);  // replaces
    // A reference whose object must be of class expected (or derived; any
    // class when nullptr). Non-owning; nullptr for null and on error.
    CArchivable* ReadObject(const CRuntimeClass* expected);
    // A reference for an owning place.
    template <class T> std::unique_ptr<T> ReadOwnedObject(const CRuntimeClass* expected = T::GetThisClass());
    template <class List> void ReadObjectList(List& list);  // appends

    // The schema number stored with the class of the object being loaded,
    // for the object's Serialize; 0xFFFFFFFF when there is none (data not
    // read through a class-tagged reference). Reset by the call.
    uint32_t GetObjectSchema();

    // Deepest nesting of objects inside objects that loading accepts.
    static constexpr int kMaxDepth = 200;

    // Called by ~CArchivable: every archive loading on this thread forgets
    // the object.
    static void ForgetDestroyedObject(const CArchivable* object) noexcept;

private:
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr;   // a class entry when obj is null and isClass
        CArchivable* obj = nullptr;
        std::unique_ptr<CArchivable> held;    // new objects no owner claimed yet
        uint16_t schema = 0;
        bool isClass = false;
        bool owned = false;
        bool destroyed = false;               // deleted by its owner during the load
    };
    struct StoreEntry {
        uint32_t index = 0;
        bool owned = false;
    };

    void WriteRaw(const void* data, size_t size);
    bool ReadRaw(void* data, size_t size);
    bool CanWrite();
    bool CanRead();
    void WriteObjectRef(const CArchivable* object, bool owning);
    CArchivable* ReadObjectRef(const CRuntimeClass* expected, bool owning,
                               std::unique_ptr<CArchivable>* ownedOut);
    bool AddIndex();
    const CRuntimeClass* FindClass(std::string_view name) const;
    void RegisterLoading();
    void UnregisterLoading();
    void Forget(const CArchivable* object) noexcept;
    std::unique_ptr<CArchivable> ReadOwnedBase(const CRuntimeClass* expected);

    template <class T> static T* RawPointer(T* p) { return p; }
    template <class T> static T* RawPointer(const std::unique_ptr<T>& p) { return p.get(); }
    template <class T> static T* RawPointer(const std::shared_ptr<T>& p) { return p.get(); }

    template <class Elem> struct Pointee;
    template <class T> struct Pointee<T*> { using type = T; };
    template <class T> struct Pointee<std::unique_ptr<T>> { using type = T; };

    CFile& m_file;
    Mode m_mode;
    bool m_closed = false;
    ArchiveError m_error = ArchiveError::None;
    std::string m_errorText;

    std::vector<uint8_t> m_buf;
    size_t m_bufPos = 0;   // next byte to read (loading)
    size_t m_bufEnd = 0;   // end of valid bytes (loading) or of pending bytes (storing)
    uint64_t m_fileLeft = 0;  // bytes of the file not yet in the buffer (loading)

    uint32_t m_mapCount = 1;  // next index of the shared table
    std::unordered_map<const CRuntimeClass*, uint32_t> m_storeClasses;
    CPointerMap<StoreEntry> m_storeObjects;
    std::vector<LoadEntry> m_load;
    CPointerMap<uint32_t> m_loadIndex;  // object -> its entry
    CArchive* m_nextLoading = nullptr;  // the thread's list of loading archives
    bool m_registered = false;
    uint32_t m_objectSchema = 0xFFFFFFFFu;
    int m_depth = 0;
    const CRuntimeClass* const* m_classTable = nullptr;
    size_t m_classTableSize = 0;
};

// ---- Templates.

template <class StringContainer>
void CArchive::WriteStringList(const StringContainer& list) {
    WriteCount(list.size());
    for (const auto& s : list) WriteString(s);
}

template <class StringContainer>
void CArchive::ReadStringList(StringContainer& list) {
    uint32_t n = ReadCount(1);
    for (uint32_t i = 0; i < n && IsOk(); ++i) {
        std::string s = ReadString();
        if (!IsOk()) break;
        try {
            list.push_back(std::move(s));
        } catch (const std::bad_alloc&) {
            SetError(ArchiveError::OutOfMemory, "Out of memory while reading a string list.");
        }
    }
}

template <class StringContainer>
void CArchive::StringList(StringContainer& list) {
    if (IsStoring()) WriteStringList(list);
    else ReadStringList(list);
}

template <class List>
void CArchive::WriteObjectList(const List& list) {
    WriteCount(list.size());
    for (const auto& e : list) WriteOwnedObject(RawPointer(e));
}

template <class T>
std::unique_ptr<T> CArchive::ReadOwnedObject(const CRuntimeClass* expected) {
    std::unique_ptr<CArchivable> p = ReadOwnedBase(expected);
    if (!p) return nullptr;
    T* t = dynamic_cast<T*>(p.get());
    if (!t) {
        SetError(ArchiveError::BadClass, std::string("Archive object of class ") +
                                             p->GetRuntimeClass()->m_className +
                                             " is not of the expected type.");
        return nullptr;
    }
    p.release();
    return std::unique_ptr<T>(t);
}

template <class List>
void CArchive::ReadObjectList(List& list) {
    using Elem = typename List::value_type;
    using T = typename Pointee<Elem>::type;
    uint32_t n = ReadCount(2);
    for (uint32_t i = 0; i < n && IsOk(); ++i) {
        std::unique_ptr<T> p = ReadOwnedObject<T>();
        if (!p) continue;
        try {
            if constexpr (std::is_pointer_v<Elem>) {
                list.push_back(p.get());
                p.release();
            } else {
                list.push_back(std::move(p));
            }
        } catch (const std::bad_alloc&) {
            SetError(ArchiveError::OutOfMemory, "Out of memory while reading an object list.");
        }
    }
}

template <class List>
void CArchive::ObjectList(List& list) {
    if (IsStoring()) WriteObjectList(list);
    else ReadObjectList(list);
}

template <class T>
void CArchive::Object(std::unique_ptr<T>& object) {
    if (IsStoring()) WriteOwnedObject(object.get());
    else object = ReadOwnedObject<T>();
}
