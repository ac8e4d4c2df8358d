#pragma once
// Writes the project report: one HTML file describing the open project,
// built in memory section by section and written only when every section
// is done. A "Working..." window with Cancel shows while it works (none on
// the console); status lines go to the Output pane when there is one.

#include "builder/ReportOptions.h"
#include "builder/VersionAnalyzer.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class CDesignDoc;
class CKLNScreenBase;
class CQXEvent;
class CSetupFileData;
class CBuildConfig;
namespace qv::platform {
class IWorkingWindow;
}

enum class ReportLineKind : int {
    GroupFirst = 0,
    GroupLine = 1,
    GroupLast = 2,
    GroupOne = 3,
    Sentence = 4,
    Heading = 5,
    Subheading = 6,
    MinorHeading = 7,
    Code = 8,
};

// One line of the report body; labels and values go in unescaped.
std::string FormatReportLine(const std::string& label, const std::string& value, ReportLineKind kind);

class CProjectReportGenerator {
public:
    explicit CProjectReportGenerator(CDesignDoc& document);
    virtual ~CProjectReportGenerator();

    // True when the report file was written; false when cancelled or the
    // file could not be written.
    bool Generate();

    void ReportStatus(const std::string& text);
    void FlushText();
    // The clock of the report date.
    virtual std::time_t CurrentTime() const;

    std::string ReportPath;  // Windows form
    ReportOptions Options;

    // Sections: true to go on.
    bool WriteHeader();
    bool WriteFiles();
    void WriteFileEntry(const CSetupFileData& entry);
    bool WriteSessionVariables();
    bool WriteScreens();
    void WriteScreen(const CKLNScreenBase& screen);
    bool WriteActions();
    void WriteEvent(const CQXEvent& event);
    bool WriteLanguages();
    bool WriteResources();
    void WritePrimerFiles();
    void WriteGlobalFunctions();
    void WriteScriptFiles();
    void WritePlugins();
    bool WriteBuildConfigurations();
    void WritePatchReport(const CBuildConfig& config);
    bool SaveReport();

    void AddLine(const std::string& label, const std::string& value, ReportLineKind kind) {
        m_text += FormatReportLine(label, value, kind);
    }

private:
    void Initialize();
    bool IsCancelled();
    void WriteScreenWithEvents(const CKLNScreenBase& screen);

    CDesignDoc& m_document;
    std::string m_text;     // pending text
    std::string m_buffer;   // the document so far
    std::unique_ptr<qv::platform::IWorkingWindow> m_progress;
    int32_t m_cancel = 0;
};

// The analyser of the patch report: findings become report lines.
class CReportVersionAnalyzer : public CVersionAnalyzer {
public:
    explicit CReportVersionAnalyzer(CProjectReportGenerator& generator) : m_generator(generator) {}
    bool Notify(const std::string& text, int32_t index, int32_t total, int kind) override;

private:
    CProjectReportGenerator& m_generator;
    bool m_first = true;
};
