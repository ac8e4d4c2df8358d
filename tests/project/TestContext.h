#pragma once
// A project context for the record tests: preferences and a program version.

#include "core/ProjectContext.h"
#include "project/PreferencesData.h"

#include <string>

class TestProjectContext : public IProjectContext {
public:
    const PreferencesData* GetPreferences() const override { return prefs; }
    std::string GetProgramVersion() const override { return version; }

    const PreferencesData* prefs = nullptr;
    std::string version;
};

// Little-endian bytes of the archive encoding, written out by hand.
class ArchiveBytes {
public:
    ArchiveBytes& B(uint8_t v) { s_ += static_cast<char>(v); return *this; }
    ArchiveBytes& W(uint16_t v) { return B(v & 0xFF).B(v >> 8); }
    ArchiveBytes& D(uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
    // Texts below 255 bytes: one length byte.
    ArchiveBytes& T(const std::string& t) { B(static_cast<uint8_t>(t.size())); s_ += t; return *this; }
    // A new class tag: 0xFFFF, schema, name length, name.
    ArchiveBytes& NewClass(const std::string& name, uint16_t schema = 1) {
        W(0xFFFF).W(schema).W(static_cast<uint16_t>(name.size()));
        s_ += name;
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};
