#pragma once
// The patch configuration file's twelve parts in their order, written by
// the build and read back by the patch inspector through one function.

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CDuringInstallingScreenData;
class CEmbeddedFontCollection;
class CGlobalIncludeScriptList;
class CImageInfoList;
class CKLNLanguageFile;
class CKLNScreenBase;
class CPatchVersion;
class CProjectData;
class CSessionVarManager;
class CSetupFileData;

struct PatchConfigurationParts {
    CGlobalIncludeScriptList* globalIncludeScripts;
    std::vector<std::unique_ptr<CPatchVersion>>* versions;
    std::vector<std::unique_ptr<CKLNScreenBase>>* beforeScreens;
    CDuringInstallingScreenData* duringScreens;
    std::vector<std::unique_ptr<CKLNScreenBase>>* afterScreens;
    CSessionVarManager* sessionVariables;
    CProjectData* projectData;
    CImageInfoList* images;
    CEmbeddedFontCollection* embeddedFonts;
    std::vector<std::unique_ptr<CKLNLanguageFile>>* languageFiles;
    int64_t buildTime;  // seconds since 1970 (UTC), stored in 32 bits
    std::vector<std::unique_ptr<CSetupFileData>>* legacyFiles;
};

// Stores or loads the parts in order; the caller checks the archive.
void SerializePatchConfiguration(CArchive& ar, PatchConfigurationParts& parts);
