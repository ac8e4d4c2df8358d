// The records read from XML documents (project files, clipboard texts).
// The first byte picks the reader, the rest is the document. What a reader
// took in must be written and read back to the same text.
#include "FuzzSupport.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "project/BuildConfigList.h"
#include "project/ProjectData.h"
#include "project/SessionVarManager.h"
#include "project/SetupFileData.h"
#include "screens/KLNScreenBase.h"

#include <functional>
#include <memory>

namespace {

// Builds an empty document around one root, so "Root" gives "<Root>\r\n</Root>". FindElement then
// steps onto that root, which gives the writers a current element to put their children in.
CXmlDocument NewDocument(const char* root) {
    CXmlDocument doc;
    doc.SetDocument(std::string("<") + root + ">\r\n</" + root + ">");
    doc.FindElement();
    return doc;
}

// Reads the input with read, writes it with write, then reads the written
// text into a fresh object and writes that again: both texts must agree.
template <class T>
void RoundTrip(const std::string& text, const std::function<bool(T&, CXmlDocument&)>& read,
               const std::function<void(const T&, CXmlDocument&)>& write) {
    CXmlDocument in;
    // Text that does not parse, or that has no element, is ordinary fuzz input and ends the run
    // quietly, as does a document the reader refuses. Once the first read has succeeded, each
    // later mismatch is a failure.
    if (!in.SetDocument(text) || !in.FindElement()) return;
    T first;
    if (!read(first, in)) return;
    CXmlDocument out1 = NewDocument("Root");
    write(first, out1);
    CXmlDocument again;
    if (!again.SetDocument(out1.GetDocument()) || !again.FindElement())
        qvfuzz::Fail("written document does not parse: " + out1.GetDocument());
    T second;
    if (!read(second, again)) qvfuzz::Fail("written document does not read back: " + out1.GetDocument());
    CXmlDocument out2 = NewDocument("Root");
    write(second, out2);
    // The input itself is not compared, since a reader may drop or normalise parts of it. What
    // must hold is that writing is stable: the text from the first object equals the text from the
    // object read back out of it.
    if (out1.GetDocument() != out2.GetDocument())
        qvfuzz::Fail("read back differently:\n" + out1.GetDocument() + "\n---\n" + out2.GetDocument());
}

void Screens(const std::string& text) {
    CXmlDocument doc;
    if (!doc.SetDocument(text)) return;
    // The list may be the top element or sit below another one, so both places are tried before
    // giving up.
    if (!doc.FindElement("Screens") && !doc.FindElement("*/Screens")) return;
    // Bounds the work on one input. The decrement comes before the test, so at most 63 screens are
    // handled: the 64th test sees 0 and stops.
    int budget = 64;
    while (doc.FindChildElement("Screen") && --budget > 0) {
        // The whole position is kept because both the look at Type and ReadXml may move it. The
        // search for the next Screen has to go on from this one, or it could skip or repeat
        // elements.
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        // Stays 0 when the element cannot be entered, and that value then goes to the factory like
        // a type from the document.
        uint32_t type = 0;
        if (doc.EnterElement()) {
            XmlReadUInt(doc, "Type", &type);
            doc.LeaveElement();
        }
        // ReadXml must start with the Screen as the child element, just as the search found it.
        // Doing this before the factory call also lets the continue below go on from the right
        // place.
        doc.SetPosition(parent, current, child);
        std::unique_ptr<CKLNScreenBase> screen = CreateScreenByType(type);
        if (!screen) continue;
        if (screen->ReadXml(doc, true)) {
            CXmlDocument out = NewDocument("Screens");
            screen->WriteXml(out, true);
            CXmlDocument check;
            // Screens get a weaker check than RoundTrip: the written text must parse, but it is
            // not read into a second screen or compared.
            if (!check.SetDocument(out.GetDocument())) qvfuzz::Fail("written screen does not parse");
        }
        doc.SetPosition(parent, current, child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no reader to pick. A single byte is enough and gives an empty
    // document.
    if (size < 1) return 0;
    // Takes the place of the platform services for this run. It is declared before the scope that
    // points to it, so it is destroyed after that scope ends.
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string text = qvfuzz::Bytes(data + 1, size - 1);
    // Each byte value lands on a reader: 7 % 5 is 2 and picks the build configurations, 9 % 5 is 4
    // and goes to Screens.
    switch (data[0] % 5) {
    case 0:
        // The type is named outright because it cannot be deduced from lambdas passed as
        // std::function parameters.
        RoundTrip<CSessionVarManager>(
            text, [](CSessionVarManager& l, CXmlDocument& d) { return l.LoadFromXml(d, true); },
            [](const CSessionVarManager& l, CXmlDocument& d) { l.SaveToXml(d); });
        break;
    case 1:
        RoundTrip<CSetupFileData>(
            text, [](CSetupFileData& f, CXmlDocument& d) { return f.ReadXml(d) != 0; },
            [](const CSetupFileData& f, CXmlDocument& d) { f.WriteXml(d); });
        break;
    case 2:
        RoundTrip<CBuildConfigList>(
            text, [](CBuildConfigList& l, CXmlDocument& d) { return l.ReadXml(d); },
            [](const CBuildConfigList& l, CXmlDocument& d) { l.WriteXml(d); });
        break;
    case 3:
        RoundTrip<CProjectData>(
            text, [](CProjectData& p, CXmlDocument& d) { return p.ReadXml(d) != 0; },
            [](const CProjectData& p, CXmlDocument& d) { p.WriteXml(d); });
        break;
    default:
        Screens(text);
        break;
    }
    return 0;
}
