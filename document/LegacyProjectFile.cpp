/*
 * Loads project files of the old binary format; nothing here writes it. CLegacyProjectFile::Read
 * gives the archive the class table, then takes the header, the file sets, the object lists, the
 * window, project and build records and the language flags in their fixed order. Most records are
 * lists of typed fields that a constructor lays out with defaults and CLegacyRecord::Serialize
 * fills in that order, while file sets and file entries read into named members. There are no
 * field names in the stream, so one field too many or too few shifts whatever follows it.
 */
#include "document/LegacyProjectFile.h"

#include "core/Archive.h"

#include <cstdio>

// ---- Records read for their layout --------------------------------------------

void CLegacyRecord::Add(Kind kind, uint32_t number) {
    // The number is the field's value until a read replaces it; a field that is never reached
    // keeps it.
    Field f;
    f.kind = kind;
    f.number = number;
    m_fields.push_back(std::move(f));
}

void CLegacyRecord::AddText(const char* text) {
    Field f;
    f.kind = Kind::Text;
    f.text = text;
    m_fields.push_back(std::move(f));
}

void CLegacyRecord::AddBytes(std::initializer_list<uint32_t> values) {
    // One byte field for each value, so AddBytes({0, 2}) adds two fields with the defaults 0 and
    // 2.
    for (uint32_t v : values) Add(Kind::Byte, v);
}

// The shared end of the registry, text file, INI, shortcut, execute and file operation records. A
// change here moves the layout of all six.
void CLegacyRecord::AddFlagsTail() {
    Add(Kind::Dword, 0xFFFFFFFFu);
    Add(Kind::Dword, 0);
    Add(Kind::Objects);
}

void CLegacyRecord::Serialize(CArchive& ar) {
    // Storing writes nothing and raises no error.
    if (!ar.IsLoading()) return;
    for (Field& f : m_fields) {
        // Stops at the first failure, so the fields after it keep their defaults instead of taking
        // values from a broken stream.
        if (!ar.IsOk()) return;
        // There is no default case: a new Kind needs its own case here, or its bytes stay in the
        // stream and the next field reads them.
        switch (f.kind) {
        // The version word is taken only to move past it; its value is not kept.
        case Kind::Version: ar.Version(); break;
        case Kind::Byte: f.number = ar.ReadByte(); break;
        case Kind::Dword: f.number = ar.ReadDword(); break;
        case Kind::Text: f.text = ar.ReadString(); break;
        // The time is cut to 32 bits to fit the field's number.
        case Kind::Time: f.number = static_cast<uint32_t>(ar.ReadTime()); break;
        // Cleared first, so that a second read of the same record does not keep the objects of the
        // first.
        case Kind::Objects: f.objects.clear(); ar.ReadObjectList(f.objects); break;
        case Kind::Strings: f.strings.clear(); ar.ReadStringList(f.strings); break;
        }
    }
}

using K = CLegacyRecord::Kind;

namespace {
// Shared by CPFRegistryData and CPFVarRegistry. The names between percent signs are stored as
// plain text; nothing here expands them.
const char* const kDefaultRegistryKey = "Software\\%CompanyName%\\%ProductName%";
}

// The calls follow the order of the bytes in the file. This record comes to 13 fields: the
// version, two bytes, the key, three pairs of text and byte, and the three fields of the tail.
CPFRegistryData::CPFRegistryData() {
    Add(K::Version);
    AddBytes({0, 2});
    AddText(kDefaultRegistryKey);
    Add(K::Text);
    Add(K::Byte);
    Add(K::Text);
    Add(K::Byte);
    Add(K::Text);
    Add(K::Byte);
    AddFlagsTail();
}

CPFTextFileData::CPFTextFileData() {
    Add(K::Version);
    Add(K::Byte);
    for (int i = 0; i < 3; ++i) Add(K::Text);
    Add(K::Byte);
    AddFlagsTail();
}

CPFINIData::CPFINIData() {
    Add(K::Version);
    Add(K::Byte);
    for (int i = 0; i < 4; ++i) Add(K::Text);
    Add(K::Byte);
    Add(K::Text);
    Add(K::Byte);
    AddFlagsTail();
}

CPFShortcutData::CPFShortcutData() {
    Add(K::Version);
    Add(K::Byte);
    for (int i = 0; i < 5; ++i) Add(K::Text);
    Add(K::Byte);
    Add(K::Text);
    AddBytes({0, 0, 0});
    AddFlagsTail();
}

