#pragma once
// Resource replacement of the patch stub, done by the platform's PE resource
// editor. The folder argument is kept for the callers and not used. The
// replacements return 0 on success; otherwise non-zero with the failure's
// text in the buffer (cut to bufferSize including its zero).

#include "builder/VersionResourceInfo.h"

#include <string>

// Always 1: the editor works on every build system.
int IsResourceReplaceSupported(const std::string& folder);

// Replaces icon group resourceNumber with the images of an .ico file.
int ReplaceExeIcon(const std::string& folder, const std::string& exePath, const std::string& iconPath,
                   int resourceNumber, char* errorBuffer, int bufferSize);

// Replaces version resource 1: the record's four words, and one string table
// 040904B0 with its ten texts plus FileVersion and ProductVersion as dotted
// texts.
int ReplaceExeVersionResources(const std::string& folder, const std::string& exePath,
                               const VersionResourceInfo* info, char* errorBuffer, int bufferSize);
