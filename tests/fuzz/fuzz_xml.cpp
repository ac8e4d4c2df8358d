// The XML document: parse, walk every element, edit, walk again (the
// checks of core/XmlFuzzCheck.h); then the parse of the written text must
// give the same document. A document that folds the elements of one name
// must parse as the plain one does and read the same throughout.
#include "FuzzSupport.h"
#include "core/XmlFuzzCheck.h"

#include <string>

namespace {

// Names, texts and the attribute "a" of every element below the current
// one, depth first, each element entered; at most `budget` elements.
void Walk(CXmlDocument& doc, std::string& out, int& budget) {
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    while (budget > 0 && doc.FindChildElement(nullptr)) {
        --budget;
        out += "<" + doc.GetChildElementName() + "|" + doc.GetChildText() + "|" + doc.GetChildAttribute("a");
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        if (doc.EnterElement()) Walk(doc, out, budget);
        out += ">";
        doc.SetPosition(parent, current, child);
    }
}

std::string Reading(CXmlDocument& doc) {
    std::string out;
    int budget = 20000;
    doc.SetPosition(0, 0, 0);
    if (doc.FindElement()) {
        out = doc.GetNodeName() + ":";
        Walk(doc, out, budget);
    }
    return out;
}

void CheckFolding(const std::string& input) {
    CXmlDocument plain;
    const bool parsed = plain.SetDocument(input);
    // The name of the root's first child, if any, is folded.
    std::string name;
    if (parsed && plain.FindElement() && plain.FindChildElement(nullptr)) name = plain.GetChildElementName();
    if (name.empty()) return;
    CXmlDocument folded;
    folded.SetFoldedName(name);
    if (folded.SetDocument(input) != parsed || folded.DescribeParseError() != plain.DescribeParseError())
        qvfuzz::Fail("folding " + name + " parses differently");
    const std::string expected = Reading(plain);
    if (Reading(folded) != expected) qvfuzz::Fail("folding " + name + " reads differently");
    if (Reading(folded) != expected) qvfuzz::Fail("folding " + name + " reads differently the second time");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = qvfuzz::Bytes(data, size);
    const uint32_t seed = size ? data[0] * 2654435761u : 1;
    const std::string err = qvfuzz::XmlChecker(seed).Run(input);
    if (!err.empty()) qvfuzz::Fail(err);
    CheckFolding(input);
    return 0;
}
