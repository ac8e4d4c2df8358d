#pragma once
// The small product the window tests build: the document's first version
// and a "2.0", their files beside the project, one configuration naming
// both and building Fixture.exe into a folder of the test's own.

#include "controls/ui/WxServices.h"
#include "platform/Services.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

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

// A front-end held at its first pump of the diff stage (or the first one
// at which holdWhen holds): there it starts the test's input and goes on
// pumping, with its own pump, until the build is cancelled or settle pumps
// after the input has been sent. So the input arrives while the build
// waits, however fast the machine makes the diffs, and a build that the
// input does not stop runs to its end.
template <class Base>
class CHeldBuilder : public Base {
public:
    using Base::Base;

    void SetStageText(const std::string& text) override {
        Base::SetStageText(text);
        m_inDiffs = text.find("Creating Diff Files") != std::string::npos;
    }
    void PumpMessages() override {
        Base::PumpMessages();
        if (!m_inDiffs || held || (holdWhen && !holdWhen())) return;
        held = true;
        if (whileHeld) whileHeld();
        if (startInput) startInput();
        int after = 0;
        for (int n = 0; n < 3000 && after < settle && !this->IsCancelled(); ++n) {
            Base::PumpMessages();
            if (!inputSent || inputSent()) ++after;
            usleep(10000);
        }
    }
    void PumpOnce() { Base::PumpMessages(); }

    std::function<bool()> holdWhen;    // unset: at the stage's first pump
    std::function<void()> whileHeld;   // the build is in the diff stage
    std::function<void()> startInput;  // the input to send
    std::function<bool()> inputSent;   // unset: sent at once
    int settle = 100;                  // pumps of 10 ms after the input
    bool held = false;

private:
    bool m_inDiffs = false;
};

// A program run beside the test and left running while the test's own
// loop goes on: xdotool, whose input reaches the windows while a build
// pumps. A new start waits for the program started before.
class ProgramBeside {
public:
    ProgramBeside() = default;
    ProgramBeside(const ProgramBeside&) = delete;
    ProgramBeside& operator=(const ProgramBeside&) = delete;
    ~ProgramBeside();
    void Start(const std::vector<std::string>& args);
    // The program has ended (or could not start).
    bool Ended();

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

// The publish wizard running its modal loop, or nullptr.
CPublishWizard* RunningWizard();

} // namespace qvtest
