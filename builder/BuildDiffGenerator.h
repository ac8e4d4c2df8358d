#pragma once
// The build's diff step: the diff stage reporting to the builder's log,
// progress and error counts, and the archive entries it chose.

#include "builder/DiffGenerator.h"
#include "builder/PatchBuilder.h"

#include <cstdint>

class CBuildDiffGenerator : public CDiffGenerator {
public:
    explicit CBuildDiffGenerator(CPatchBuilder* builder) : m_builder(builder) {}

    bool Notify(const std::string& text, int kind) override;
    bool IsCancelled() override;

    void SetVerbose(bool flag) { m_verbose = flag; }

protected:
    // The front-end keeps its windows alive while the stage waits.
    void Idle() override;

private:
    CPatchBuilder* m_builder = nullptr;  // not owned
    bool m_firstFile = true;
    bool m_verbose = true;
};

// The diff step on the builder's build copy: 0, 3210 (the stage failed) or
// the cancellation code. CPatchBuilder::CreateDiffFiles runs it once it has
// checked the writer and the build configuration.
int32_t RunBuildDiffStep(CPatchBuilder& builder, CZipArchiveWriter& writer, const PreferencesData* prefs);