CPFExecuteData::CPFExecuteData() {
    Add(K::Version);
    Add(K::Byte);
    for (int i = 0; i < 3; ++i) Add(K::Text);
    AddBytes({0, 0, 0});
    Add(K::Text);
    Add(K::Dword, 3);
    Add(K::Byte);
    AddFlagsTail();
}

CPFFileOpData::CPFFileOpData() {
    Add(K::Version);
    Add(K::Byte);
    Add(K::Text);
    Add(K::Text);
    AddBytes({0, 1, 0});
    Add(K::Text);
    Add(K::Dword, 2);
    AddFlagsTail();
}

CPFVarRegistry::CPFVarRegistry() {
    Add(K::Version);
    AddText("%RegVar%");
    Add(K::Byte, 2);
    AddText(kDefaultRegistryKey);
    Add(K::Text);
    Add(K::Byte);
    Add(K::Text);
}

CPFVarINIFile::CPFVarINIFile() {
    Add(K::Version);
    AddText("%INIVar%");
    for (int i = 0; i < 4; ++i) Add(K::Text);
}

CPFVarFileSearch::CPFVarFileSearch() {
    Add(K::Version);
    AddText("%SearchVar%");
    for (int i = 0; i < 3; ++i) Add(K::Text);
    AddBytes({0, 0, 0});
    Add(K::Objects);
}

CPFPasswordData::CPFPasswordData() {
    Add(K::Version);
    Add(K::Text);
    Add(K::Strings);
}

CPFConditionData::CPFConditionData() {
    Add(K::Version);
    Add(K::Text);
    Add(K::Text);
    Add(K::Dword);
}

CPFCRCData::CPFCRCData() {
    Add(K::Version);
    Add(K::Dword);
}

CPFTextDisplayOb::CPFTextDisplayOb() : CPFTextDisplayOb("", 0xFFFFFF, 24, 400, 0, 1) {}

// Of the six style bytes only the first and the fifth differ between callers; a title made with 1
// and 1 gets 1, 0, 0, 0, 1, 0.
CPFTextDisplayOb::CPFTextDisplayOb(const char* text, uint32_t colour, int32_t height, uint32_t weight,
                                   uint32_t firstStyle, uint32_t fifthStyle) {
    Add(K::Version);
    AddText(text);
    Add(K::Dword, colour);
    Add(K::Dword, 0);
    // The height can be negative and is kept as its unsigned bit pattern: -56 becomes 0xFFFFFFC8,
    // so a reader of the field has to cast it back to int32_t.
    Add(K::Dword, static_cast<uint32_t>(height));
    Add(K::Dword, weight);
    AddBytes({firstStyle, 0, 0, 0, fifthStyle, 0});
    AddText("Arial");
}

CPFMainWindowData::CPFMainWindowData()
    : Title("%ProductName%", 0xFFFFFF, -56, 700, 1, 1),
      Tagline("%ProductTagline%", 0xFFFFFF, -29, 400, 1, 1),
      Footer("%Copyright% %CompanyName% All rights reserved. %InfoURL%", 0xFF00, -16, 400, 0, 0) {
    Add(K::Version);
    Add(K::Dword, 10);
    Add(K::Dword, 0xFF0000);
    Add(K::Dword, 0);
    Add(K::Text);
    Add(K::Text);
    Add(K::Byte);
    Add(K::Dword, 20);
    Add(K::Dword, 15);
    AddText("Setup");
}

void CPFMainWindowData::Serialize(CArchive& ar) {
    // The three texts lie in the stream straight after the window's own fields, in this order. No
    // check is needed between them, since a record's Serialize returns at once when the archive
    // has failed.
    CLegacyRecord::Serialize(ar);
    Title.Serialize(ar);
    Tagline.Serialize(ar);
    Footer.Serialize(ar);
}

CPFProjectData::CPFProjectData() {
    Add(K::Version);
    for (int i = 0; i < 6; ++i) Add(K::Text);
    AddBytes({0, 0});
    Add(K::Text);
    AddBytes({0, 4});
    for (int i = 0; i < 3; ++i) Add(K::Dword);
    AddText("default.bmp");
    AddBytes({0, 0});
    Add(K::Dword, 30);
    AddText("%IsExpired%");
    Add(K::Dword, 1);
    AddText("%AppDir%\\Backup");
    Add(K::Dword);
    Add(K::Strings);
}

CPFBuildDlgData::CPFBuildDlgData() {
    Add(K::Version);
    AddText("patch.exe");
    AddText("C:\\Output");
    Add(K::Dword);
    Add(K::Dword, 500000);
    Add(K::Text);
    Add(K::Text);
    Add(K::Dword);
    Add(K::Text);
    Add(K::Text);
    Add(K::Dword);
    Add(K::Text);
    Add(K::Strings);
}

