#pragma once
// The project's session variables: the list of CSessionVarManager, plus the
// variables of the defaults file that a loaded project lacks and the
// built-in folder and registration variables of this machine (type 0, so
// the project file never stores them).

#include "project/SessionVarManager.h"

#include <string>

class CProjectSessionVarManager : public CSessionVarManager {
public:
    CProjectSessionVarManager() = default;
    ~CProjectSessionVarManager() override;

    // Reads the defaults file into the list, keeping what it holds.
    void LoadDefaults();
    // Appends every variable of the defaults file whose name the list lacks,
    // in the file's order.
    void AddMissingDefaults();
    // The base reading, then AddMissingDefaults whatever it gave; returns
    // the base result.
    bool LoadFromXml(CXmlDocument& doc, bool clear) override;
    // Sets the 33 built-in variables to this machine's values: a variable
    // already present keeps its place and type, a missing one is appended
    // with type 0.
    void RefreshBuiltinValues() override;

    // Path of the defaults file (Data\_default_session_vars.xml beside the
    // program); empty until the document sets it.
    std::string DefaultsFilePath;
};
