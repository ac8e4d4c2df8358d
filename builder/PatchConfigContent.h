/*
 * Holds the owning objects for a configuration file together with a PatchConfigurationParts whose
 * pointers lead to them, so one SerializePatchConfiguration call on a loading archive fills them
 * in place.
 */
#pragma once
// Every part of a patch configuration file, owned: what reading one back
// fills (the patch inspector, tests).

#include "builder/EmbeddedFontCollection.h"
#include "builder/PatchConfigFile.h"
#include "project/PatchVersion.h"
#include "project/ProjectData.h"
#include "project/SessionVarManager.h"
#include "project/SetupFileData.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/ImageInfo.h"

#include <memory>
#include <vector>

struct CPatchConfigurationContent {
    CPatchConfigurationContent() = default;
    // A copied parts member would still point into the source object, so copying is ruled out.
    CPatchConfigurationContent(const CPatchConfigurationContent&) = delete;
    CPatchConfigurationContent& operator=(const CPatchConfigurationContent&) = delete;

    CGlobalIncludeScriptList scripts;
    std::vector<std::unique_ptr<CPatchVersion>> versions;
    std::vector<std::unique_ptr<CKLNScreenBase>> before, after;
    CDuringInstallingScreenData during;
    CSessionVarManager variables;
    CProjectData project;
    CImageInfoList images;
    CEmbeddedFontCollection fonts;
    std::vector<std::unique_ptr<CKLNLanguageFile>> languages;
    std::vector<std::unique_ptr<CSetupFileData>> legacy;
    // Filled by position: the order must match the fields of PatchConfigurationParts. Swapping
    // before and after would still compile. The 0 is the starting buildTime.
    PatchConfigurationParts parts{&scripts, &versions, &before, &during,    &after, &variables,
                                  &project, &images,   &fonts,  &languages, 0,      &legacy};
};