CSetupScreen::CSetupScreen() {
    // No version word.
    Add(K::Dword);
    // Reading begins directly with the DWORD above; a version field added here would put every
    // later field of the screen out of place.
    Add(K::Text);
    Add(K::Text);
    Add(K::Dword);
    Add(K::Dword);
    Add(K::Dword, 0xFFFFFFFFu);
    AddText("None");
    Add(K::Objects);

    Add(K::Dword);
    Add(K::Text);
    Add(K::Text);
    Add(K::Dword);
    AddBytes({0, 0});
    Add(K::Dword);
    Add(K::Dword);
    Add(K::Text);
    Add(K::Dword);
    Add(K::Dword);

    // Four button blocks of a caption, two bytes and a DWORD. Both bytes default to 1 for the
    // first three buttons and to 0 for Help.
    const char* const captions[4] = {"< Back", "Next >", "Cancel", "Help"};
    for (int i = 0; i < 4; ++i) {
        AddText(captions[i]);
        const uint32_t on = i < 3 ? 1 : 0;
        AddBytes({on, on});
        Add(K::Dword);
    }
    // Twelve option blocks of 11 fields each, 132 in all. The captions run from "Option1" to
    // "Option12", whose 8 characters and terminator fit the 16-byte buffer.
    for (int i = 1; i <= 12; ++i) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "Option%d", i);
        AddText(caption);
        Add(K::Text);
        AddBytes({1, 1});
        Add(K::Text);
        Add(K::Byte);
        Add(K::Dword);
        Add(K::Dword);
        Add(K::Dword, 0x10000);
        AddBytes({0, 0});
    }
    AddBytes({0, 0});
    Add(K::Text);
    AddBytes({1, 5, 0});
    Add(K::Objects);
}

// ---- Versions and their files -------------------------------------------------

void CPFFileInfo::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ar.Version();
    // Fields named Unused are read all the same, because the fields behind them are found only by
    // position.
    ar.Byte(Key);
    ar.Text(FullName);
    ar.Text(FileName);
    ar.Text(Source);
    ar.Text(Ext);
    ar.Dword(Size);
    ar.Byte(Attrib);
    ar.Time(TmCreate);
    ar.Time(TmAccess);
    ar.Time(TmModify);
    ar.Byte(UseTrueVer);
    ar.Dword(ProdVerMS);
    ar.Dword(ProdVerLS);
    ar.Dword(FileVerMS);
    ar.Dword(FileVerLS);
    ar.Dword(FileDateMS);
    ar.Dword(FileDateLS);
    ar.Text(Dest);
    for (uint8_t& b : Unused1) ar.Byte(b);
    ar.Text(UnusedText);
    for (uint8_t& b : Unused2) ar.Byte(b);
    ar.Dword(Unused3);
    ar.Byte(Unused4);
    // UpgradeOSFlags may add a bit to this after the whole file has been read.
    ar.Dword(OSFlags);
    ar.Dword(Unused5);
    // Emptied before the read, as is UnusedList2 below, so that loading twice does not mix the
    // objects of two reads.
    UnusedList1.clear();
    ar.ObjectList(UnusedList1);
    ar.Dword(CompSize);
    ar.Dword(CRC);
    ar.Byte(StoreOnly);
    ar.Dword(Unused6);
    UnusedList2.clear();
    ar.ObjectList(UnusedList2);
}

void CFileSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ar.Version();
    ar.Text(Name);
    ar.Byte(Unused1);
    ar.Byte(Unused2);
    Files.clear();
    // The entries come through the archive's object list, which creates them by class;
    // UpgradeOSFlags therefore checks the type of each one before using it.
    ar.ObjectList(Files);
}

