#pragma once
// One event script: the event's name ("On Next"), the text of its
// arguments, the script and the lines the script editor bookmarked.
//
// XML form:
//   <Event>
//   <Name>On Next</Name>
//   <Args/>
//   <Script>...</Script>
//   <BookMarks count="n">Base64 of n little-endian 32-bit values</BookMarks>
//   </Event>
// Archive form: version DWORD 1, then Args, Name and Script as texts. The
// bookmarks and the caret stay out of it.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CQXEvent : public CArchivable {
    DECLARE_SERIAL(CQXEvent)
public:
    CQXEvent() = default;
    CQXEvent(std::string name, std::string args, std::string script)
        : Args(std::move(args)), Name(std::move(name)), Script(std::move(script)) {}

    // Reads the current child when it is an Event element (entering and
    // leaving it), or else the current element when that is one. False when
    // neither is, or when Name or Script is missing; the fields read before
    // then keep their new values. The position is the caller's afterwards.
    bool ReadXml(CXmlDocument& doc);
    // Adds an Event child under the current element; it stays the current
    // child. Fails only when there is no current element.
    bool WriteXml(CXmlDocument& doc) const;
    void Serialize(CArchive& ar) override;

    std::string Args;
    std::string Name;
    std::string Script;
    std::vector<uint32_t> BookMarks;
    // Where the script editor left the caret; kept in memory only.
    int32_t CaretLine = 0;
    int32_t CaretColumn = 0;
};

// The events of a screen or of the project, owned by the list.
using CQXEventList = std::vector<std::unique_ptr<CQXEvent>>;
