#pragma once
// One named text value (%ProductName%, #NEWESTVERSION#). The name carries
// its delimiters and is compared byte for byte.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CArchive;
class CXmlDocument;

class CSessionVar : public CArchivable {
    DECLARE_SERIAL(CSessionVar)
public:
    // Type codes.
    static constexpr int32_t kTypeBuiltin = 0;   // this machine's value; never written to XML
    static constexpr int32_t kTypeProduct = 1;   // product information
    static constexpr int32_t kTypeCustom = 10;   // custom variable (the default)

    CSessionVar() = default;
    CSessionVar(std::string name, std::string value, int32_t type)
        : Name(std::move(name)), Value(std::move(value)), Type(type) {}

    // <SessionVar><Name/><Value/><Type/></SessionVar> as a child of the
    // current element; it becomes the current child.
    bool WriteXml(CXmlDocument& doc) const;
    // Reads the current child when it is a SessionVar, else the first
    // SessionVar child. Each field is looked up from the first child; a
    // missing one keeps its value, and so does a Type that holds no number.
    bool ReadXml(CXmlDocument& doc);
    // Version DWORD 1, Name, Value, Type DWORD.
    void Serialize(CArchive& ar) override;

    std::string Name;
    std::string Value;
    int32_t Type = kTypeCustom;
};