// The archive learns of these classes from the table in GetClassTable, which Read sets on it. A
// class added here for use in an object list needs an entry there as well.
IMPLEMENT_SERIAL_UNREGISTERED(CFileSet, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFFileInfo, CArchivable, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL_UNREGISTERED(CPFRegistryData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFTextFileData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFINIData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFShortcutData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFExecuteData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFFileOpData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFVarRegistry, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFVarINIFile, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFVarFileSearch, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFPasswordData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFConditionData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFCRCData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFTextDisplayOb, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFMainWindowData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CPFProjectData, CArchivable, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL_UNREGISTERED(CPFBuildDlgData, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_UNREGISTERED(CSetupScreen, CArchivable, VERSIONABLE_SCHEMA | 1)

// ---- The file -------------------------------------------------------------------

const CRuntimeClass* const* CLegacyProjectFile::GetClassTable(size_t& count) {
    // Static, so the pointer handed to the archive stays valid after the call. The count is worked
    // out from the array, so a new entry needs no other change.
    static const CRuntimeClass* const table[] = {
        RUNTIME_CLASS(CFileSet),         RUNTIME_CLASS(CPFFileInfo),       RUNTIME_CLASS(CPFRegistryData),
        RUNTIME_CLASS(CPFTextFileData),  RUNTIME_CLASS(CPFINIData),        RUNTIME_CLASS(CPFShortcutData),
        RUNTIME_CLASS(CPFExecuteData),   RUNTIME_CLASS(CPFFileOpData),     RUNTIME_CLASS(CPFVarRegistry),
        RUNTIME_CLASS(CPFVarINIFile),    RUNTIME_CLASS(CPFVarFileSearch),  RUNTIME_CLASS(CPFPasswordData),
        RUNTIME_CLASS(CPFConditionData), RUNTIME_CLASS(CPFCRCData),        RUNTIME_CLASS(CPFTextDisplayOb),
        RUNTIME_CLASS(CPFMainWindowData), RUNTIME_CLASS(CPFProjectData),   RUNTIME_CLASS(CPFBuildDlgData),
        RUNTIME_CLASS(CSetupScreen),
    };
    count = sizeof table / sizeof table[0];
    return table;
}

CLegacyProjectFile::CLegacyProjectFile() { Reset(); }

void CLegacyProjectFile::Reset() {
    HeaderWord = 1;
    // 1 is the lowest version that Read leaves without the OSFlags upgrade.
    FormatVersion = 1;
    ProductName = "Quorvane";
    for (auto& set : FileSets) set.reset();
    ErrorText.clear();
}

bool CLegacyProjectFile::Read(CArchive& ar) {
    // A storing archive is left untouched and counts as success.
    if (!ar.IsLoading()) return true;
    size_t classCount = 0;
    const CRuntimeClass* const* classes = GetClassTable(classCount);
    // Has to be set before the first object list is read, as the archive looks up the classes
    // named in the stream there.
    ar.SetClassTable(classes, classCount);

    HeaderWord = ar.ReadDword();
    FormatVersion = ar.ReadLong();
    ProductName = ar.ReadString();
    const int32_t count = ar.ReadLong();
    // The count is checked before it is used as an index into FileSets; exactly kMaxFileSets still
    // passes. The error also keeps the loop below from running. A count of zero or less reads no
    // sets and goes on with the lists.
    if (ar.IsOk() && count > static_cast<int32_t>(kMaxFileSets))
        ar.SetError(ArchiveError::BadData, "The project holds more than 500 versions.");
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        // Slots are filled from 0 without gaps, which UpgradeOSFlags relies on. The set is stored
        // before it is read, so one that fails midway stays in its slot with what it got.
        FileSets[static_cast<size_t>(i)] = std::make_unique<CFileSet>();
        FileSets[static_cast<size_t>(i)]->Serialize(ar);
    }
    for (auto& list : Lists) {
        // Once the archive has failed, the remaining lists are neither cleared nor read.
        if (!ar.IsOk()) break;
        list.clear();
        ar.ReadObjectList(list);
    }
    if (ar.IsOk()) MainWindow.Serialize(ar);
    if (ar.IsOk()) ProjectData.Serialize(ar);
    if (ar.IsOk()) BuildDialog.Serialize(ar);
    // Raw bytes without a length in front: the size of the array decides how many are taken.
    if (ar.IsOk()) ar.ReadBytes(LanguageFlags.data(), LanguageFlags.size());

    if (!ar.IsOk()) {
        ErrorText = ar.GetErrorText().substr(0, kMaxErrorText);
        // A false result thus comes with a text to show, even when the archive gave none.
        if (ErrorText.empty()) ErrorText = "The file could not be read.";
        return false;
    }
    // Done only after a complete read, when the file entries are all in place. A file of version 0
    // is upgraded, one of version 1 is not.
    if (FormatVersion < 1) UpgradeOSFlags();
    return true;
}

void CLegacyProjectFile::UpgradeOSFlags() {
    for (auto& set : FileSets) {
        // The first empty slot ends the sets that were read.
        if (!set) break;
        for (auto& object : set->Files) {
            auto* file = dynamic_cast<CPFFileInfo*>(object.get());
            // An entry marked for Windows 2000 is marked for Windows XP too; one without the 2000
            // bit keeps its flags. Running this twice gives the same result, as the bit is only
            // ever set.
            if (file && (file->OSFlags & kLegacyOSWin2000)) file->OSFlags |= kLegacyOSWinXP;
        }
    }
}
