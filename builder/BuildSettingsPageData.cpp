/*
 * Copies settings between plain page fields and a build configuration, with one function for both
 * directions so that loading and storing cover the same fields. A false save flag fills the page,
 * a true one writes it back, and a null configuration makes the exchange do nothing. The output
 * page needs its version list filled before either direction, since its check marks belong to the
 * lines by index. The optimization values go to and from the project instead, and the checks hand
 * back a message without showing it.
 */
#include "builder/BuildSettingsPageData.h"

#include "project/PatchVersion.h"
#include "project/ProjectData.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// The casts let the page hold a value in another type than the configuration does; for a string
// they make a plain copy.
template <typename Field, typename Copy>
void Exchange(Field& field, Copy& copy, bool save) {
    if (save) field = static_cast<Field>(copy);
    else copy = static_cast<Copy>(field);
}

// 0 or 1 from the page; anything else from a file shows as checked.
template <typename Field>
void ExchangeFlag(Field& field, int& copy, bool save) {
    // A stored 5 loads as 1 and is written back as 1, so saving an untouched page can change the
    // number but not whether the option is on.
    if (save) field = static_cast<Field>(copy != 0 ? 1 : 0);
    else copy = field != 0 ? 1 : 0;
}

} // namespace

// ---- Output -------------------------------------------------------------------

void CBuildOutputPageData::FillVersions(const std::vector<std::unique_ptr<CPatchVersion>>& versions) {
    Versions.clear();
    for (const auto& version : versions)
        if (version) Versions.push_back(version->VersionName);
    // Null versions got no line above, so the marks are sized from the finished list and not from
    // the argument.
    Checked.assign(Versions.size(), false);
}

void CBuildOutputPageData::ExchangeConfigData(CBuildConfig* config, bool save) {
    if (!config) return;
    Exchange(config->OutputFolder, OutputFolder, save);
    Exchange(config->Filename, Filename, save);
    ExchangeFlag(config->EncryptArchiveData, Encrypt, save);
    // Gives every line a mark, added ones unchecked, so both index loops below stay within bounds.
    Checked.resize(Versions.size(), false);
    if (save) {
        // Names that no line shows are dropped.
        config->VersionsInBuild.clear();
        for (size_t i = 0; i < Versions.size(); ++i)
            if (Checked[i]) config->VersionsInBuild.push_back(Versions[i]);
        return;
    }
    const auto& inBuild = config->VersionsInBuild;
    // Every mark is overwritten, so none carries over from a configuration shown before. Lines
    // with equal names get the same mark.
    for (size_t i = 0; i < Versions.size(); ++i)
        Checked[i] = std::find(inBuild.begin(), inBuild.end(), Versions[i]) != inBuild.end();
}

BuildPageCheck CBuildOutputPageData::CheckOnLeave() const {
    // The folder is tested first, so when both fields are empty only the folder is reported and
    // takes the focus.
    if (OutputFolder.empty())
        return {false, "The output folder cannot be empty.", "Notice", true, kOutputFolderField};
    if (Filename.empty()) return {false, "The patch filename cannot be empty.", "Notice", true, kFilenameField};
    return {};
}

// ---- Code Signing ----------------------------------------------------------------

void CBuildCodeSigningPageData::ExchangeConfigData(CBuildConfig* config, bool save) {
    if (!config) return;
    ExchangeFlag(config->CodeSignSetups, CodeSignSetups, save);
    Exchange(config->CodeSigningTool, CodeSigningTool, save);
    Exchange(config->CodeSignLocation, CodeSignLocation, save);
    Exchange(config->CodeSignSPCFile, CodeSignSPCFile, save);
    Exchange(config->CodeSignPVKFile, CodeSignPVKFile, save);
    Exchange(config->CodeSignTimeStampURL, CodeSignTimeStampURL, save);
    Exchange(config->CodeSignDescription, CodeSignDescription, save);
    Exchange(config->CodeSignDescriptionURL, CodeSignDescriptionURL, save);
    Exchange(config->Arguments, Arguments, save);
}

// ---- Pre/Post Build ----------------------------------------------------------------

void CBuildPrePostPageData::ExchangeConfigData(CBuildConfig* config, bool save) {
    if (!config) return;
    Exchange(config->PreBuildProg, PreBuildProg, save);
    Exchange(config->PreBuildCmdLine, PreBuildCmdLine, save);
    ExchangeFlag(config->PreBuildWait, PreBuildWait, save);
    Exchange(config->PostBuildProg, PostBuildProg, save);
    Exchange(config->PostBuildCmdLine, PostBuildCmdLine, save);
    ExchangeFlag(config->PostBuildWait, PostBuildWait, save);
}

// ---- Resources ---------------------------------------------------------------------

