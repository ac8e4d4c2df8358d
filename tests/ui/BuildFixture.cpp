#include "tests/ui/BuildFixture.h"

#include "builder/ui/PublishWizard.h"
#include "controls/ui/UiPump.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "project/BuildConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/toplevel.h>

extern char** environ;

namespace qvtest {

std::string NoiseBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same run everywhere. The top
        // byte is taken because the low bits repeat quickly: seed 7 becomes 1025555898, whose top
        // byte is 61.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::vector<FixtureFile> NoiseProduct(const std::string& first, size_t size, size_t grown) {
    const std::string oldData = NoiseBytes(size, 7);
    std::string newData = oldData;
    // Same-length overwrites leave later offsets unshifted: a size of 10000 changes 16 bytes at 0,
    // 4096 and 8192. A size of 64 or less changes nothing.
    for (size_t at = 0; at + 64 < newData.size(); at += 4096)
        newData.replace(at, 16, NoiseBytes(16, static_cast<uint32_t>(at)));
    newData += NoiseBytes(grown, 11);
    return {{first, "app.exe", "the first app"},
            {first, "data.bin", oldData},
            {"2.0", "app.exe", "the second app, a little longer"},
            {"2.0", "data.bin", newData}};
}

std::string FirstVersion(CDesignDoc& doc) { return doc.Versions.front()->VersionName; }

void MakeBuildFixture(CDesignDoc& doc, const TempDir& dir, const TempDir& out,
                      const std::vector<FixtureFile>& files) {
    while (doc.Versions.size() > 1) doc.RemoveVersion(doc.Versions.back()->VersionName);
    const std::string first = FirstVersion(doc);
    ASSERT_TRUE(doc.AddVersion("2.0"));
    for (const FixtureFile& f : files) {
        ASSERT_TRUE(doctest::MakeHostDirs(dir.hostPath(f.version)));
        ASSERT_TRUE(WriteHostFile(dir.hostPath(f.version + "/" + f.name), f.bytes));
        doc.FindVersion(f.version)->Files.push_back(VersionFileEntry(doc, f.version, f.name, f.name == "app.exe"));
    }
    CBuildConfig& config = *doc.BuildConfigs.Configs[0];
    config.OutputFolder = out.win();
    config.Filename = "Fixture.exe";
    config.VersionsInBuild = {first, "2.0"};
    doc.Preferences.BuildConfirm = 0;
    doc.Preferences.AutoSaveEnabled = 0;
    doc.Preferences.OpenFolderAfterBuild = 0;
    doc.Preferences.VersionOrder = 0;
    ASSERT_TRUE(doc.DoSave(dir.winPath("Fixture.qv2")));
}

void RealPumpServices::Pump(qv::platform::PumpMode mode) {
    RecordingServices::Pump(mode);
    RunUiPump(mode);
}

int RealPumpServices::Ask(const qv::platform::PromptRequest& request) {
    if (!realPrompts) return RecordingServices::Ask(request);
    // The base's Ask is bypassed here, so the request is recorded by hand, before the question
    // opens.
    prompts.push_back(request);
    return m_wx.Ask(request);
}

ProgramBeside::~ProgramBeside() {
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

void ProgramBeside::Start(const std::vector<std::string>& args) {
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A failed spawn leaves the pid unspecified; -1 keeps later waits off it and makes Ended true.
    if (posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    m_started = true;
}

bool ProgramBeside::Ended() {
    // WNOHANG returns 0 while the child runs. Once reaped, the pid is forgotten, since the system
    // may reuse it.
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
    return m_started && m_pid <= 0;
}

CPublishWizard* RunningWizard() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<CPublishWizard*>(window); wizard && wizard->IsModal()) return wizard;
    return nullptr;
}

} // namespace qvtest
