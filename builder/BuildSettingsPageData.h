#pragma once
// The values of the Build Settings pages without their windows: each page
// keeps copies of what it edits and exchanges them with a build
// configuration (ExchangeConfigData: save true writes the copies into the
// configuration, false reads them from it), plus the page's enabling rules
// and the checks it runs when it is left.

#include "project/BuildConfig.h"
#include "project/BuildConfigList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPatchVersion;
class CProjectData;

// A check that keeps the page open: the message, its caption and icon, and
// which field takes the focus (page-defined; 0 for none).
struct BuildPageCheck {
    bool ok = true;
    std::string text;
    std::string caption;
    bool warning = false;  // else information
    int field = 0;
};

// ---- Output -------------------------------------------------------------------

class CBuildOutputPageData {
public:
    enum Field { kNoField = 0, kOutputFolderField = 1725, kFilenameField = 1726 };

    // The versions list: the project's versions in project order.
    void FillVersions(const std::vector<std::unique_ptr<CPatchVersion>>& versions);
    void ExchangeConfigData(CBuildConfig* config, bool save);
    // The two checks of leaving the page; blanks count as text.
    BuildPageCheck CheckOnLeave() const;

    std::string OutputFolder;
    std::string Filename;
    int Encrypt = 0;
    // The lines of the versions list and their check marks.
    std::vector<std::string> Versions;
    std::vector<bool> Checked;
};

// ---- Code Signing ----------------------------------------------------------------

class CBuildCodeSigningPageData {
public:
    enum Tool { kSignTool = 0, kSignCode = 1 };
    static constexpr const char* kToolNames[2] = {"SignTool.exe", "SignCode.exe"};
    static constexpr const char* kExeFilter = "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||";
    static constexpr const char* kSpcFilter =
        "Software Publisher Certificate Files (*.spc)|*.spc|All Files (*.*)|*.*||";
    static constexpr const char* kPfxFilter =
        "Personal Information Exchange Files (*.pfx)|*.pfx|All Files (*.*)|*.*||";
    static constexpr const char* kPvkFilter = "Private Key Files (*.pvk)|*.pvk|All Files (*.*)|*.*||";

    void ExchangeConfigData(CBuildConfig* config, bool save);
    // The tool, the three paths, the texts and the arguments.
    bool SigningControlsEnabled() const { return CodeSignSetups != 0; }
    // The private key: only SignCode.exe takes one.
    bool KeyFileControlsEnabled() const { return CodeSignSetups != 0 && CodeSigningTool == kSignCode; }
    // The certificate Browse filter by the tool stored last.
    const char* CertificateFilter() const { return CodeSigningTool == kSignCode ? kSpcFilter : kPfxFilter; }

    int CodeSignSetups = 0;
    int CodeSigningTool = 0;  // any value from a file is kept; only 1 means SignCode.exe
    std::string CodeSignLocation;
    std::string CodeSignSPCFile;
    std::string CodeSignPVKFile;
    std::string CodeSignTimeStampURL;
    std::string CodeSignDescription;
    std::string CodeSignDescriptionURL;
    std::string Arguments;
};

// ---- Pre/Post Build ----------------------------------------------------------------

class CBuildPrePostPageData {
public:
    static constexpr const char* kProgramFilter =
        "Executable Files (*.exe;*.com;*.bat)|*.exe;*.com;*.bat|All Files (*.*)|*.*||";

    void ExchangeConfigData(CBuildConfig* config, bool save);

    std::string PreBuildProg;
    std::string PreBuildCmdLine;
    int PreBuildWait = 0;
    std::string PostBuildProg;
    std::string PostBuildCmdLine;
    int PostBuildWait = 0;
};

// ---- Resources ---------------------------------------------------------------------

class CBuildResourcesPageData {
public:
    static constexpr const char* kIconFilter = "Icon Files (*.ico)|*.ico|All Files (*.*)|*.*||";

    void ExchangeConfigData(CBuildConfig* config, bool save);
    bool VersionInfoControlsEnabled() const { return StampResources != 0; }
    bool IconControlsEnabled() const { return UseCustomIcon != 0; }
    // The custom icon asked for without a file; the focus stays.
    BuildPageCheck CheckOnLeave() const;

    int UseCustomIcon = 0;
    std::string CustomIconFile;
    int StampResources = 0;
    std::string ResourceFileVersion;
    std::string ResourceProductVersion;
    std::string ResourceCompanyName;
    std::string ResourceProductName;
    std::string ResourceInternalName;
    std::string ResourceFileDescription;
    std::string ResourceCopyright;
    std::string ResourceTrademarks;
    std::string ResourcePrivateBuild;
    std::string ResourceSpecialBuild;
};

// ---- Constants -----------------------------------------------------------------------

class CBuildConstantsPageData {
public:
    static constexpr const char* kCategory = "Constants";
    static constexpr const char* kNewName = "#NEWCONSTANT#";
    static constexpr const char* kNewValue = "Value";

    struct Row {
        std::string name;
        std::string value;
    };

    // Loading: one row per constant in list order. Storing: each row's
    // value goes to the constant it was loaded from: row i of a name to
    // the i-th constant of that name, so equal names keep their own
    // values. Rows without such a constant change nothing; storing never
    // adds a constant.
    void ExchangeConfigData(CBuildConfig* config, bool save);

    // Across every configuration of the list, in list order.
    static void AddToAll(CBuildConfigList& list, const std::string& name, const std::string& value);
    // The first constant of the name goes from each configuration.
    static void RemoveFromAll(CBuildConfigList& list, const std::string& name);
    // The first constant of the old name gets the new name and value in
    // each configuration.
    static void RenameInAll(CBuildConfigList& list, const std::string& oldName, const std::string& newName,
                            const std::string& value);

    std::vector<Row> Rows;
};

// ---- Optimizations ---------------------------------------------------------------------

class CBuildOptimizationsPageData {
public:
    static constexpr int kThresholdMin = 0, kThresholdMax = 3600;
    static constexpr int kPassesMin = 1, kPassesMax = 10;
    static constexpr const char* kAskOnUncheck = "Do you want to delete all cached files now?";
    static constexpr const char* kAskOnClear = "Are you sure that you want to delete all cached files now?";
    static constexpr const char* kAskCaption = "Confirm";

    void LoadFrom(const CProjectData& project);
    void StoreInto(CProjectData& project) const;

    bool CacheControlsEnabled() const { return CacheDiffFiles != 0 || CacheCompFileSizes != 0; }
    bool MultipassControlsEnabled() const { return MPEnabled != 0; }
    // After a click on a cache option: whether to ask about clearing the
    // cache (both options off, and not while the page opens).
    bool AsksToClearCache(bool opening) const { return !opening && !CacheControlsEnabled(); }

    // The class library's integer check of a field's text: empty when it
    // is an integer within the range, else the message to show.
    static std::string CheckInteger(const std::string& text, int low, int high, int* value = nullptr);

    int CacheDiffFiles = 0;
    int CacheCompFileSizes = 0;
    std::string CacheFolder;
    int MPEnabled = 0;
    int LMOptimization = -1;  // no button chosen
    // Wide enough for any stored value, so OK alone never changes one.
    int64_t MPPasses = 0;
    int64_t MPThreshold = 0;
};
