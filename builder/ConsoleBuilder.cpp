#include "builder/ConsoleBuilder.h"

#include "builder/BuildDocument.h"

void CConsoleBuilder::Log(const std::string& text, int level) {
    CPatchBuilder::Log(text, level);
    if (!WriteToStdout || !Output) return;
    std::fwrite(text.data(), 1, text.size(), Output);
    std::fwrite("\r\n", 1, 2, Output);
    std::fflush(Output);
}

bool CConsoleBuilder::IsCancelled() { return Document && Document->BuildingFlag().load() == 0; }

bool CConsoleBuilder::WriteBuildLog() {
    const std::string named = LogFilePath;
    bool written = CPatchBuilder::WriteBuildLog();
    if (!written && !named.empty() && ErrorOutput) {
        std::fprintf(ErrorOutput, "quorvane: could not write the build log %s\n", named.c_str());
        std::fflush(ErrorOutput);
    }
    return written;
}