void CBuildResourcesPageData::ExchangeConfigData(CBuildConfig* config, bool save) {
    if (!config) return;
    ExchangeFlag(config->UseCustomIcon, UseCustomIcon, save);
    Exchange(config->CustomIconFile, CustomIconFile, save);
    ExchangeFlag(config->StampResources, StampResources, save);
    Exchange(config->ResourceFileVersion, ResourceFileVersion, save);
    Exchange(config->ResourceProductVersion, ResourceProductVersion, save);
    Exchange(config->ResourceCompanyName, ResourceCompanyName, save);
    Exchange(config->ResourceProductName, ResourceProductName, save);
    Exchange(config->ResourceInternalName, ResourceInternalName, save);
    Exchange(config->ResourceFileDescription, ResourceFileDescription, save);
    Exchange(config->ResourceCopyright, ResourceCopyright, save);
    Exchange(config->ResourceTrademarks, ResourceTrademarks, save);
    Exchange(config->ResourcePrivateBuild, ResourcePrivateBuild, save);
    Exchange(config->ResourceSpecialBuild, ResourceSpecialBuild, save);
}

BuildPageCheck CBuildResourcesPageData::CheckOnLeave() const {
    // A path is required only while the option is on; whether the file exists is not tested here.
    if (UseCustomIcon != 0 && CustomIconFile.empty())
        return {false, "To use the custom icon option, you must enter an icon file.", "Notice", false, 0};
    return {};
}

// ---- Constants -----------------------------------------------------------------------

void CBuildConstantsPageData::ExchangeConfigData(CBuildConfig* config, bool save) {
    if (!config) return;
    if (!save) {
        Rows.clear();
        for (const auto& var : config->Vars)
            if (var) Rows.push_back({var->Name, var->Value});
        return;
    }
    std::map<std::string, size_t> seen;  // rows of each name so far
    for (const Row& row : Rows) {
        // Takes the number of earlier rows with this name, then counts this row. For rows A=1,
        // B=5, A=2 the skips are 0, 0 and 1, so the last row passes over the first A and sets the
        // second.
        size_t skip = seen[row.name]++;
        for (const auto& var : config->Vars) {
            if (!var || var->Name != row.name) continue;
            if (skip-- == 0) {
                var->Value = row.value;
                break;
            }
        }
    }
}

void CBuildConstantsPageData::AddToAll(CBuildConfigList& list, const std::string& name, const std::string& value) {
    // Each configuration gets its own object, so a later edit in one leaves the others alone. A
    // name already present is not looked for.
    for (const auto& config : list.Configs)
        if (config) config->Vars.push_back(std::make_unique<CBCVar>(name, value));
}

void CBuildConstantsPageData::RemoveFromAll(CBuildConfigList& list, const std::string& name) {
    for (const auto& config : list.Configs)
        if (config) config->RemoveConstant(name);
}

void CBuildConstantsPageData::RenameInAll(CBuildConfigList& list, const std::string& oldName,
                                          const std::string& newName, const std::string& value) {
    for (const auto& config : list.Configs)
        if (config) config->RenameConstant(oldName, newName, &value);
}

// ---- Optimizations ---------------------------------------------------------------------

void CBuildOptimizationsPageData::LoadFrom(const CProjectData& project) {
    CacheDiffFiles = project.CacheDiffFiles != 0 ? 1 : 0;
    CacheCompFileSizes = project.CacheCompFileSizes != 0 ? 1 : 0;
    CacheFolder = project.CacheFolder;
    MPEnabled = project.MPEnabled != 0 ? 1 : 0;
    LMOptimization = project.LMOptimization;
    MPPasses = project.MPPasses;
    MPThreshold = project.MPThreshold;
}

void CBuildOptimizationsPageData::StoreInto(CProjectData& project) const {
    project.CacheDiffFiles = CacheDiffFiles != 0 ? 1 : 0;
    project.CacheCompFileSizes = CacheCompFileSizes != 0 ? 1 : 0;
    project.CacheFolder = CacheFolder;
    project.MPEnabled = MPEnabled != 0 ? 1 : 0;
    project.LMOptimization = LMOptimization;
    // The page keeps 64 bits, so this cast would wrap a negative number or one above 4294967295;
    // typed input has to pass its range check before it is stored.
    project.MPPasses = static_cast<uint32_t>(MPPasses);
    project.MPThreshold = static_cast<uint32_t>(MPThreshold);
}

// Parses by hand so that the whole text must be a number: blanks around it and one sign are
// accepted, anything else is refused. For " -12 " the sign is consumed, 12 is built digit by digit
// and then negated. On failure the caller's value is left untouched.
std::string CBuildOptimizationsPageData::CheckInteger(const std::string& text, int low, int high, int* value) {
    static const std::string kNotInteger = "Please enter an integer.";
    size_t at = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    // Must come before the text is indexed, as empty or blank text has no first position.
    if (at == std::string::npos) return kNotInteger;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    // A lone sign leaves no digits and is refused here; otherwise it would pass as 0.
    if (at > end) return kNotInteger;
    long long n = 0;
    for (; at <= end; ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return kNotInteger;
        n = n * 10 + (c - '0');
        // Tested after each digit, so the next multiplication starts from at most INT_MAX and
        // cannot overflow the long long, however long the text is.
        if (n > INT_MAX) return kNotInteger;
    }
    if (negative) n = -n;
    if (n < low || n > high)
        return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
    if (value) *value = static_cast<int>(n);
    return {};
}
