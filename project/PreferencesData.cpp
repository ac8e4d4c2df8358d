/*
 * Loads and saves the design environment's preferences through one table, kFields, which ties an
 * XML section and element to a PreferencesData member. ReadFrom and Save both walk it, so a scalar
 * preference added there is read and written without further code, while the language and
 * dictionary lists have branches of their own. Load calls SetDefaults first, because that yields
 * the folder GetFilePath needs and the values that stay when the file lacks them. A file that
 * cannot be used goes to KeepDamagedFile instead of ReadFrom.
 */
#include "project/PreferencesData.h"

#include "core/CreateDirectoryPath.h"
#include "core/ProjectContext.h"
#include "core/SettingsStore.h"
#include "core/ShellFolders.h"
#include "core/StringTokenizer.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/SettingsFolder.h"
#include "platform/TempFiles.h"
#include "platform/WinPathString.h"
#include "platform/Services.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

using qv::platform::PathExists;

// Selects the branch in ReadFrom and Save. Int, UInt and Str use the member pointer of the
// matching type; LangList and DictLists cover several elements and work on the vectors directly,
// so a new kind needs a case in both switches.
enum class Kind { Int, UInt, Str, LangList, DictLists };

// Entries of one section must stand together in kFields: Save opens a section element whenever the
// name changes from one entry to the next, so a section split in two would be written twice.
struct Field {
    const char* section;
    const char* element;
    Kind kind;
    int32_t PreferencesData::*i = nullptr;
    uint32_t PreferencesData::*u = nullptr;
    std::string PreferencesData::*s = nullptr;
};

constexpr Field I(const char* sec, const char* el, int32_t PreferencesData::*m) {
    return {sec, el, Kind::Int, m, nullptr, nullptr};
}
constexpr Field U(const char* sec, const char* el, uint32_t PreferencesData::*m) {
    return {sec, el, Kind::UInt, nullptr, m, nullptr};
}
constexpr Field S(const char* sec, const char* el, std::string PreferencesData::*m) {
    return {sec, el, Kind::Str, nullptr, nullptr, m};
}

using P = PreferencesData;

