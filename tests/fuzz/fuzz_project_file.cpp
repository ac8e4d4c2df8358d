// The project file: the input is a .qv2 file read into a set of project
// parts. Whatever reads must save, and the saved file must read back and
// save to the same bytes.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "project/BuildConfigList.h"
#include "project/PatchVersion.h"
#include "project/ProjectData.h"
#include "project/ProjectSessionVarManager.h"
#include "document/ProjectXmlSerializer.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "settings/DuringInstallingScreenData.h"
#include "core/XmlDocument.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Holds one set of project parts and moves it to and from disk through a serializer that works on
// pointers to them. The entry point makes two rounds: the input is loaded into one set and saved
// as a.qv2, which is loaded into a second set and saved as b.qv2. Only the two saved files are
// compared, so the first load may drop or normalise input, but the second round must change
// nothing.
struct Parts {
    std::vector<std::unique_ptr<CPatchVersion>> versions;
    CDuringInstallingScreenData during;
    CKLNScreenList before, after;
    CProjectData project;
    CKLNLanguageMapPtrList languages;
    CProjectSessionVarManager vars;
    CBuildConfigList configs;
    CGlobalIncludeScriptList includes;

    // The bundle holds addresses of this object's members, so it must not be used after the Parts
    // is gone.
    CKLNDocSerializeData Bundle() {
        CKLNDocSerializeData b;
        b.VersionList = &versions;
        b.DuringInstallScreens = &during;
        b.BeforeInstallScreens = &before;
        b.AfterInstallScreens = &after;
        b.ProjectSettings = &project;
        b.LanguageList = &languages;
        b.ProjectSessionVars = &vars;
        b.BuildConfigurationList = &configs;
        b.IncludeScriptList = &includes;
        return b;
    }
};

bool Load(Parts& parts, const std::string& path) {
    CKLNDocSerializeData bundle = parts.Bundle();
    CProjectXmlSerializer serializer;
    // Init gets the address of a local; the bundle is declared first and so outlives the
    // serializer.
    serializer.Init(&bundle);
    return serializer.Load(path) != 0;
}

void Save(Parts& parts, const std::string& path) {
    CKLNDocSerializeData bundle = parts.Bundle();
    CProjectXmlSerializer serializer;
    serializer.Init(&bundle);
    if (!serializer.Save(path)) qvfuzz::Fail("a project that was read does not save: " + serializer.GetLastError());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set on the first input only, before any Parts is built, so later lookups of these variables
    // find the scratch folders.
    static const bool once = [] {
        setenv("XDG_CONFIG_HOME", qvfuzz::ScratchHostPath("config").c_str(), 1);
        setenv("QUORVANE_CSIDL_05", qvfuzz::ScratchHostPath("docs").c_str(), 1);
        return true;
    }();
    (void)once;
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    qvfuzz::ClearScratch();
    const std::string in = qvfuzz::WriteScratch("in.qv2", qvfuzz::Bytes(data, size));

    Parts first;
    // Input that does not load ends the run normally; from here on a refusal is a failure.
    if (!Load(first, in)) return 0;
    const std::string a = qvfuzz::ScratchWinPath("a.qv2"), b = qvfuzz::ScratchWinPath("b.qv2");
    Save(first, a);
    // A fresh set, so values still held in the first cannot hide something the saved file lost.
    Parts second;
    if (!Load(second, a)) qvfuzz::Fail("a saved project does not read back");
    Save(second, b);
    std::string bytesA, bytesB;
    {
        CXmlDocument da, db;
        da.LoadFile(a);
        db.LoadFile(b);
        bytesA = da.GetDocument();
        bytesB = db.GetDocument();
    }
    if (bytesA != bytesB) qvfuzz::Fail("a saved project reads back differently");
    return 0;
}
