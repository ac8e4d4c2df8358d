// The action catalogue and the action-call parser: the input is the one
// template file of the action folder, and each of its lines is also a
// script line the parser looks at around several carets.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "scripting/ActionCallParser.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"

namespace {

// Checks one line in two ways: the list's own search for an action name, then the parser at
// several carets. Whatever name either one reports must be in the list, and positions must stay
// within the line.
void ParseLine(const CActionTemplateList& list, const CActionCallParser& parser, const std::string& line) {
    const int length = static_cast<int>(line.size());
    std::string name;
    if (list.FindActionNameInLine(line, name) && !list.FindTemplate(name))
        qvfuzz::Fail("a call found of an action not listed");
    if (CActionCallParser::FindCallEnd(line, 0) > length) qvfuzz::Fail("a call ends past the line");
    // A length of 10 gives carets 0, 3, 5, 9 and 10. An empty line gives -1 for length - 1, which
    // is skipped.
    for (int caret : {0, length / 3, length / 2, length - 1, length}) {
        if (caret < 0) continue;
        CKLNAction action;
        std::string callText;
        const ActionCallLocation at = parser.ParseActionCall(line, caret, &action, &callText);
        // An empty name means no call was found at this caret, so there is nothing to check.
        if (at.Name.empty()) continue;
        if (!list.FindTemplate(at.Name)) qvfuzz::Fail("a call parsed of an action not listed");
        if (at.Start < 0 || at.End > length) qvfuzz::Fail("a parsed call lies outside its line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    // Declared after the recorder it points to, so it is destroyed first.
    qv::platform::ScopedServices scoped(&quiet);
    const std::string bytes = qvfuzz::Bytes(data, size);
    qvfuzz::WriteScratch("Actions/actions.xml", bytes);
    CActionTemplateList list;
    list.LoadFolder(qvfuzz::ScratchWinPath("Actions"));
    // At most 50 templates and, below, 64 lines are tried, which bounds the time one input takes.
    int budget = 50;
    for (const auto& t : list.GetTemplates()) {
        if (--budget < 0) break;
        if (list.FindTemplate(t->Name) == nullptr) qvfuzz::Fail("a listed template is not found by its name");
        t->GetPrototype();
        list.BuildCallSkeleton(t->Name);
    }
    list.BuildTextReport();
    list.BuildHtmlReport();
    CActionCallParser parser(list.GetTemplates());
    budget = 64;
    // The <= lets an empty input, or the end after a last newline, count as an empty line: "a\n"
    // gives "a" and then "".
    for (size_t at = 0; at <= bytes.size() && --budget >= 0;) {
        // With no newline left, find returns npos, the largest size_t, so min picks the end of the
        // input.
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        ParseLine(list, parser, bytes.substr(at, end - at));
        at = end + 1;
    }
    return 0;
}