// The file's sections and values, in the order the writer uses.
const Field kFields[] = {
    I("AddingFiles", "DropFolderMode", &P::DropFolderMode),
    S("Folders", "TempFilesFolder", &P::TempFilesFolder),
    S("Folders", "OutputFolder", &P::OutputFolder),
    S("Folders", "ProjectsFolder", &P::ProjectsFolder),
    S("Folders", "PreferencesXMLLocation", &P::PreferencesXMLLocation),
    S("Folders", "AdditionalThemesFolder", &P::AdditionalThemesFolder),
    I("Build", "BuildConfirm", &P::BuildConfirm),
    I("Build", "OpenFolderAfterBuild", &P::OpenFolderAfterBuild),
    I("Build", "BuildWithWizard", &P::BuildWithWizard),
    S("Build", "ExcludeFonts", &P::ExcludeFonts),
    I("Build", "CheckMemory", &P::CheckMemory),
    I("Build", "BuildLogMode", &P::BuildLogMode),
    S("Build", "BuildLogAltFolder", &P::BuildLogAltFolder),
    I("Build", "VerboseBuildLog", &P::VerboseBuildLog),
    I("Quillane", "MaxMemMode", &P::MaxMemMode),
    I("Quillane", "MaxMemPercent", &P::MaxMemPercent),
    I("Quillane", "MaxMemMegabytes", &P::MaxMemMegabytes),
    I("Quillane", "MinFreeMegabytes", &P::MinFreeMegabytes),
    S("CodeSigning", "CodeSignLocation", &P::CodeSignLocation),
    S("CodeSigning", "CodeSignSPCFile", &P::CodeSignSPCFile),
    S("CodeSigning", "CodeSignPVKFile", &P::CodeSignPVKFile),
    S("CodeSigning", "CodeSignTimeStampURL", &P::CodeSignTimeStampURL),
    I("CodeSigning", "CodeSignSetups", &P::CodeSignSetups),
    I("CodeSigning", "CodeSignTool", &P::CodeSignTool),
    S("CodeSigning", "CodeSignArguments", &P::CodeSignArguments),
    I("Documents", "AutoSaveInterval", &P::AutoSaveInterval),
    I("Documents", "AutoSavePurgeLevel", &P::AutoSavePurgeLevel),
    I("Documents", "AutoSaveEnabled", &P::AutoSaveEnabled),
    I("Documents", "UndoRedoLevels", &P::UndoRedoLevels),
    I("Documents", "ShowProjWizard", &P::ShowProjWizard),
    S("Documents", "VersionFileExtensions", &P::VersionFileExtensions),
    I("StartupOptions", "StartupOption", &P::StartupOption),
    S("Languages", "DefaultLang", &P::DefaultLang),
    {"Languages", "NumDefLangs", Kind::LangList},
    I("Updates", "Frequency", &P::Frequency),
    I("Updates", "HideInterface", &P::HideInterface),
    I("Updates", "UpdateEnabled", &P::UpdateEnabled),
    U("Updates", "JulianLastUpdateDate", &P::JulianLastUpdateDate),
    U("GUI", "MissingFile", &P::MissingFile),
    U("GUI", "KeyFile", &P::KeyFile),
    I("GUI", "GUIPaintTheme", &P::GUIPaintTheme),
    I("GUI", "DockingPaneTheme", &P::DockingPaneTheme),
    I("GUI", "TaskPanelTheme", &P::TaskPanelTheme),
    U("GUI", "TaskPanelAnimation", &P::TaskPanelAnimation),
    I("GUI", "DoubleClickEditsAction", &P::DoubleClickEditsAction),
    I("GUI", "AutoSyntaxCheck", &P::AutoSyntaxCheck),
    I("GUI", "ConfirmScriptCancel", &P::ConfirmScriptCancel),
    I("GUI", "VersionOrder", &P::VersionOrder),
    {"SpellChecker", "Dictionary", Kind::DictLists},
    S("SpellChecker", "LastCustDict", &P::LastCustDict),
    I("SpellChecker", "AlwaysSuggestCorrections", &P::AlwaysSuggestCorrections),
    I("SpellChecker", "SuggestFromMainDictionariesOnly", &P::SuggestFromMainDictionariesOnly),
    I("SpellChecker", "IgnoreWordsInUppercase", &P::IgnoreWordsInUppercase),
    I("SpellChecker", "IgnoreWordsWithNumbers", &P::IgnoreWordsWithNumbers),
    I("SpellChecker", "IgnoreInternetAddresses", &P::IgnoreInternetAddresses),
    I("SpellChecker", "CapitalizeSentences", &P::CapitalizeSentences),
};

const char kSettingsSection[] = "Preferences";
const char kSettingsKey[] = "FolderLocation";

std::string LangElementName(size_t index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Lang%02zu", index);
    return buf;
}

// The index that a "Lang%02d" name stands for, or -1.
long LangIndexOf(const std::string& name) {
    // Six characters are Lang plus two digits, fourteen are Lang plus ten digits; the upper limit
    // keeps the sum below from overflowing a 64-bit long.
    if (name.size() < 6 || name.size() > 14 || name.compare(0, 4, "Lang") != 0) return -1;
    long v = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        v = v * 10 + (name[i] - '0');
    }
    // Formatting the number again accepts just the spelling the writer produces: Lang07 gives 7,
    // but Lang007, which also gives 7, is rebuilt as Lang07 and refused.
    return LangElementName(static_cast<size_t>(v)) == name ? v : -1;
}

using qv::platform::StripTrailingBackslashes;

// Every child of that name of the current element, in document order.
std::vector<std::string> ChildTexts(CXmlDocument& doc, const char* name) {
    std::vector<std::string> out;
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    while (doc.FindChildElement(name)) out.push_back(doc.GetChildText());
    return out;
}

} // namespace

