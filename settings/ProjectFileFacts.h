#pragma once
// What the project file's Statistics page shows: its name, size and times,
// "Unsaved Document" for a project never saved, "Unknown" for a file whose
// status cannot be read.

#include <string>

struct ProjectFileFacts {
    static constexpr const char* kUnsaved = "Unsaved Document";
    static constexpr const char* kUnknown = "Unknown";
    static constexpr const char* kTimeFormat = "%A, %B %d, %Y - %H:%M:%S";

    std::string FileName;  // the path, or kUnsaved
    std::string Size;      // whole bytes in decimal
    std::string Created;
    std::string Modified;
    std::string Accessed;
};

// path: the project's file (Windows form), empty when never saved.
ProjectFileFacts ReadProjectFileFacts(const std::string& path);
