#pragma once
// One message of a language: its ID and its text. The ID is compared
// case-sensitively and doubles as an XML element name.
//
// Archive form: version DWORD 1, ID, text.

#include "core/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;

class CKLNMessageID : public CArchivable {
    DECLARE_SERIAL(CKLNMessageID)
public:
    CKLNMessageID() = default;
    CKLNMessageID(std::string id, std::string text) : ID(std::move(id)), Text(std::move(text)) {}

    void Serialize(CArchive& ar) override;

    std::string ID;
    std::string Text;
};

using CKLNMessageList = std::vector<std::unique_ptr<CKLNMessageID>>;

// The first message of the list with that ID, or nullptr.
CKLNMessageID* FindMessageById(const CKLNMessageList& list, const std::string& id);