// ---------------------------------------------------------------- helpers

int32_t JulianDayNumber(int month, int day, int year) {
    int64_t m = month, y = year;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    // The term with 153 gives the days before the month, counted from March: 0 for March, 31 for
    // April, 61 for May. For 1 January 2000, m is 13 and y is 1999, so the sum is 1 + 306 + 729635
    // + 499 - 19 + 4 + 1721119 = 2451545.
    return static_cast<int32_t>(day + (153 * m - 457) / 5 + 365 * y + y / 4 - y / 100 + y / 400 + 1721119);
}

uint32_t GetTodayJulianDay() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return static_cast<uint32_t>(JulianDayNumber(t.tm_mon + 1, t.tm_mday, t.tm_year + 1900));
}

std::string GetSystemTempFolder() { return StripTrailingBackslashes(qv::platform::GetTempFolder()); }

// ---------------------------------------------------------------- object

PreferencesData::PreferencesData() = default;

PreferencesData::~PreferencesData() {
    // Must come before the lists are emptied, as Save writes them out. While
    // PreferencesXMLLocation is empty, nothing is written.
    Save();
    DefaultLanguages.clear();
    MainDictionaries.clear();
}

void PreferencesData::SetDefaults() {
    const std::string documents = GetMyDocumentsFolder();

    DropFolderMode = 2;

    TempFilesFolder = GetSystemTempFolder();
    OutputFolder = documents + "\\My Patches";
    ProjectsFolder = documents + "\\Quorvane Projects";
    CSettingsStore& store = GetSettingsStore();
    // The stored folder wins and the platform's settings folder is the fallback; writing the
    // result back means the key exists for the next start.
    PreferencesXMLLocation =
        store.GetProfileString(kSettingsSection, kSettingsKey, qv::platform::GetSettingsFolder());
    store.WriteProfileString(kSettingsSection, kSettingsKey, PreferencesXMLLocation);
    AdditionalThemesFolder.clear();

    BuildConfirm = 1;
    OpenFolderAfterBuild = 1;
    BuildWithWizard = 1;
    ExcludeFonts = "Arial, Courier New, Times New Roman";
    CheckMemory = 1;
    BuildLogMode = 1;
    // Built from ProjectsFolder, so it has to follow that assignment.
    BuildLogAltFolder = ProjectsFolder + "\\Build Logs";
    VerboseBuildLog = 1;

    MaxMemMode = 0;
    MaxMemPercent = 80;
    MaxMemMegabytes = 1024;
    MinFreeMegabytes = 8;

    CodeSignLocation.clear();
    CodeSignSPCFile.clear();
    CodeSignPVKFile.clear();
    CodeSignTimeStampURL.clear();
    CodeSignSetups = 0;
    CodeSignTool = 0;
    CodeSignArguments.clear();

    AutoSaveInterval = 15;
    AutoSavePurgeLevel = 10;
    AutoSaveEnabled = 1;
    UndoRedoLevels = 10;
    ShowProjWizard = 1;
    VersionFileExtensions = "exe,dll,ocx";

    StartupOption = 0;

    DefaultLang = "English";
    DefaultLanguages.assign(1, "English");

    Frequency = 30;
    HideInterface = 0;
    UpdateEnabled = 1;
    JulianLastUpdateDate = GetTodayJulianDay();

    // As 0x00BBGGRR, 255 is 0x000000FF, pure red, and 32768 is 0x00008000, a mid green.
    MissingFile = 255;
    KeyFile = 32768;
    GUIPaintTheme = 0;
    DockingPaneTheme = 0;
    TaskPanelTheme = 0;
    TaskPanelAnimation = 0;
    DoubleClickEditsAction = 1;
    AutoSyntaxCheck = 1;
    ConfirmScriptCancel = 1;
    VersionOrder = 0;

    MainDictionaries.clear();
    CustomDictionaries.clear();
    AlwaysSuggestCorrections = 1;
    SuggestFromMainDictionariesOnly = 0;
    IgnoreWordsInUppercase = 1;
    IgnoreWordsWithNumbers = 1;
    IgnoreInternetAddresses = 1;
    CapitalizeSentences = 1;

    // Load runs this before it reads the file, so the default folders are made even when the file
    // then names other ones.
    for (const std::string* folder : {&ProjectsFolder, &OutputFolder, &BuildLogAltFolder})
        if (!qv::platform::IsDirectory(*folder)) CreateDirectoryPath(*folder);
}

