/*
 * Writes an HTML report on the open project. Generate runs a table of section writers, each of
 * which gathers its text in m_text; FlushText moves that to m_buffer, and SaveReport writes the
 * buffer to ReportPath. The header is unconditional, while the other sections depend on Options.
 * For a patch report, the version analysis runs on a copy of the project's versions and its
 * findings come back as report lines through Notify. The progress window shares m_cancel, which is
 * polled between sections and after each file entry, and a cancelled report is not saved.
 */
#include "builder/ProjectReportGenerator.h"

#include "builder/BuildTimeFolderRefExpander.h"
#include "builder/PatchBuilder.h"
#include "core/Archive.h"
#include "core/CreateDirectoryPath.h"
#include "core/FileStatus.h"
#include "core/MemFile.h"
#include "core/OutputLineSink.h"
#include "core/QXEvent.h"
#include "core/TextFileLines.h"
#include "core/TimeFormat.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "project/OSConditionNames.h"
#include "project/PatchVersion.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "screens/KLNScreenBase.h"

#include <algorithm>
#include <cstdio>

namespace {

// Uses the twelve-hour clock, so the AM or PM mark is needed to tell times apart: 14:07 shows as
// 02:07 PM. The format below uses the 24-hour clock and has no mark.
const char* const kEntryTime = "%d-%b-%y  %I:%M:%S %p";
const char* const kFileTime = "%A, %B %d, %Y - %H:%M:%S";

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// Each argument packs two 16-bit parts, the higher one first. With ms 0x00020001 and ls 0x0003000A
// the result is 2.1.3.10. The longest text, four times 65535 with three dots, is 23 characters,
// well inside the buffer.
std::string DottedVersion(uint32_t ms, uint32_t ls) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", static_cast<int>(ms >> 16), static_cast<int>(ms & 0xFFFF),
                  static_cast<int>(ls >> 16), static_cast<int>(ls & 0xFFFF));
    return buf;
}

// The separator goes between parts only: an empty list gives an empty text, and a single part
// comes back unchanged.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

// GroupFirst opens a paragraph and GroupLast closes it; GroupLine does neither and belongs between
// them, while GroupOne does both. The sentence and heading kinds ignore the label.
std::string FormatReportLine(const std::string& label, const std::string& value, ReportLineKind kind) {
    // There is no default case, so a compiler can warn when a new kind is not handled. A value
    // outside the enumeration falls through to the empty text at the end.
    switch (kind) {
    case ReportLineKind::GroupFirst: return "<p><b>" + label + "</b>  " + value + "<br>\r\n";
    case ReportLineKind::GroupLine: return "<b>" + label + "</b>  " + value + "<br>\r\n";
    case ReportLineKind::GroupLast: return "<b>" + label + "</b>  " + value + "</p>\r\n";
    case ReportLineKind::GroupOne: return "<p><b>" + label + "</b>  " + value + "</p>\r\n";
    case ReportLineKind::Sentence: return "<p>" + value + "</p>\r\n";
    case ReportLineKind::Heading: return "<h2>" + value + "</h2>\r\n\r\n";
    case ReportLineKind::Subheading: return "<h3>" + value + "</h3>\r\n\r\n";
    case ReportLineKind::MinorHeading: return "<h4>" + value + "</h4>\r\n\r\n";
    case ReportLineKind::Code: return "<b>" + label + "</b>\r\n<pre><code>" + value + "</code></pre>\r\n";
    }
    return {};
}

using K = ReportLineKind;

CProjectReportGenerator::CProjectReportGenerator(CDesignDoc& document) : m_document(document) {}

CProjectReportGenerator::~CProjectReportGenerator() = default;

std::time_t CProjectReportGenerator::CurrentTime() const { return std::time(nullptr); }

void CProjectReportGenerator::ReportStatus(const std::string& text) {
    // Both the host and its output pane may be absent. The status text is then dropped, so a
    // report can also be made without a window to write to.
    IDocumentHost* host = m_document.GetHost();
    if (IOutputLineSink* pane = host ? host->GetOutputPane() : nullptr) pane->AppendLine(text);
}

