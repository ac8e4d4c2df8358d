#pragma once
// Writes a manifest file into an executable as its manifest resource
// (RT_MANIFEST 1, language 1033).

#include "platform/HostFile.h"

#include <cstdint>
#include <string>

// The existence test of the embedder: an existing file or folder.
using qv::platform::PathExists;

// True on the NT platform; this platform always answers as Windows NT.
bool IsWindowsNT();

class CManifestEmbedder {
public:
    CManifestEmbedder() = default;
    virtual ~CManifestEmbedder() = default;

    // True when the manifest was written into the executable. An empty
    // manifest file is refused: it would stop the program from starting.
    bool Embed(const std::string& executablePath, const std::string& manifestPath);

    // The Windows error code of the last failed step, 0 after construction.
    uint32_t GetLastError() const { return m_lastError; }

private:
    uint32_t m_lastError = 0;
};