std::string PreferencesData::GetFilePath() const {
    const std::string folder = StripTrailingBackslashes(PreferencesXMLLocation);
    if (folder.empty()) return {};
    // Although const, the call may create the folder. The outcome is not tested here; if creation
    // fails, Load finds no file and Save gets its result from SaveFile.
    if (!qv::platform::IsDirectory(folder)) CreateDirectoryPath(folder);
    return folder + "\\Preferences.xml";
}

void PreferencesData::GetExcludedFonts(std::vector<std::string>& fonts) const {
    fonts.clear();
    CStringTokenizer tok(ExcludeFonts, ",", false, true, " ");
    for (const std::string& piece : tok.GetTokens()) {
        if (piece.empty()) continue;
        // The comparison is exact and the first occurrence stays: "Arial, Courier New, Arial"
        // gives Arial and Courier New, while arial would be kept beside Arial.
        if (std::find(fonts.begin(), fonts.end(), piece) == fonts.end()) fonts.push_back(piece);
    }
}

int PreferencesData::Load() {
    // Also empties both dictionary lists, to which ReadFrom appends; without it a second Load
    // would double them.
    SetDefaults();
    const std::string path = GetFilePath();
    if (path.empty()) return 1;
    if (!PathExists(path)) {
        Save();  // first start: the defaults become the file
        return 1;
    }
    CXmlDocument doc;
    if (!doc.LoadFile(path)) {
        KeepDamagedFile(path, true);
        return 1;
    }
    if (!doc.FindElement("Preferences")) {
        KeepDamagedFile(path, false);
        return 1;
    }
    ReadFrom(doc);
    return 1;
}