void CProjectReportGenerator::FlushText() {
    // Clearing m_text after the append makes repeated calls harmless, so writers can flush as
    // often as they like without doubling text.
    if (m_text.empty()) return;
    m_buffer += m_text;
    m_text.clear();
}

bool CProjectReportGenerator::IsCancelled() {
    // Pumping first lets a waiting click on the window reach m_cancel before it is read. Without a
    // window the flag keeps the 0 that Generate gave it.
    if (m_progress) m_progress->PumpMessages();
    return m_cancel != 0;
}

void CProjectReportGenerator::Initialize() {
    // For "C:\reports\a.html" the part before the last backslash, "C:\reports", is created. A bare
    // file name has no folder to make. The result is not tested here; if the folder could not be
    // made, the write in SaveReport is what fails.
    const size_t slash = ReportPath.find_last_of('\\');
    if (slash != std::string::npos)
        CreateDirectoryPath(qv::platform::StripTrailingBackslashes(ReportPath.substr(0, slash)));
    ReportStatus("Initializing project report...");
}

bool CProjectReportGenerator::Generate() {
    // Flag and buffers are reset on entry, so the same generator can run again without text or a
    // cancel left over from the previous report.
    m_cancel = 0;
    m_text.clear();
    m_buffer.clear();
    qv::platform::WorkingRequest request;
    request.text = "Creating report...";
    m_progress = qv::platform::GetServices().OpenWorkingWindow(request);
    // The window is optional, and each use of m_progress tests for null. The flag is handed over
    // by address, so it has to be a member that outlives the window.
    if (m_progress) {
        m_progress->SetCancelFlag(&m_cancel);
        m_progress->SetText(request.text);
    }
    Initialize();

    // Pairs a section writer with the option that turns it on, both as member pointers. The order
    // of the rows is the order of the sections in the report; a new section needs a row here.
    struct Step {
        bool (CProjectReportGenerator::*write)();
        int32_t ReportOptions::*option;  // nullptr: always
    };
    const Step steps[] = {
        {&CProjectReportGenerator::WriteHeader, nullptr},
        {&CProjectReportGenerator::WriteFiles, &ReportOptions::Files},
        {&CProjectReportGenerator::WriteSessionVariables, &ReportOptions::SessionVariables},
        {&CProjectReportGenerator::WriteScreens, &ReportOptions::Screens},
        {&CProjectReportGenerator::WriteActions, &ReportOptions::Actions},
        {&CProjectReportGenerator::WriteLanguages, &ReportOptions::Languages},
        {&CProjectReportGenerator::WriteResources, &ReportOptions::Resources},
        {&CProjectReportGenerator::WriteBuildConfigurations, &ReportOptions::BuildConfigurations},
    };
    bool written = false;
    bool go = true;
    for (const Step& step : steps) {
        if (IsCancelled()) {
            go = false;
            break;
        }
        // Skipped sections leave nothing in the report, not even a heading.
        if (step.option && !(Options.*step.option)) continue;
        // A writer returns false to stop the whole report. Its text is still flushed, which does
        // no harm because the buffer is not saved in that case.
        go = (this->*step.write)();
        FlushText();
        if (!go) break;
    }
    // The last point where a cancel can prevent the file from being written. Generate returns true
    // only if SaveReport succeeds.
    if (go && !IsCancelled()) written = SaveReport();
    // Tests the flag and not the outcome, so a failed save, which SaveReport announces itself, is
    // not also called a cancel.
    if (m_cancel) ReportStatus("Report generation cancelled.");
    m_progress.reset();
    return written;
}

