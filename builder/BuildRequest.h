#pragma once
// The request of one build, and what the unattended road tells the builder.

#include <string>

class CBuildConfig;

class CBuildRequest {
public:
    CBuildRequest() = default;
    virtual ~CBuildRequest() = default;

    // The configuration to build, not owned; nullptr when none was chosen.
    CBuildConfig* BuildConfig = nullptr;
};

// Set by the unattended road (the shell's build switches); the interactive
// build leaves it as it is.
struct CUnattendedBuildMode {
    bool BuildMode = false;     // running an unattended build
    std::string ConstantsPath;  // the /CONST: file, Windows form; empty: none
};