// A preferences file that cannot be used is not lost: it is kept beside the
// new one as Preferences.xml.bad. An unreadable file is moved aside and the
// defaults are written in its place; a file of another kind stays where it
// is (until the next save) and a copy is kept.
void PreferencesData::KeepDamagedFile(const std::string& path, bool moveAside) {
    using namespace qv::platform;
    const std::string bad = path + ".bad";
    if (moveAside) {
        const bool kept = RenamePath(path, bad);
        // Save writes to this same path, so it runs just when the rename worked; otherwise it
        // would overwrite the sole copy of the user's file.
        if (kept) Save();
        ShowPrompt(kept ? "The preferences file \"" + path + "\" could not be read. It was kept as \"" + bad +
                              "\" and the default settings are used."
                        : "The preferences file \"" + path +
                              "\" could not be read and could not be kept aside. The default settings are used.",
                   "Notice", PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    std::string bytes;
    if (ReadWholeFile(path, bytes)) WriteFileAtomic(bad, bytes);
    ShowPrompt("Could not parse preferences file.  Using default settings.", "Notice", PromptButtons::Ok,
               PromptIcon::Information);
}

void PreferencesData::ReadFrom(CXmlDocument& doc) {
    const int rootParent = doc.GetParentIndex();
    const int root = doc.GetCurrentIndex();
    std::string entered;  // the section the document is in, if any
    bool sectionFound = false;
    for (const Field& f : kFields) {
        if (entered != f.section) {
            // Returning by position works whether or not the previous section was entered; a
            // LeaveElement after a failed lookup would climb out of the root.
            doc.SetPosition(rootParent, root, 0);
            entered = f.section;
            sectionFound = XmlSeekChild(doc, f.section) && doc.EnterElement();
        }
        // Fields of an absent section are passed over and keep their defaults; as entered already
        // holds its name, the lookup is not repeated for each of them.
        if (!sectionFound) continue;
        switch (f.kind) {
        case Kind::Int: XmlReadInt(doc, f.element, &(this->*f.i)); break;
        case Kind::UInt: XmlReadDword(doc, f.element, &(this->*f.u)); break;
        case Kind::Str: XmlReadString(doc, f.element, &(this->*f.s)); break;
        case Kind::LangList: {
            int32_t count = 0;
            // A missing, zero or negative count leaves the default list from SetDefaults.
            if (!XmlReadInt(doc, "NumDefLangs", &count) || count <= 0) break;
            // One pass over the children (a hostile count costs nothing):
            // the first element of each index below the count, in index order.
            std::map<long, std::string> byIndex;
            // Starts again at the first child, so Lang elements that precede NumDefLangs are found
            // too.
            doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
            while (doc.FindChildElement(nullptr)) {
                const long index = LangIndexOf(doc.GetChildElementName());
                // With a count of 3 and elements Lang02, Lang00 and Lang05, indexes 0 and 2 are
                // kept and 5 is dropped, so the list gets two names and the gap closes.
                if (index >= 0 && index < count && !byIndex.count(index)) byIndex[index] = doc.GetChildText();
            }
            DefaultLanguages.clear();
            for (auto& [index, name] : byIndex) DefaultLanguages.push_back(std::move(name));
            break;
        }
        case Kind::DictLists:
            for (std::string& p : ChildTexts(doc, "Dictionary"))
                if (PathExists(p)) MainDictionaries.push_back(std::move(p));
            // Falls back to the dictionary in the program folder when no listed one exists. The
            // fallback is not tested for existence, and it applies just when the file has a
            // SpellChecker section; custom dictionaries have none.
            if (MainDictionaries.empty()) MainDictionaries.push_back(GetProgramFolderPath() + "\\Data\\SpellUS.lex");
            for (std::string& p : ChildTexts(doc, "CustDictionary"))
                if (PathExists(p)) CustomDictionaries.push_back(std::move(p));
            break;
        }
    }
}

int PreferencesData::Save() {
    const std::string path = GetFilePath();
    if (path.empty()) return 0;

    CXmlDocument doc;
    doc.SetDocument(nullptr);
    if (!doc.AddElement("Preferences")) return 0;
    std::string open;
    for (const Field& f : kFields) {
        if (open != f.section) {
            if (!open.empty()) doc.LeaveElement();
            open = f.section;
            doc.AddElement(f.section, nullptr, false, true);
            doc.EnterElement();
        }
        switch (f.kind) {
        case Kind::Int: XmlWriteInt(doc, f.element, this->*f.i); break;
        case Kind::UInt: XmlWriteDword(doc, f.element, this->*f.u); break;
        case Kind::Str: XmlWriteString(doc, f.element, this->*f.s); break;
        case Kind::LangList:
            // Two languages give NumDefLangs 2, Lang00 and Lang01: numbering from 0 without gaps
            // is what makes the reader take them all, in this order.
            XmlWriteInt(doc, "NumDefLangs", static_cast<int32_t>(DefaultLanguages.size()));
            for (size_t i = 0; i < DefaultLanguages.size(); ++i)
                XmlWriteString(doc, LangElementName(i), DefaultLanguages[i]);
            break;
        case Kind::DictLists:
            for (const std::string& p : MainDictionaries)
                if (PathExists(p)) XmlWriteString(doc, "Dictionary", p);
            for (const std::string& p : CustomDictionaries)
                if (PathExists(p)) XmlWriteString(doc, "CustDictionary", p);
            break;
        }
    }
    // The loop closes a section when the next begins, so the last one is closed here.
    doc.LeaveElement();
    return doc.SaveFile(path) ? 1 : 0;
}