bool CProjectReportGenerator::WriteHeader() {
    ReportStatus("Generating report header...");
    m_text += "<html><head>\r\n";
    m_text += "<title>Quorvane Project Report</title>\r\n";
    const std::string style =
        qv::platform::StripTrailingBackslashes(m_document.Paths.ProgramFolder) + "\\Data\\report_style.css";
    CTextFileLines css;
    // Load returns 0 on success. If the style sheet is missing or cannot be loaded, the report is
    // written without it. Its text goes into the head as it stands, with no style element added
    // around it.
    if (qv::platform::PathExists(style) && css.Load(style) == 0) m_text += css.GetText();
    m_text += "</head>\r\n";
    m_text += "<h1>Quorvane Project Report</h1>\r\n\r\n";
    AddLine("", "Report Details", K::Heading);

    const CProjectData& data = m_document.ProjectData;
    const std::string path = m_document.GetPathName();
    AddLine("Report Date:", FormatLocalTimeC(kEntryTime, CurrentTime()), K::GroupFirst);
    // The version that last saved the project is preferred; the one that created it stands in when
    // no saving version is recorded.
    AddLine("Quorvane build:", data.ProjFileSavedVer.empty() ? data.ProjFileCreatedVer : data.ProjFileSavedVer,
            K::GroupLine);
    AddLine("Project filename:", path.empty() ? std::string("Unsaved project") : path, K::GroupLine);
    AddLine("Project title:", data.ProjFileDesc, K::GroupLine);
    AddLine("Company:", data.ProjFileCompany, K::GroupLine);
    AddLine("Author:", data.ProjFileAuthor, K::GroupLine);
    CFileStatus status;
    // An unsaved project has no path, so its status is not asked for. The lambda below reads the
    // three times only when the status is known, and gives "Unknown" otherwise.
    const bool known = !path.empty() && GetFileStatus(path, status);
    auto when = [&](int32_t t) { return known ? FormatLocalTimeC(kFileTime, t) : std::string("Unknown"); };
    AddLine("Created:", when(status.m_ctime), K::GroupLine);
    AddLine("Modified:", when(status.m_mtime), K::GroupLine);
    AddLine("Accessed:", when(status.m_atime), K::GroupLine);
    return true;
}

bool CProjectReportGenerator::WriteFiles() {
    AddLine("", "Files", K::Heading);
    for (const auto& version : m_document.Versions) {
        AddLine("", "Version '" + version->VersionName + "' Files", K::Subheading);
        ReportStatus("Generating archive file listing...");
        if (version->Files.empty()) {
            AddLine("", "No Files in Version.", K::Sentence);
            continue;
        }
        for (const auto& entry : version->Files) {
            if (!entry) continue;
            ReportStatus("> " + entry->FullName);
            WriteFileEntry(*entry);
            // Text is moved on entry by entry, and a cancel is noticed after each file, not only
            // between sections. Returning false makes Generate give up without saving.
            FlushText();
            if (IsCancelled()) return false;
        }
    }
    return true;
}

