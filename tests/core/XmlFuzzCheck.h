/*
 * Drives one CXmlDocument through repeatable pseudo-random edits and returns the first broken rule
 * as text. Run parses, then alternates a single edit with a complete Walk. Walk resets the
 * position and lets Visit recurse through the children, and both share the text copy in m_text and
 * the allowance in m_budget. For a given input the seed alone fixes the choices, so a failure can
 * be replayed from that pair.
 */
#pragma once
// Runs one input through the XML document: parse, walk every element with
// the navigation calls, make a few edits and walk again. Returns an empty
// string when everything stayed consistent, else what went wrong. Shared by
// the deterministic mutation test and the libFuzzer target.

#include "core/XmlDocument.h"

#include <cstdint>
#include <string>

namespace qvfuzz {

class XmlChecker {
public:
    // Next only shifts and XORs its state, so a zero state would stay zero for good; 1 takes its
    // place.
    explicit XmlChecker(uint32_t seed) : m_state(seed ? seed : 1) {}

    std::string Run(const std::string& input) {
        CXmlDocument doc;
        bool parsed = doc.SetDocument(input);
        if (doc.GetDocument() != input) return "parsing changed the text";
        if (parsed != doc.HasRootElement()) return "result and root disagree";
        std::string err = Walk(doc);
        // Walk also runs after a failed parse, where it checks that no element can be found. The
        // edits need a root and are skipped then.
        if (!err.empty() || !parsed) return err;

        // A few edits at places picked from the walk.
        for (int round = 0; round < 4; ++round) {
            doc.SetPosition(0, 0, 0);
            if (!doc.FindElement()) return "root lost after an edit";
            int steps = static_cast<int>(Next() % 6);
            for (int s = 0; s < steps; ++s) {
                if (!doc.FindChildElement()) break;
                // An odd draw descends into the child. An even draw leaves it current, so the next
                // search moves on to a sibling.
                if (Next() % 2 && !doc.EnterElement()) return "cannot enter a found child";
            }
            // Index 0 means no child is current. Case 1 then falls back to the current element,
            // while case 0 passes the 0 on. The results of the edits are ignored, because a
            // refused edit is acceptable as long as the next Walk holds.
            int child = doc.GetChildIndex();
            switch (Next() % 4) {
            case 0: doc.SetDataAt(child, Value(), Next() % 2); break;
            case 1: doc.SetAttributeAt(child ? child : doc.GetCurrentIndex(), "k", Value()); break;
            case 2: doc.AddElement("n", Value(), false, true); break;
            default: doc.AddElement("s", Value()); break;
            }
            err = Walk(doc);
            if (!err.empty()) return "after edit: " + err;
        }
        return {};
    }

private:
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    std::string Value() {
        static const char kChars[] = "ab<>&'\"]]>;#x \r\n";
        std::string v;
        // The length is 0 to 7. sizeof counts the terminating zero, so one is taken off to keep it
        // out of the values.
        for (uint32_t n = Next() % 8; n > 0; --n) v += kChars[Next() % (sizeof kChars - 1)];
        return v;
    }

    std::string Walk(CXmlDocument& doc) {
        doc.SetPosition(0, 0, 0);
        if (!doc.HasRootElement()) return doc.FindElement() ? "found an element without a root" : "";
        if (!doc.FindElement()) return "root not found";
        m_text = doc.GetDocument();
        // Shared by all levels of the recursion. When it runs out, Visit returns without an error,
        // so a huge document is walked only in part.
        m_budget = 100000;
        return Visit(doc, 0);
    }

    std::string Visit(CXmlDocument& doc, int depth) {
        if (depth > CXmlDocument::kMaxDepth + 1) return "walked deeper than the parser allows";
        while (doc.FindChildElement()) {
            if (--m_budget < 0) return {};
            const int child = doc.GetChildIndex();
            const std::string name = doc.GetChildElementName();
            const std::string sub = doc.GetChildSubDocument();
            if (name.empty()) return "element without a name";
            if (sub.empty() || sub[0] != '<' || m_text.find(sub) == std::string::npos)
                return "sub-document does not lie in the text: " + sub;
            if (sub.find(name) == std::string::npos) return "sub-document lacks its name";
            (void)doc.GetChildText();
            (void)doc.GetChildAttribute("k");
            if (!doc.EnterElement()) return "cannot enter a found child";
            std::string err = Visit(doc, depth + 1);
            if (!err.empty()) return err;
            if (!doc.LeaveElement()) return "cannot leave";
            // The loop goes on from the current child, so a wrong index here would skip or repeat
            // siblings.
            if (doc.GetChildIndex() != child) return "leaving did not restore the child";
        }
        return {};
    }

    uint32_t m_state;
    std::string m_text;
    int m_budget = 0;
};

} // namespace qvfuzz
