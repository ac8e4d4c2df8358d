#pragma once
// Global include scripts: Lua files that the build adds to every patch,
// and the document's list of them.
//
// XML form (one per file, inside the project's GlobalScriptIncludes):
//   <GlobalIncludeScriptFile>
//     <Filename>#QVDIR#\Includes\Scripts\_Global_Functions.lua</Filename>
//     <QXReq>1</QXReq>
//     <BuildConfigs><Cfg>All</Cfg></BuildConfigs>
//   </GlobalIncludeScriptFile>
// ScriptText is never written to XML.
//
// Binary form of a record: DWORD 1 (read and ignored), D QXReq, T Filename,
// T ScriptText, string list BuildConfigs. The list is an object list of
// records tagged with the class CGlobalIncludeLuaFile, schema 1; this is
// what the patch configuration file carries.

#include "core/RuntimeClass.h"
#include "project/ConfigNameSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CSessionVarManager;
class CXmlDocument;

class CGlobalIncludeLuaFile : public CArchivable {
    DECLARE_SERIAL(CGlobalIncludeLuaFile)
public:
    static constexpr const char* kDefaultScriptName = "_Global_Functions.lua";
    static constexpr const char* kDefaultScriptFolder = "#QVDIR#\\Includes\\Scripts\\";

    CGlobalIncludeLuaFile();

    void Serialize(CArchive& ar) override;
    // Adds the child GlobalIncludeScriptFile; 1.
    int WriteXml(CXmlDocument& doc) const;
    // The child GlobalIncludeScriptFile (the current child, else the first
    // of that name); 0 when there is none. Filename and QXReq keep their
    // values when absent; no BuildConfigs gives an empty set.
    int ReadXml(CXmlDocument& doc);
    // Filename through the variables' expansion.
    void ExpandFilename(const CSessionVarManager& variables);

    int32_t QXReq = 0;
    std::string Filename;
    std::string ScriptText;
    ConfigNameSet BuildConfigs;  // "All" when new
};

class CGlobalIncludeScriptList {
public:
    using List = std::vector<std::unique_ptr<CGlobalIncludeLuaFile>>;

    void RemoveAll() { Files.clear(); }
    // Appends the default entry: "_Global_Functions.lua" when a file of that
    // name exists in the current folder, else that name in
    // "#QVDIR#\Includes\Scripts\"; QXReq 1, every configuration.
    void AddDefaultScript();
    // The folder where bare file names are looked up: the stored folder
    // when it exists (trailing backslashes trimmed), else, with a project
    // context, "Includes\Scripts" under the program folder.
    std::string GetScriptsFolder();
    // Loading empties the list first. False when the archive failed.
    bool Serialize(CArchive& ar);

    List Files;
    std::string ScriptsFolder;
};