void CProjectReportGenerator::WriteFileEntry(const CSetupFileData& e) {
    // FldRef decides how the entry is read. FileName is the file's own name in a plain entry but
    // the mask in a folder reference. Size, attributes, times and versions are written for plain
    // files only.
    const bool folder = e.FldRef != 0;
    AddLine("Type:", folder ? "Folder Reference" : "File", K::GroupFirst);
    if (!folder) AddLine("Filename:", e.FileName, K::GroupLine);
    AddLine("Local folder:", e.Source, K::GroupLine);
    if (folder) {
        AddLine("Recurse subfolders:", YesNo(e.Recurse != 0), K::GroupLine);
        AddLine("File mask:", e.FileName, K::GroupLine);
        AddLine("Match mode:", e.MatchMode == 0 ? "Files that match" : "Files that do not match", K::GroupLine);
    }
    AddLine("Install to:", e.Dest, K::GroupLine);
    if (!folder) {
        AddLine("Description:", e.Desc, K::GroupLine);
        char size[32];
        // The cast makes the argument match the format whatever the type of Size. Twenty digits,
        // the " bytes" suffix and the terminator take 27 of the 32 characters.
        std::snprintf(size, sizeof size, "%llu bytes", static_cast<unsigned long long>(e.Size));
        AddLine("File size:", size, K::GroupLine);
        // Four fixed places, with an underscore for each attribute that is not set: a read-only
        // file with the archive flag shows as R__A.
        std::string attributes = "____";
        if (e.Attrib & qv::platform::kFileAttributeReadOnly) attributes[0] = 'R';
        if (e.Attrib & qv::platform::kFileAttributeHidden) attributes[1] = 'H';
        if (e.Attrib & qv::platform::kFileAttributeSystem) attributes[2] = 'S';
        if (e.Attrib & qv::platform::kFileAttributeArchive) attributes[3] = 'A';
        AddLine("File attributes:", attributes, K::GroupLine);
        AddLine("Created:", FormatLocalTimeC(kEntryTime, e.TmCreate), K::GroupLine);
        AddLine("Modified:", FormatLocalTimeC(kEntryTime, e.TmModify), K::GroupLine);
        AddLine("Accessed:", FormatLocalTimeC(kEntryTime, e.TmAccess), K::GroupLine);
        // The stored version numbers are shown only when UseTrueVer is set, so a file without it
        // reads "Not Available" and not 0.0.0.0. The file version follows the same rule.
        AddLine("Product version:", e.UseTrueVer ? DottedVersion(e.ProdVerMS, e.ProdVerLS) : "Not Available",
                K::GroupLine);
        AddLine("File version:", e.UseTrueVer ? DottedVersion(e.FileVerMS, e.FileVerLS) : "Not Available",
                K::GroupLine);
        AddLine("Key File:", YesNo(e.Key != 0), K::GroupLine);
    }
    // The extra lines apply to files and folder references alike.
    if (Options.VerboseFileProperties) {
        AddLine("Build configurations:", Join(e.BuildConfigs, ", "), K::GroupLine);
        std::vector<std::string> systems;
        COSConditionNames().DescribeMask(e.OSCond, systems);
        AddLine("Operating systems:", Join(systems, ","), K::GroupLine);
        AddLine("Script condition:", e.RTCond, K::GroupLine);
        AddLine("Notes:", e.Notes, K::GroupLine);
    }
}

bool CProjectReportGenerator::WriteSessionVariables() {
    AddLine("", "Session Variables", K::Heading);
    ReportStatus("Generating session variables...");
    const CSessionVarManager& vars = m_document.SessionVars;
    if (vars.GetCount() == 0) {
        AddLine("", "No session variables.", K::Sentence);
        return true;
    }
    for (size_t i = 0; i < vars.GetCount(); ++i) {
        const CSessionVar* var = vars.GetAt(i);
        // Variables of Type 0 are left out of the listing, as are null places. The others form a
        // two-line group each.
        if (!var || var->Type == 0) continue;
        AddLine("Variable name:", var->Name, K::GroupFirst);
        AddLine("Variable value:", var->Value, K::GroupLast);
    }
    return true;
}

void CProjectReportGenerator::WriteScreen(const CKLNScreenBase& screen) {
    AddLine("Screen ID:", screen.Name, K::GroupFirst);
    AddLine("Screen type:", screen.GetTypeName(), K::GroupLine);
}

bool CProjectReportGenerator::WriteScreens() {
    AddLine("", "Screens", K::Heading);
    AddLine("", "Before Patching Screens", K::Subheading);
    ReportStatus("Generating before patching screens...");
    // No else is needed before the loop, since it does nothing on an empty list. The same pattern
    // serves the other lists.
    if (m_document.BeforeScreens.empty()) AddLine("", "No Before Patching Screens.", K::Sentence);
    for (const auto& screen : m_document.BeforeScreens)
        if (screen) WriteScreen(*screen);

    AddLine("", "While Patching Screen", K::Subheading);
    ReportStatus("Generating while patching screen...");
    const CDuringInstallingScreenData& during = m_document.DuringScreens;
    // The progress type, not the content of Screens, decides what is written. Screens that are
    // present while another type is chosen are not listed.
    if (during.Progresstype == CDuringInstallingScreenData::kMinimal) {
        AddLine("", "Minimal progress enabled.", K::Sentence);
    } else if (during.Progresstype == CDuringInstallingScreenData::kProgressScreen) {
        for (const auto& screen : during.Screens)
            if (screen) WriteScreen(*screen);
    } else {
        AddLine("", "No While Patching Screen.", K::Sentence);
    }

    AddLine("", "After Patching Screens", K::Subheading);
    ReportStatus("Generating after patching screens...");
    if (m_document.AfterScreens.empty()) AddLine("", "No After Patching Screens.", K::Sentence);
    for (const auto& screen : m_document.AfterScreens)
        if (screen) WriteScreen(*screen);
    return true;
}

