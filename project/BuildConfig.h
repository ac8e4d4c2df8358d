#pragma once
// A build configuration: the versions a patch covers, its file name and
// folder, the programs run around the build, code signing, icon, version
// resource texts and the configuration's design-time constants.
//
// Binary form (also inside every patch): DWORD 1, then the fields in the
// order of Serialize below. XML form: element BuildConfig, children in the
// order of WriteXml; the reader looks every child up by name.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

// One design-time constant of a configuration ("#NAME#" and its value).
class CBCVar : public CArchivable {
    DECLARE_SERIAL(CBCVar)
public:
    CBCVar() = default;
    CBCVar(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}

    // Adds the child BCVar with Name and Value.
    bool WriteXml(CXmlDocument& doc) const;
    // The child BCVar (the current child, else the first of that name);
    // false when there is none. Missing values stay as they are.
    bool ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    std::string Name;   // with its delimiters; compared case-sensitively
    std::string Value;
};

class CBuildConfig : public CArchivable {
    DECLARE_SERIAL(CBuildConfig)
public:
    // The defaults; some come from the open project's preferences and
    // program version (through the project context).
    CBuildConfig();
    CBuildConfig(const CBuildConfig&) = delete;
    CBuildConfig& operator=(const CBuildConfig&) = delete;

    // The first constant of that name gets the value; with none and add
    // set, a new constant is appended.
    void SetConstant(const std::string& name, const std::string& value, bool add);
    // Removes the first constant of that name.
    void RemoveConstant(const std::string& name);
    // The first constant of the old name gets the new name, and the new
    // value when one is given. False when there is none.
    bool RenameConstant(const std::string& oldName, const std::string& newName,
                        const std::string* newValue = nullptr);
    // The first constant of that name, or nullptr.
    CBCVar* FindConstant(const std::string& name) const;

    bool WriteXml(CXmlDocument& doc) const;
    // The child BuildConfig (the current child, else the first of that
    // name); false when there is none. Missing children keep their values.
    bool ReadXml(CXmlDocument& doc);
    // Loading empties both lists first.
    void Serialize(CArchive& ar) override;

    std::string Name;
    std::string Filename = "patch.exe";
    std::string OutputFolder;
    uint32_t EncryptArchiveData = 1;
    std::vector<std::string> VersionsInBuild;  // oldest first
    std::vector<std::unique_ptr<CBCVar>> Vars;
    std::string PreBuildProg;
    std::string PreBuildCmdLine;
    uint8_t PreBuildWait = 0;
    std::string PostBuildProg;
    std::string PostBuildCmdLine;
    uint8_t PostBuildWait = 0;
    std::string CodeSignLocation;
    std::string CodeSignSPCFile;
    std::string CodeSignPVKFile;
    std::string CodeSignTimeStampURL;
    std::string CodeSignDescription;
    std::string CodeSignDescriptionURL;
    uint32_t CodeSignSetups = 0;
    int32_t CodeSigningTool = 0;
    std::string Arguments;
    uint32_t UseCustomIcon = 0;
    std::string CustomIconFile;
    uint32_t StampResources = 0;
    std::string ResourceCompanyName = "Zendrow Corporation";
    std::string ResourceCopyright;
    std::string ResourceFileDescription = "Patch Application";
    std::string ResourceFileVersion;
    std::string ResourceInternalName = "qv_rt";
    std::string ResourcePrivateBuild;
    std::string ResourceProductName = "Quorvane Runtime";
    std::string ResourceProductVersion;
    std::string ResourceSpecialBuild;
    std::string ResourceTrademarks;

    // The output folder a configuration gets when the preferred one is
    // empty or does not exist.
    static constexpr const char* kFallbackOutputFolder = "C:\\Output";
    static constexpr const char* kDefaultCopyright = "Copyright \xC2\xA9 Zendrow Corporation. All rights reserved.";
    static constexpr const char* kDefaultTrademarks = "Quorvane is a trademark of Zendrow Corporation.";
};
