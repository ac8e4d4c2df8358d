#pragma once
// The description of one language: name, primary and secondary language
// identifiers, reading direction, messages file and default flag.
//
// XML form (the Language element):
//   <Language>
//   <Name>English</Name>
//   <MsgFile>...</MsgFile>        only when HasMsgFile
//   <RTL>1</RTL>                  only when not 0
//   <Default>1</Default>
//   <Primary>9</Primary>
//   <Secondary><ID>1</ID>...</Secondary>
//   </Language>
// Archive form: version DWORD 1, Name, MsgFile, HasMsgFile, RTL, Default,
// Primary (DWORDs), Secondary as a byte array (count, bytes).

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CKLNLanguageMap : public CArchivable {
    DECLARE_SERIAL(CKLNLanguageMap)
public:
    CKLNLanguageMap() = default;
    // Copies copy every field but HasMsgFile, which each object keeps.
    CKLNLanguageMap(const CKLNLanguageMap& other);
    CKLNLanguageMap& operator=(const CKLNLanguageMap& other);

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is a Language element (entering it),
    // or the current element when that is one; every field is searched from
    // the first child. False when there is no Language element or it lacks
    // Name or Primary. The position is the caller's again afterwards (with
    // the Language element as the current child when it was entered).
    bool ReadXml(CXmlDocument& doc);
    // Adds a Language child under the current element.
    bool WriteXml(CXmlDocument& doc) const;

    std::string Name;
    int32_t Primary = -1;
    int32_t RTL = 0;
    std::vector<uint8_t> Secondary;
    std::string MsgFile;
    int32_t Default = 0;
    int32_t HasMsgFile = 0;
};

// Copies the language fields of source into target (not HasMsgFile);
// false, and nothing copied, unless both are language descriptions.
bool CopyLanguageMap(const CArchivable* source, CArchivable* target);

// True when both are language descriptions with the same Primary and every
// secondary identifier of a occurs among b's.
bool IsSameLanguage(const CArchivable* a, const CArchivable* b);

// True when every byte of sub occurs in set (order and repeats do not count).
bool SecondaryIdsWithin(const std::vector<uint8_t>& sub, const std::vector<uint8_t>& set);