void CProjectReportGenerator::WriteEvent(const CQXEvent& event) {
    AddLine("Event ID:", event.Name, K::GroupFirst);
    // The Code kind puts the script in a preformatted block, which keeps its line breaks and
    // indentation on the page.
    AddLine("Event action script:", event.Script, K::Code);
}

void CProjectReportGenerator::WriteScreenWithEvents(const CKLNScreenBase& screen) {
    AddLine("Screen ID:", screen.Name, K::GroupFirst);
    for (const auto& event : screen.Events)
        if (event) WriteEvent(*event);
}

bool CProjectReportGenerator::WriteActions() {
    AddLine("", "Actions", K::Heading);
    AddLine("", "Project Event Actions", K::Subheading);
    ReportStatus("Generating project event actions...");
    // The event named "Global Functions" is left out here because WriteGlobalFunctions prints it
    // among the resources. Both places compare the same literal, so a change of the name must be
    // made in both. With the resources section turned off, that script does not appear in the
    // report.
    for (const auto& event : m_document.ProjectData.Events)
        if (event && event->Name != "Global Functions") WriteEvent(*event);

    AddLine("", "Screen Event Actions", K::Subheading);
    ReportStatus("Generating screen event actions...");
    AddLine("", "Before Patching Screen Actions", K::MinorHeading);
    ReportStatus("Generating before patching screen actions...");
    if (m_document.BeforeScreens.empty()) AddLine("", "No Before Patching Screen actions.", K::Sentence);
    for (const auto& screen : m_document.BeforeScreens)
        if (screen) WriteScreenWithEvents(*screen);

    AddLine("", "While Patching Screen Actions", K::MinorHeading);
    ReportStatus("Generating while patching screen actions...");
    // Screen scripts are listed only for the progress screen type. Minimal progress gets the same
    // sentence here as no progress at all, unlike in WriteScreens.
    if (m_document.DuringScreens.Progresstype == CDuringInstallingScreenData::kProgressScreen) {
        for (const auto& screen : m_document.DuringScreens.Screens)
            if (screen) WriteScreenWithEvents(*screen);
    } else {
        AddLine("", "No While Patching Screen Actions.", K::Sentence);
    }

    AddLine("", "After Patching Screen Actions", K::MinorHeading);
    ReportStatus("Generating after patching screen actions...");
    if (m_document.AfterScreens.empty()) AddLine("", "No After Patching Screen Actions.", K::Sentence);
    for (const auto& screen : m_document.AfterScreens)
        if (screen) WriteScreenWithEvents(*screen);
    return true;
}

bool CProjectReportGenerator::WriteLanguages() {
    AddLine("", "Languages", K::Heading);
    ReportStatus("Generating languages...");
    for (const auto& language : m_document.ProjectLanguages) {
        if (!language) continue;
        char primary[16];
        std::snprintf(primary, sizeof primary, "%u", static_cast<unsigned>(language->Primary));
        AddLine("Language name:", language->Name, K::GroupFirst);
        AddLine("Default language:", YesNo(language->Default != 0), K::GroupLine);
        AddLine("Primary language ID:", primary, K::GroupLast);
    }
    return true;
}

void CProjectReportGenerator::WritePrimerFiles() {
    AddLine("", "Primer Files", K::Subheading);
    ReportStatus("Generating primer files list...");
    const auto& primers = m_document.ProjectData.PrimerFiles;
    if (primers.empty()) AddLine("", "No primer files included.", K::Sentence);
    for (const auto& primer : primers)
        if (primer) AddLine("Source path:", primer->SourcePath, K::GroupLine);
}

