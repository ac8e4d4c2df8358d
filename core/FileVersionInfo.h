#pragma once
// Version texts from the version resource of a file. An empty text means
// "no version".

#include <string>

namespace qv::platform { struct PeVersionInfo; }

// The version resource of a file: number 1, the neutral or US English
// language first, else the first one there is; false when there is none.
bool LoadFileVersionResource(const std::string& path, qv::platform::PeVersionInfo& info);

class CFileVersionInfo {
public:
    CFileVersionInfo() = default;
    virtual ~CFileVersionInfo() = default;

    // The file version of the fixed part, "%d.%d.%d.%d".
    std::string GetFileVersion(const std::string& path);
    // ProductVersion of the first language, else the fixed product version.
    std::string GetProductVersion(const std::string& path);
    // PrivateBuild of the first language.
    std::string GetPrivateBuild(const std::string& path);
};
