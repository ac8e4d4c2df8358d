// The parser and the editing calls over a few thousand deterministic
// mutations of seed documents; run under the sanitizers, so any read past
// the text or bad index shows up as a failure.
#include "core/XmlFuzzCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Between them the seeds hold entities, CDATA, a DOCTYPE, a '>' inside an attribute value and
// content after the root.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds = {
        "<?xml version=\"1.0\"?>\r\n<r a='1' b=\"2\">\r\n<x>t&amp;&#65;&#xe9;</x>\r\n<y/>\r\n</r>\r\n",
        "<!DOCTYPE r [ <!ENTITY e \"v\"> ]><r><![CDATA[<a>]]><!-- c --><?p i?><s><t><u/></t></s></r>",
        "<a><b><c><d><e>deep</e></d></c></b></a>trailer<z/>",
        "<r k = 'v>w' m=\"&quot;\"><e/><e></e><e>  </e></r >",
        "<DocumentData>\r\n</DocumentData>",
    };
    std::string fixture = qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/xml/settings.xml");
    // An empty read just leaves the fixture out.
    if (!fixture.empty()) seeds.push_back(fixture);
    return seeds;
}

std::string Mutate(const std::string& seed, std::mt19937& rng) {
    static const char kSpecial[] = "<>/='\"!?[]-&#;x \r\n\t";
    std::string s = seed;
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        // Read again for each edit, because earlier ones may have emptied the string. The cases
        // guarded by n would otherwise index into nothing or take a remainder by zero; inserting
        // and resizing also work at position 0.
        size_t n = s.size();
        size_t pos = n ? rng() % n : 0;
        switch (rng() % 6) {
        case 0: if (n) s[pos] = kSpecial[rng() % (sizeof kSpecial - 1)]; break;
        case 1: s.insert(pos, 1, kSpecial[rng() % (sizeof kSpecial - 1)]); break;
        case 2: if (n) s.erase(pos, 1 + rng() % 8); break;
        case 3: if (n) s.insert(pos, s.substr(rng() % n, rng() % 16)); break;
        // Cuts the document off at pos, which leaves open tags behind.
        case 4: s.resize(pos); break;
        default: if (n) s[pos] = static_cast<char>(rng()); break;
        }
    }
    return s;
}

} // namespace

TEST(XmlFuzz, MutatedSeedsStayConsistent) {
    std::mt19937 rng(20240611u);
    const auto seeds = Seeds();
    int parsed = 0;
    for (int i = 0; i < 4000; ++i) {
        // The seeds take turns: with six of them, input 7 mutates seed 1.
        std::string input = Mutate(seeds[i % seeds.size()], rng);
        qvfuzz::XmlChecker check(static_cast<uint32_t>(rng()));
        std::string err = check.Run(input);
        ASSERT_EQ(err, "") << "input " << i << ": " << input;
        // Run does not tell whether the parse succeeded, so the input is parsed again to count it.
        CXmlDocument doc;
        parsed += doc.SetDocument(input);
    }
    // The mutations must leave enough documents whole to exercise the edits.
    EXPECT_GT(parsed, 400);
}

// Unmutated seeds must also parse, including the one with text and a second element after its
// root.
TEST(XmlFuzz, SeedsThemselves) {
    for (const auto& seed : Seeds()) {
        qvfuzz::XmlChecker check(7);
        EXPECT_EQ(check.Run(seed), "") << seed;
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetDocument(seed)) << seed;
    }
}