void CProjectReportGenerator::WriteGlobalFunctions() {
    AddLine("", "Global Functions", K::Subheading);
    ReportStatus("Generating global functions...");
    // The script is found by the event's name. An event of that name with an empty script gets a
    // sentence in place of an empty code block.
    for (const auto& event : m_document.ProjectData.Events) {
        if (!event || event->Name != "Global Functions") continue;
        if (!event->Script.empty()) AddLine("Global function script:", event->Script, K::Code);
        else AddLine("", "No global function script.", K::Sentence);
    }
}

void CProjectReportGenerator::WriteScriptFiles() {
    AddLine("", "Script Files", K::Subheading);
    ReportStatus("Generating script files...");
    // The paragraph is opened and closed by hand because each line is a GroupLine, which does
    // neither. This way the first and last files need no special case.
    m_text += "<p>";
    for (const auto& file : m_document.GlobalIncludes.Files)
        if (file) AddLine("Source path:", file->Filename, K::GroupLine);
    m_text += "</p>";
}

void CProjectReportGenerator::WritePlugins() {
    AddLine("", "Plugins", K::Subheading);
    ReportStatus("Generating plugins list...");
    const auto& plugins = m_document.ProjectData.ActionPlugins;
    // Returning here keeps an empty paragraph out of the page when there are no plugins.
    if (plugins.empty()) {
        AddLine("", "No plugins included.", K::Sentence);
        return;
    }
    m_text += "<p>";
    for (const std::string& plugin : plugins) AddLine("Plugin path:", plugin, K::GroupLine);
    m_text += "</p>";
}

bool CProjectReportGenerator::WriteResources() {
    AddLine("", "Resources", K::Heading);
    // The four parts do not poll for a cancel, so one made during them takes effect when Generate
    // next looks, after this section.
    WritePrimerFiles();
    WriteGlobalFunctions();
    WriteScriptFiles();
    WritePlugins();
    return true;
}

bool CProjectReportGenerator::WriteBuildConfigurations() {
    AddLine("", "Build Configurations", K::Heading);
    ReportStatus("Generating build configurations...");
    for (const auto& config : m_document.BuildConfigs.Configs) {
        if (!config) continue;
        AddLine("", "Configuration", K::Subheading);
        AddLine("Configuration name:", config->Name, K::GroupFirst);
        AddLine("Output folder:", config->OutputFolder, K::GroupLine);
        AddLine("Patch filename:", config->Filename, K::GroupLine);
        AddLine("", "Versions in Configuration", K::MinorHeading);
        // Only the first version opens the paragraph; the lines after it carry on in it.
        for (size_t i = 0; i < config->VersionsInBuild.size(); ++i)
            AddLine("Version Name:", config->VersionsInBuild[i], i == 0 ? K::GroupFirst : K::GroupLine);
        // Shared by the pre-build and post-build programs. An empty path writes nothing at all,
        // while empty arguments are shown as "None".
        auto program = [&](const char* label, const std::string& prog, const std::string& args, int32_t wait) {
            if (prog.empty()) return;
            AddLine(label, prog, K::GroupLine);
            AddLine("Command line arguments:", args.empty() ? std::string("None") : args, K::GroupLine);
            AddLine("Wait for program to finish running:", YesNo(wait != 0), K::GroupLine);
        };
        program("Pre-build program:", config->PreBuildProg, config->PreBuildCmdLine, config->PreBuildWait);
        program("Post-build program:", config->PostBuildProg, config->PostBuildCmdLine, config->PostBuildWait);
        AddLine("", "Design-time constants", K::MinorHeading);
        if (config->Vars.empty()) AddLine("", "No design-time constants.", K::Sentence);
        for (const auto& var : config->Vars) {
            if (!var) continue;
            AddLine("Constant name:", var->Name, K::GroupFirst);
            AddLine("Constant value:", var->Value, K::GroupLast);
        }
        // The patch report hangs on two options: this one, and the one for build configurations,
        // without which this function is not called. The analysis is repeated for each
        // configuration, since the constants can differ.
        if (Options.PatchReport) WritePatchReport(*config);
    }
    return true;
}

