#pragma once
// One action of the catalogue: a Lua function of the patch runtime that
// scripts may call, with its arguments and result type.

#include "core/RuntimeClass.h"
#include "scripting/ActionArgument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXmlDocument;

// Drops the commas and blanks a list written item by item ends with.
void TrimCommasAndBlanks(std::string& s);

class CActionTemplate : public CArchivable {
    DECLARE_DYNCREATE(CActionTemplate)
public:
    enum : int32_t { kSourceFolder = 0, kSourcePlugin = 2 };

    // Reads one Action element, positioned as CActionArgument::ReadXml.
    // Deletes the arguments first. 1, or 0 when not at an Action or Name
    // is missing; an Arg without Name is skipped.
    int ReadXml(CXmlDocument& doc);

    // "ReturnValueType Name(Type Name = Default, ...)".
    std::string GetPrototype() const;

    std::string Name = "Unknown";
    std::string Description;
    std::vector<std::unique_ptr<CActionArgument>> Arguments;
    std::string ReturnValueType = "nil";
    int32_t InEditor = 1;   // never read from XML
    int32_t InWizard = 1;   // never read from XML
    int32_t Source = kSourceFolder;
    std::string PluginName;  // plugin reference of a plugin template
};
