/*
 * Builds a complete old-format project as a string of bytes in memory, which a test can then save
 * or load. Writer appends numbers, strings and object tags; the functions below it use it to put
 * down records, file entries and finally the whole project. The format carries no field names, so
 * the order of the calls is the format, and one value too many or too few shifts everything after
 * it. One Writer must serve a whole file, because classes and objects are numbered through it from
 * start to end.
 */
#pragma once
// Writes 1.0 project files for the tests, field by field in the old
// model's stream order, with the archive's tags and shared index table.

#include "document/LegacyProjectFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv1 {

class Writer {
public:
    // The lowest byte goes first: 0x11223344 is written as 44 33 22 11.
    void D(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
    void W(uint16_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    }
    void B(uint8_t v) { out.push_back(static_cast<char>(v)); }
    // Up to 254 bytes the length takes one byte. From 255 on, 0xFF and a 16-bit length come first,
    // so 300 bytes start with FF 2C 01. The length must stay below 0xFFFE, which marks the UTF-16
    // form.
    void S(const std::string& s) {
        if (s.size() < 0xFF) {
            B(static_cast<uint8_t>(s.size()));
        } else {
            B(0xFF);
            W(static_cast<uint16_t>(s.size()));
        }
        out += s;
    }
    // UTF-16 form: 0xFF 0xFFFE, then the length in units.
    void S16(const std::u16string& s) {
        B(0xFF);
        W(0xFFFE);
        // The length is a single byte here, so the text must have fewer than 255 units.
        B(static_cast<uint8_t>(s.size()));
        for (char16_t c : s) W(static_cast<uint16_t>(c));
    }
    void Count(uint16_t n) { W(n); }
    // A new tagged object of the class; its data follows. Returns its index.
    uint32_t New(const std::string& cls, uint16_t schema = 1) {
        auto it = classes.find(cls);
        if (it == classes.end()) {
            W(0xFFFF);
            W(schema);
            W(static_cast<uint16_t>(cls.size()));
            out += cls;
            classes[cls] = next++;
        } else {
            W(static_cast<uint16_t>(0x8000 | it->second));
        }
        return next++;
    }
    // Stands in place of an object already written, so it takes an index returned by New and no
    // data follows.
    void Ref(uint32_t index) { W(static_cast<uint16_t>(index)); }

    std::string out;
    std::map<std::string, uint32_t> classes;
    // Numbering starts at 1 because a tag of 0 means a null object in an MFC archive.
    uint32_t next = 1;
};

// A record of the old model with every field at its default, from the
// field list a fresh object holds.
inline void WriteDefaults(Writer& w, const CLegacyRecord& record) {
    // The record's own field list sets the order, so a field added to the model is written here
    // too. Lists come out empty, and records held as members are not covered; callers write those
    // themselves.
    for (const auto& f : record.GetFields()) {
        switch (f.kind) {
        case CLegacyRecord::Kind::Version: w.D(1); break;
        case CLegacyRecord::Kind::Byte: w.B(static_cast<uint8_t>(f.number)); break;
        case CLegacyRecord::Kind::Dword:
        case CLegacyRecord::Kind::Time: w.D(f.number); break;
        case CLegacyRecord::Kind::Text: w.S(f.text); break;
        case CLegacyRecord::Kind::Objects:
        case CLegacyRecord::Kind::Strings: w.Count(0); break;
        }
    }
}

// The members are not in stream order; WriteFileData decides that, and puts dest after the version
// numbers.
struct File {
    uint8_t key = 0;
    std::string fullName, fileName, source, ext, dest;
    uint32_t size = 0;
    uint8_t attrib = 0;
    uint32_t create = 0, access = 0, modify = 0;
    uint8_t useTrueVer = 0;
    uint32_t ver[6] = {0, 0, 0, 0, 0, 0};
    uint32_t osFlags = 0xFFFFFFFFu;
    uint32_t compSize = 0, crc = 0;
    uint8_t storeOnly = 0;
};

inline void WriteFileData(Writer& w, const File& f) {
    w.D(1);
    w.B(f.key);
    w.S(f.fullName);
    w.S(f.fileName);
    w.S(f.source);
    w.S(f.ext);
    w.D(f.size);
    w.B(f.attrib);
    w.D(f.create);
    w.D(f.access);
    w.D(f.modify);
    w.B(f.useTrueVer);
    for (uint32_t v : f.ver) w.D(v);
    w.S(f.dest);
    // The fixed values from here on are fields that the tests do not vary, but they must still
    // take up their place in the stream.
    for (int i = 0; i < 4; ++i) w.B(0);
    w.S("");
    for (uint8_t b : {0, 0, 0, 1, 1}) w.B(b);
    w.D(0);
    w.B(0);
    w.D(f.osFlags);
    w.D(0);
    w.Count(0);
    w.D(f.compSize);
    w.D(f.crc);
    w.B(f.storeOnly);
    w.D(0);
    w.Count(0);
}

struct Set {
    std::string name;
    std::vector<File> files;
};

// A whole file: header, sets, twelve lists (listObjects in list 1), the
// three records and the 71 flag bytes.
inline std::string Project(const std::vector<Set>& sets, int32_t formatVersion = 1,
                           const std::vector<const char*>& listClasses = {}) {
    Writer w;
    w.D(1);
    w.D(static_cast<uint32_t>(formatVersion));
    w.S("Quorvane");
    w.D(static_cast<uint32_t>(sets.size()));
    for (const Set& set : sets) {
        w.D(1);
        w.S(set.name);
        w.B(1);
        w.B(0);
        w.Count(static_cast<uint16_t>(set.files.size()));
        for (const File& f : set.files) {
            w.New("CPFFileInfo", 3);
            WriteFileData(w, f);
        }
    }
    for (int list = 0; list < 12; ++list) {
        if (list > 0 || listClasses.empty()) {
            w.Count(0);
            continue;
        }
        // The count is written before the objects, so each name must be found in the class table;
        // otherwise the list would hold fewer objects than it claims.
        w.Count(static_cast<uint16_t>(listClasses.size()));
        size_t count = 0;
        const CRuntimeClass* const* table = CLegacyProjectFile::GetClassTable(count);
        for (const char* name : listClasses) {
            for (size_t i = 0; i < count; ++i) {
                if (std::string(table[i]->m_className) != name) continue;
                std::unique_ptr<CArchivable> object = table[i]->CreateObject();
                // The Writer still knows the classes used in the sets, so a CPFFileInfo here is
                // written as a reference to its class if a set held a file.
                w.New(name, table[i]->GetSchemaNumber());
                if (auto* record = dynamic_cast<CLegacyRecord*>(object.get())) {
                    WriteDefaults(w, *record);
                    if (auto* main = dynamic_cast<CPFMainWindowData*>(record)) {
                        // The three text records are members and not listed fields, so they follow
                        // the main record in this fixed order, as they do for the project's own
                        // main window below.
                        WriteDefaults(w, main->Title);
                        WriteDefaults(w, main->Tagline);
                        WriteDefaults(w, main->Footer);
                    }
                } else if (std::string(name) == "CPFFileInfo") {
                    WriteFileData(w, File{});
                } else {  // CFileSet
                    w.D(1);
                    w.S("nested");
                    w.B(1);
                    w.B(0);
                    w.Count(0);
                }
            }
        }
    }
    CPFMainWindowData main;
    WriteDefaults(w, main);
    WriteDefaults(w, main.Title);
    WriteDefaults(w, main.Tagline);
    WriteDefaults(w, main.Footer);
    WriteDefaults(w, CPFProjectData());
    WriteDefaults(w, CPFBuildDlgData());
    // The number of flags comes from the loader's own constant, so writer and loader stay in step.
    for (size_t i = 0; i < CLegacyProjectFile::kLanguageFlagCount; ++i) w.B(0);
    return w.out;
}

} // namespace qv1
