#pragma once
// The project file (.qv2): one XML document with the root DocumentData,
// no declaration and no byte-order mark, holding the header and the
// sections of the project in a fixed order. The bundle points at the parts
// of the document; the serializer writes them to a file or fills them from
// one, each section through the class that owns it.

#include "core/RuntimeClass.h"
#include "project/PatchVersion.h"
#include "screens/ScreenLanguages.h"
#include "screens/ScreenListXml.h"

#include <memory>
#include <string>
#include <vector>

class CBuildConfigList;
class CDuringInstallingScreenData;
class CGlobalIncludeScriptList;
class CPatchVersion;
class CProjectData;
class CSessionVarManager;
class CXmlDocument;

// Pointers to the parts of a project; none is owned. All null when made.
class CKLNDocSerializeData : public CArchivable {
    DECLARE_DYNCREATE(CKLNDocSerializeData)
public:
    std::vector<std::unique_ptr<CPatchVersion>>* VersionList = nullptr;
    CDuringInstallingScreenData* DuringInstallScreens = nullptr;
    CKLNScreenList* BeforeInstallScreens = nullptr;
    CKLNScreenList* AfterInstallScreens = nullptr;
    CProjectData* ProjectSettings = nullptr;
    CKLNLanguageMapPtrList* LanguageList = nullptr;
    CSessionVarManager* ProjectSessionVars = nullptr;
    CBuildConfigList* BuildConfigurationList = nullptr;
    CGlobalIncludeScriptList* IncludeScriptList = nullptr;
};

class CProjectXmlSerializer {
public:
    static constexpr const char* kProductId = "{A9481884-10F4-4345-AEF9-D74B4E41AB1F}";
    static constexpr const char* kProductType = "Commercial";

    CProjectXmlSerializer() = default;
    virtual ~CProjectXmlSerializer() = default;

    // Unbinds and clears the error; binds object when it is a bundle.
    void Init(CArchivable* object);
    // Writes the bound project to the file. The document is built in memory
    // but for the versions' entries, which are written straight into the
    // file; the file is written beside the target and renamed over it once
    // whole, so a failure leaves an existing file whole. Nonzero on success.
    int Save(const std::string& fileName);
    // Fills the bound parts from the file and sets FileProductVersion.
    // Nonzero on success.
    int Load(const std::string& fileName);
    std::string GetLastError() const { return m_lastError; }
    // The section whose reader or writer failed without an error text
    // (Versions, ProjectData, ...); empty otherwise.
    std::string GetFailedSection() const { return m_failedSection; }

    // The program version the document writes into ProductVersion.
    std::string ProductVersion = "3.0.0.0";
    // ProductVersion of the last file read; empty until one had it.
    std::string FileProductVersion;
    // When set, Load reads the versions' entries through it
    // (CPatchVersion::ReadXml) and Save makes their text through it.
    CPatchVersion::ForEachRange EntryRanges;

private:
    // Everything but the versions, which WriteFile adds in place of the
    // empty element `versions`.
    bool BuildDocument(CXmlDocument& doc, int& versions);
    bool WriteFile(const CXmlDocument& doc, int versions, const std::string& fileName) const;
    bool ReadSections(CXmlDocument& doc);
    bool Fail(const char* text);
    bool FailSection(const char* section);

    int32_t m_initialised = 0;
    CKLNDocSerializeData* m_bundle = nullptr;
    std::string m_lastError;
    std::string m_failedSection;
};
