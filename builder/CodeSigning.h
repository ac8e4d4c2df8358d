#pragma once
// Signing a built file with the configured code-signing tool: the checks of
// the configured files, the tool's command line and the run with its output
// in the build log.

#include "core/ConsoleProcessRunner.h"

#include <cstdint>
#include <string>

class CBuildConfig;
class CPatchBuilder;

// Hands the signing tool's output to the build log (standard output at
// level 1, standard error at level 2) and stops the tool on a cancel.
class CBuildProcessListener : public CProcessOutputHandler {
public:
    explicit CBuildProcessListener(CPatchBuilder* builder) : m_builder(builder) {}
    bool OnStdOut(const std::string& text) override;
    bool OnStdErr(const std::string& text) override;
    bool IsCancelled() override;
    void OnIdle() override;

private:
    CPatchBuilder* m_builder;  // not owned
};

// CodeSigningTool values.
constexpr int32_t kSignToolExe = 0;
constexpr int32_t kSignCodeExe = 1;

// The tool's arguments for signing file: each switch only when its field is
// set, values in double quotes, then Arguments as they are, then the file.
std::string BuildCodeSignCommandLine(const CBuildConfig& config, const std::string& file);

// Checks the configured files, runs the tool on file and reports a failure
// through the builder: 0 or 7270 to 7274.
int32_t CodeSignFileWithConfig(CPatchBuilder& builder, const CBuildConfig& config, const std::string& file);