void CProjectReportGenerator::WritePatchReport(const CBuildConfig& config) {
    // The analysis prunes the list it is given: it works on a copy, with the
    // configuration's design-time constants expanded and the folder
    // references replaced by their files, as a build of it would see them.
    CVersionAnalyzer::VersionList copy;
    {
        // Storing the versions to memory and loading them back gives separate objects, so
        // expanding and pruning them leaves the open project as it was.
        CMemFile file(32768);
        {
            CArchive ar(file, CArchive::store);
            ar.WriteObjectList(m_document.Versions);
            ar.Close();
        }
        // Writing leaves the position at the end of the data, so it has to go back to the start
        // before loading.
        file.SeekToBegin();
        CArchive ar(file, CArchive::load);
        ar.ReadObjectList(copy);
        // A load that fails may have filled part of the list. Clearing it leads to the branch for
        // too few versions and avoids an analysis of half-read data.
        if (!ar.Close()) copy.clear();
    }
    CDesignTimeConstants constants;
    m_document.BuildDesignTimeConstants(&config, &constants);
    CPatchBuilder scan;  // collects the folder scans' messages, which the report leaves out
    CBuildTimeFolderRefExpander expander;
    for (auto& version : copy) {
        if (!version) continue;
        // Constants are expanded before the folder references, because a reference's folder may be
        // written with a constant and could not be scanned until that is replaced.
        version->ExpandVariables(constants);
        expander.Expand(&version->Files, &scan);
    }
    // With VersionOrder 0 the list is turned round, because the code below takes the front as the
    // version being patched to. Versions 1.0, 1.1, 1.2 become 1.2, 1.1, 1.0.
    if (m_document.Preferences.VersionOrder == 0) std::reverse(copy.begin(), copy.end());
    // Fewer than two versions leave nothing to compare. The early return also keeps front() from
    // being called on an empty list.
    if (copy.size() < 2) {
        AddLine("", "Patch Report", K::MinorHeading);
        AddLine("", "Not enough versions in configuration", K::GroupFirst);
        // An empty line whose only purpose is to close the paragraph that the line before opened.
        AddLine("", "", K::GroupLast);
        return;
    }
    AddLine("", "Patch Report - Patching to version: '" + copy.front()->VersionName + "'", K::MinorHeading);
    // Made afresh for each configuration, so the first finding opens a new paragraph. Its findings
    // arrive through Notify while Analyze runs, and the empty GroupLast line after it closes that
    // paragraph.
    CReportVersionAnalyzer analyzer(*this);
    analyzer.Analyze(&copy);
    AddLine("", "", K::GroupLast);
}

bool CProjectReportGenerator::SaveReport() {
    m_text += "</html>";
    // WriteFileAtomic gets m_buffer, so the closing tag just added to m_text has to be moved there
    // first or it would be missing from the file.
    FlushText();
    ReportStatus("Writing project report file:   " + ReportPath);
    // Written beside the target and renamed over it: a failed write leaves
    // no half report under the name.
    if (ReportPath.empty() || !qv::platform::WriteFileAtomic(ReportPath, m_buffer)) {
        ReportStatus("Error writing project report file: " + ReportPath);
        return false;
    }
    ReportStatus("Project report generated successfully.");
    return true;
}

// Turns the analyzer's messages into report lines. Findings, file starts and errors are written
// and return true; other kinds return false and leave no line. File names are set in bold so that
// the findings below them stand out.
bool CReportVersionAnalyzer::Notify(const std::string& text, int32_t, int32_t, int kind) {
    // A file that cannot be read is a finding of the report, not its end.
    if (kind != kFinding && kind != kFileStart && kind != kError) return false;
    const std::string value = kind == kFileStart ? "<b>" + text + "</b>" : text;
    // The first line written opens the paragraph and later ones continue it. Skipped kinds return
    // before this point, so they do not use up the opening line.
    m_generator.AddLine("", value, m_first ? ReportLineKind::GroupFirst : ReportLineKind::GroupLine);
    m_first = false;
    return true;
}
