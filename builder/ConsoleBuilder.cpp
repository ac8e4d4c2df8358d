#include "builder/ConsoleBuilder.h"

#include "builder/BuildDocument.h"

CConsoleBuilder::~CConsoleBuilder() { Flush(); }

void CConsoleBuilder::Log(const std::string& text, int level) {
    CPatchBuilder::Log(text, level);
    if (!WriteToStdout || !Output) return;
    std::fwrite(text.data(), 1, text.size(), Output);
    std::fwrite("\r\n", 1, 2, Output);
    // Detail lines, thousands a second on a large product, go out at least
    // every 50 ms; any other line at once, with all before it.
    m_pending = true;
    if (level != kLogDetail) Flush();
    else FlushIfDue();
}

void CConsoleBuilder::PumpMessages() {
    CPatchBuilder::PumpMessages();
    // A build that waits shows the lines it has.
    FlushIfDue();
}

void CConsoleBuilder::FlushIfDue() {
    if (m_pending && std::chrono::steady_clock::now() - m_lastFlush >= std::chrono::milliseconds(50)) Flush();
}

void CConsoleBuilder::Flush() {
    if (m_pending && Output) std::fflush(Output);
    m_pending = false;
    m_lastFlush = std::chrono::steady_clock::now();
}

bool CConsoleBuilder::IsCancelled() { return Document && Document->BuildingFlag().load() == 0; }

bool CConsoleBuilder::WriteBuildLog() {
    Flush();
    const std::string named = LogFilePath;
    bool written = CPatchBuilder::WriteBuildLog();
    if (!written && !named.empty() && ErrorOutput) {
        std::fprintf(ErrorOutput, "quorvane: could not write the build log %s\n", named.c_str());
        std::fflush(ErrorOutput);
    }
    return written;
}
