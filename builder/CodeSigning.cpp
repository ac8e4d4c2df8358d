/*
 * Signs one file by running an external tool described by the build configuration.
 * CodeSignFileWithConfig checks the configured paths first, so a missing file gets its own message
 * before any process starts. It then builds the argument line and runs the tool with a
 * CBuildProcessListener, which passes output to the builder's log and the builder's cancel state
 * back to the runner.
 */
#include "builder/CodeSigning.h"

#include "builder/BuildErrors.h"
#include "builder/PatchBuilder.h"
#include "platform/HostFile.h"
#include "project/BuildConfig.h"

namespace qp = qv::platform;

bool CBuildProcessListener::OnStdOut(const std::string& text) {
    // Text arriving after a cancel is dropped, and false tells the runner so.
    if (m_builder->IsCancelled()) return false;
    m_builder->Log(text, CPatchBuilder::kLogDetail);
    return true;
}

bool CBuildProcessListener::OnStdErr(const std::string& text) {
    if (m_builder->IsCancelled()) return false;
    m_builder->Log(text, CPatchBuilder::kLogError);
    return true;
}

bool CBuildProcessListener::IsCancelled() {
    return m_builder->IsCancelled();
}

void CBuildProcessListener::OnIdle() {
    // In a console build this also flushes detail lines held back by the 50 ms rule.
    m_builder->PumpMessages();
}

namespace {

void AddSwitch(std::string& line, const char* name, const std::string& value) {
    // An empty value drops the switch too, so no switch is left to take the next part as its
    // value.
    if (value.empty()) return;
    line += " ";
    line += name;
    line += " \"" + value + "\"";
}

} // namespace

std::string BuildCodeSignCommandLine(const CBuildConfig& config, const std::string& file) {
    std::string line;
    if (config.CodeSigningTool == kSignCodeExe) {
        if (!config.CodeSignSPCFile.empty()) line = "/spc \"" + config.CodeSignSPCFile + "\"";
        AddSwitch(line, "/v", config.CodeSignPVKFile);
        AddSwitch(line, "/n", config.CodeSignDescription);
        AddSwitch(line, "/i", config.CodeSignDescriptionURL);
        AddSwitch(line, "/t", config.CodeSignTimeStampURL);
    } else {
        line = "sign";
        AddSwitch(line, "/f", config.CodeSignSPCFile);
        AddSwitch(line, "/d", config.CodeSignDescription);
        AddSwitch(line, "/du", config.CodeSignDescriptionURL);
        AddSwitch(line, "/t", config.CodeSignTimeStampURL);
    }
    if (!config.Arguments.empty()) line += " " + config.Arguments;
    // Always appended, so line is never empty when its first character is read below. With only
    // Arguments "/a", SignCode gets " /a "file"" and loses the leading space.
    line += " \"" + file + "\"";
    // A SignCode line without a certificate starts with its next part.
    if (line[0] == ' ') line.erase(0, 1);
    return line;
}

int32_t CodeSignFileWithConfig(CPatchBuilder& builder, const CBuildConfig& config, const std::string& file) {
    if (!qp::IsExistingFile(config.CodeSignLocation)) {
        return builder.Report(BuildMessage::CodeSignToolMissing, config.CodeSignLocation);
    }
    if (!config.CodeSignSPCFile.empty()) {
        if (!qp::IsExistingFile(config.CodeSignSPCFile)) {
            return builder.Report(BuildMessage::CodeSignCertificateMissing, config.CodeSignSPCFile);
        }
    } else if (config.Arguments.empty()) {
        // Without a certificate file, non-empty Arguments are accepted unchecked, as they may
        // select one.
        return builder.Report(BuildMessage::CodeSignCertificateUndefined);
    }
    // Only SignCode takes a separate key file; the other tool's line never uses CodeSignPVKFile.
    if (config.CodeSigningTool == kSignCodeExe) {
        if (!config.CodeSignPVKFile.empty()) {
            if (!qp::IsExistingFile(config.CodeSignPVKFile)) {
                return builder.Report(BuildMessage::CodeSignKeyMissing, config.CodeSignPVKFile);
            }
        } else if (config.Arguments.empty()) {
            return builder.Report(BuildMessage::CodeSignKeyUndefined);
        }
    }
    if (!qp::IsExistingFile(file)) return builder.Report(BuildMessage::CodeSignOutputMissing, file);

    CBuildProcessListener listener(&builder);
    CConsoleProcessRunner runner;
    uint32_t exitCode = 0;
    const uint32_t run = runner.Run(listener, config.CodeSignLocation, BuildCodeSignCommandLine(config, file), "",
                                    &exitCode, nullptr);
    // Either a failed run or a non-zero exit code fails the signing; the message carries both.
    if (run != 0 || exitCode != 0) {
        return builder.Report(BuildMessage::CodeSignToolFailed, static_cast<int>(run), static_cast<int>(exitCode));
    }
    return 0;
}
