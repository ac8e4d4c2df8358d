#pragma once
// The small product the window tests build: the document's first version
// and a "2.0", their files beside the project, one configuration naming
// both and building Fixture.exe into a folder of the test's own.

#include "controls/ui/WxServices.h"
#include "platform/Services.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CPublishWizard;

namespace qvtest {

class TempDir;

struct FixtureFile {
    std::string version;
    std::string name;
    std::string bytes;
};

// Bytes that compress and diff like a program's: a fixed pseudo-random run.
std::string NoiseBytes(size_t size, uint32_t seed);

// app.exe and data.bin in the first version and in 2.0, data.bin of size
// bytes changed here and there in 2.0 and grown by grown bytes.
std::vector<FixtureFile> NoiseProduct(const std::string& first, size_t size, size_t grown = 0);

// Writes the files under dir (a folder per version), lists them in their
// versions (app.exe the key file), keeps only the first version and 2.0,
// points the first configuration at out, turns off the build's questions,
// the autosave and the output folder's opening, and saves the project as
// dir\Fixture.qv2. Fails the test (fatally) where a step fails.
void MakeBuildFixture(CDesignDoc& doc, const TempDir& dir, const TempDir& out,
                      const std::vector<FixtureFile>& files);

// The document's first version's name, as MakeBuildFixture keeps it.
std::string FirstVersion(CDesignDoc& doc);

// The tests' recording prompts with the program's own pump in place of the
// recording one; with realPrompts the prompts are recorded and shown as the
// program shows them.
class RealPumpServices : public qv::platform::RecordingServices {
public:
    explicit RealPumpServices(bool realPrompts = false) : realPrompts(realPrompts) {}
    void Pump(qv::platform::PumpMode mode) override;
    int Ask(const qv::platform::PromptRequest& request) override;
    bool realPrompts;

private:
    CWxServices m_wx;
};

// The publish wizard running its modal loop, or nullptr.
CPublishWizard* RunningWizard();

} // namespace qvtest
