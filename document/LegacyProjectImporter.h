#pragma once
// Imports a 1.0 project file: its versions and their file entries become
// versions and entries of the project document; everything else of the old
// project is read and dropped.

#include "document/LegacyProjectFile.h"

#include <cstdint>
#include <memory>
#include <string>

class CDesignDoc;
class CPatchVersion;
class CSetupFileData;
namespace qv::platform {
class IProgressWindow;
}

class CLegacyProjectImporter {
public:
    // Results of Import.
    static constexpr int kDone = 0;
    static constexpr int kOpenFailed = 1;
    static constexpr int kReadFailed = 2;
    static constexpr int kCancelled = 3;

    explicit CLegacyProjectImporter(CDesignDoc& document);
    virtual ~CLegacyProjectImporter();
    CLegacyProjectImporter(const CLegacyProjectImporter&) = delete;
    CLegacyProjectImporter& operator=(const CLegacyProjectImporter&) = delete;

    // Path in Windows form. Called once per importer.
    int Import(const std::string& path);

    bool ShouldContinue(int status) const { return status == 0 && m_cancel == 0; }
    // Shows nothing; the text goes to the warning log so a failed import
    // can be told apart there.
    virtual void ReportMessage(const std::string& text, int kind, int code);
    void DestroyProgressWindow();
    int ConvertVersions();
    int ConvertFileSet(const CFileSet& set);
    int AddConvertedFile(const CArchivable* object, CPatchVersion* version);
    std::unique_ptr<CSetupFileData> ConvertFileInfo(const CPFFileInfo& info);
    static std::string MapLegacyVariables(const std::string& text);

    const CLegacyProjectFile& GetLegacyProject() const { return m_project; }

private:
    CDesignDoc& m_document;
    std::unique_ptr<qv::platform::IProgressWindow> m_progress;
    CLegacyProjectFile m_project;
    int32_t m_cancel = 0;
};
