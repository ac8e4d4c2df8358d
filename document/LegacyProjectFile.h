#pragma once
// The 1.0 project file (.qv1): a binary archive of the old object model,
// read once when such a file is imported and never written. Only the file
// sets (versions) and their file entries are kept for the import; every
// other record is read field by field so the reader gets through the file,
// and dropped.
//
// The old classes live in a class table of their own: only this reader's
// archives can create them, never a snapshot or a configuration file.

#include "core/RuntimeClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

using CLegacyObjectList = std::vector<std::unique_ptr<CArchivable>>;

// A record of the old model read for its layout only: its fields in stream
// order, each with the default a fresh object holds.
class CLegacyRecord : public CArchivable {
public:
    enum class Kind : char {
        Version = 'V',     // DWORD version word, skipped
        Byte = 'B',
        Dword = 'D',
        Text = 'S',
        Time = 'T',
        Objects = 'L',     // CObList of tagged old records
        Strings = 'X',     // CStringList
    };
    struct Field {
        Kind kind = Kind::Dword;
        uint32_t number = 0;
        std::string text;
        std::vector<std::string> strings;
        CLegacyObjectList objects;
    };

    void Serialize(CArchive& ar) override;
    const std::vector<Field>& GetFields() const { return m_fields; }

protected:
    CLegacyRecord() = default;
    void Add(Kind kind, uint32_t number = 0);
    void AddText(const char* text);
    void AddBytes(std::initializer_list<uint32_t> values);
    // Version word, then the fields of a record with OS flags and a trailing
    // list: "... DWORD flags; DWORD; CObList".
    void AddFlagsTail();

    std::vector<Field> m_fields;
};

#define QV_LEGACY_RECORD(cls)                                                  \
    class cls : public CLegacyRecord {                                         \
        DECLARE_SERIAL(cls)                                                    \
        cls();                                                                 \
    };

QV_LEGACY_RECORD(CPFRegistryData)
QV_LEGACY_RECORD(CPFTextFileData)
QV_LEGACY_RECORD(CPFINIData)
QV_LEGACY_RECORD(CPFShortcutData)
QV_LEGACY_RECORD(CPFExecuteData)
QV_LEGACY_RECORD(CPFFileOpData)
QV_LEGACY_RECORD(CPFVarRegistry)
QV_LEGACY_RECORD(CPFVarINIFile)
QV_LEGACY_RECORD(CPFVarFileSearch)
QV_LEGACY_RECORD(CPFPasswordData)
QV_LEGACY_RECORD(CPFConditionData)
QV_LEGACY_RECORD(CPFCRCData)
QV_LEGACY_RECORD(CPFProjectData)
QV_LEGACY_RECORD(CPFBuildDlgData)
QV_LEGACY_RECORD(CSetupScreen)

#undef QV_LEGACY_RECORD

// One line of text of the old main window.
class CPFTextDisplayOb : public CLegacyRecord {
    DECLARE_SERIAL(CPFTextDisplayOb)
    CPFTextDisplayOb();
    // The defaults of the main window's three lines.
    CPFTextDisplayOb(const char* text, uint32_t colour, int32_t height, uint32_t weight, uint32_t firstStyle,
                     uint32_t fifthStyle);
};

class CPFMainWindowData : public CLegacyRecord {
    DECLARE_SERIAL(CPFMainWindowData)
    CPFMainWindowData();
    void Serialize(CArchive& ar) override;

    // Embedded in the record: no tag, no index.
    CPFTextDisplayOb Title;
    CPFTextDisplayOb Tagline;
    CPFTextDisplayOb Footer;
};

// One file of a version.
class CPFFileInfo : public CArchivable {
    DECLARE_SERIAL(CPFFileInfo)
    void Serialize(CArchive& ar) override;

    uint8_t Key = 0;
    std::string FullName;
    std::string FileName;
    std::string Source;
    std::string Ext;
    uint32_t Size = 0;
    uint8_t Attrib = 0;
    int64_t TmCreate = 0;
    int64_t TmAccess = 0;
    int64_t TmModify = 0;
    uint8_t UseTrueVer = 0;
    uint32_t ProdVerMS = 0;
    uint32_t ProdVerLS = 0;
    uint32_t FileVerMS = 0;
    uint32_t FileVerLS = 0;
    uint32_t FileDateMS = 0;
    uint32_t FileDateLS = 0;
    std::string Dest;
    std::array<uint8_t, 4> Unused1{};
    std::string UnusedText;
    std::array<uint8_t, 5> Unused2{0, 0, 0, 1, 1};
    uint32_t Unused3 = 0;
    uint8_t Unused4 = 0;
    uint32_t OSFlags = 0xFFFFFFFFu;
    uint32_t Unused5 = 0;
    CLegacyObjectList UnusedList1;
    uint32_t CompSize = 0;
    uint32_t CRC = 0;
    uint8_t StoreOnly = 0;
    uint32_t Unused6 = 0;
    CLegacyObjectList UnusedList2;
    uint8_t MemoryOnly[2] = {0, 0};  // not in the file
};

// Old OS flag bits.
inline constexpr uint32_t kLegacyOSWin95 = 0x02;
inline constexpr uint32_t kLegacyOSWin98 = 0x04;
inline constexpr uint32_t kLegacyOSWinNT3 = 0x08;
inline constexpr uint32_t kLegacyOSWinNT4 = 0x10;
inline constexpr uint32_t kLegacyOSWin2000 = 0x20;
inline constexpr uint32_t kLegacyOSWinME = 0x40;
inline constexpr uint32_t kLegacyOSWinXP = 0x80;
inline constexpr uint32_t kLegacyOSAll = 0x100;

// One version of the old project; read directly (no tag).
class CFileSet : public CArchivable {
    DECLARE_SERIAL(CFileSet)
    void Serialize(CArchive& ar) override;

    std::string Name;
    uint8_t Unused1 = 1;
    uint8_t Unused2 = 0;
    CLegacyObjectList Files;  // CPFFileInfo (other classes are skipped by the import)
};

class CLegacyProjectFile {
public:
    static constexpr size_t kMaxFileSets = 500;
    static constexpr size_t kLanguageFlagCount = 71;
    static constexpr size_t kMaxErrorText = 259;

    CLegacyProjectFile();
    void Reset();

    // Loading archive: reads the whole layout, then upgrades the OS flags of
    // a format version below 1. False on an archive error, whose text is
    // kept. A storing archive: true, nothing done. The archive is given the
    // old model's class table.
    bool Read(CArchive& ar);
    void UpgradeOSFlags();

    // The classes of the old model, for an archive reading this format.
    static const CRuntimeClass* const* GetClassTable(size_t& count);

    uint32_t HeaderWord = 1;
    int32_t FormatVersion = 1;
    std::string ProductName;
    // Slot i holds the i-th set read; the rest are empty.
    std::array<std::unique_ptr<CFileSet>, kMaxFileSets> FileSets;
    std::array<CLegacyObjectList, 12> Lists;
    CPFMainWindowData MainWindow;
    CPFProjectData ProjectData;
    CPFBuildDlgData BuildDialog;
    std::array<uint8_t, kLanguageFlagCount> LanguageFlags{};
    std::string ErrorText;
};
