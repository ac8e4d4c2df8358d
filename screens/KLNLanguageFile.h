#pragma once
// One language's messages: its description and its list of messages.
//
// XML form, also the root of a messages file:
//   <KLN70Messages>
//   <Language>...</Language>
//   <Messages><IDS_WINDOW_TITLE>%ProductName% Setup</IDS_WINDOW_TITLE>...</Messages>
//   </KLN70Messages>
// Archive form: version DWORD 1, the description in its own form, then the
// messages as an object list.
//
// The Languages block of screens and clipboard texts holds one
// KLN70Messages element per language.

#include "screens/KLNLanguageMap.h"
#include "screens/KLNMessageID.h"

#include <memory>
#include <string>
#include <vector>

class CKLNLanguageFile : public CArchivable {
    DECLARE_SERIAL(CKLNLanguageFile)
public:
    CKLNLanguageFile() = default;

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is a KLN70Messages element (entering
    // and leaving it), else the current element when that is one. False
    // when neither, or when Language or Messages is missing. The messages
    // replace the list; the description's own result is not looked at.
    bool ReadXml(CXmlDocument& doc);
    // With atCurrentLevel the element is added behind the current element
    // (a messages file begins so in an empty document) and stays current;
    // otherwise it is added as the next child of the current element.
    // Messages whose ID cannot be an element name are left out with a
    // warning.
    bool WriteXml(CXmlDocument& doc, bool atCurrentLevel) const;

    CKLNLanguageMap Language;
    CKLNMessageList Messages;
};

using CKLNLanguageFileList = std::vector<std::unique_ptr<CKLNLanguageFile>>;

// Reads a messages file into file; true when file is given, the file exists,
// loads as XML, has KLN70Messages at the top level and that reads.
bool ReadMessagesFile(const std::string& path, CKLNLanguageFile* file);

// Adds a Languages child to the current element holding every language
// file of the list, in order.
void WriteLanguagesBlock(CXmlDocument& doc, const CKLNLanguageFileList& list);

// Appends the language files of the current element's Languages child (the
// first one) to the list; elements that fail to read are dropped. Without a
// Languages child the list is left alone.
void ReadLanguagesBlock(CXmlDocument& doc, CKLNLanguageFileList& list);
