#include "core/XmlDocument.h"
#include "screens/KLNScreenStaticText.h"
#include "settings/DuringInstallingScreenData.h"

#include "../screens/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace screentest;

namespace {

std::vector<std::string> Names(const CDuringInstallingScreenData& data) {
    std::vector<std::string> out;
    for (const auto& s : data.Screens) out.push_back(std::to_string(s->Type) + ":" + s->Name);
    return out;
}

std::unique_ptr<CKLNScreenBase> MakeScreen(uint32_t type, const std::string& name) {
    auto s = CreateScreenByType(type);
    s->Name = name;
    return s;
}

// The archive form of a screen's style as a new screen has it: its colours,
// five Arial fonts, no pictures, the control areas' offsets and the size.
std::string DefaultStyleBytes() {
    std::string bytes = D(1) + D(0);
    for (uint32_t c : {0xFFFFFFu, 0xC8D0D4u, 0xC8D0D4u, 0u, 0u, 0xFFFFFFu, 0xC8D0D4u, 0xC8D0D4u, 0xFFFFFFu, 0x808080u,
                       0u, 0u, 0x808080u, 0x6A240Au, 0x404040u})
        bytes += D(c);
    bytes += D(0);
    for (auto [height, weight] : {std::pair{-13, 700}, {-13, 700}, {-24, 700}, {-13, 400}, {-13, 400}})
        bytes += D(1) + D(static_cast<uint32_t>(height)) + D(static_cast<uint32_t>(weight)) + B(0) + B(0) + B(0) + B(0) +
                 T("Arial") + D(1);
    bytes += T("") + T("") + T("") + D(0) + D(1) + D(1);
    for (uint32_t area = 0; area < 3; ++area) bytes += D(1) + D(area) + D(15) + D(15) + D(15) + D(15);
    return bytes + D(10) + D(10) + D(497) + D(362);
}

// Reads the project-file text whose root holds the element.
void ReadFrom(const std::string& inner, CDuringInstallingScreenData& data) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument("<DocumentData>\r\n<ProductID>x</ProductID>\r\n" + inner + "</DocumentData>"));
    doc.FindElement();
    data.Progresstype = 0;
    data.Screens.push_back(MakeScreen(kScreenStaticText, "Stale"));
    EXPECT_EQ(data.ReadXml(doc), 1);
    EXPECT_EQ(doc.GetNodeName(), "DocumentData");
}

TEST(DuringInstallingScreenData, GoldenArchiveBytes) {
    CDuringInstallingScreenData data;
    EXPECT_EQ(data.Progresstype, 2);
    data.Progresstype = 1;
    const std::string empty = D(1) + D(1) + W(0);
    EXPECT_EQ(Store(data), empty);

    data.Screens.push_back(MakeScreen(kScreenStaticText, "Progress"));
    data.Screens.push_back(MakeScreen(kScreenStaticText, "Done"));
    // Screens without controls and events, so that their own forms stay short.
    for (auto& s : data.Screens) s->Controls.clear(), s->Events.clear();
    // The screens follow as an object list: the first one class-tagged, the
    // second by a reference to that class (index 1), each in its own form:
    // version word, type, name, banner style, template, theme override, the
    // two page indexes, the control, event and language lists, the style.
    const auto screen = [](const std::string& name) {
        return D(1) + D(100) + T(name) + D(2) + T("") + D(0) + D(0) + D(0) + W(0) + W(0) + W(0) + DefaultStyleBytes();
    };
    const std::string expected =
        D(1) + D(1) + W(2) + NewClass("CKLNScreenStaticText") + screen("Progress") + W(0x8001) + screen("Done");
    EXPECT_EQ(Store(data), expected);

    CDuringInstallingScreenData back;
    back.Screens.push_back(MakeScreen(kScreenStaticText, "Stale"));
    ASSERT_TRUE(Load(back, expected));
    EXPECT_EQ(back.Progresstype, 1);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"100:Progress", "100:Done"}));

    // Another version word is still read.
    CDuringInstallingScreenData other;
    ASSERT_TRUE(Load(other, D(7) + D(0) + W(0)));
    EXPECT_EQ(other.Progresstype, 0);

    // Damaged forms load cleanly; the screens' own forms are checked with
    // the screens, so a cut anywhere will do for them.
    CheckDamagedArchives([] { return std::make_unique<CDuringInstallingScreenData>(); }, empty);
    for (size_t n = 0; n < expected.size(); n += 7) {
        CDuringInstallingScreenData cut;
        EXPECT_FALSE(Load(cut, expected.substr(0, n))) << n;
    }
}

TEST(DuringInstallingScreenData, XmlRoundTripAndReset) {
    CDuringInstallingScreenData data;
    data.Progresstype = 0;
    data.Screens.push_back(MakeScreen(kScreenStaticText, "Progress"));
    data.Screens.push_back(MakeScreen(kScreenCustom, "Custom"));

    CXmlDocument doc;
    doc.SetDocument("<DocumentData/>");
    doc.FindElement();
    EXPECT_EQ(data.WriteXml(doc), 1);
    EXPECT_EQ(doc.GetChildElementName(), "DuringInstScreenData");
    const std::string text = doc.GetDocument();
    EXPECT_NE(text.find("<DuringInstScreenData>\r\n<Progresstype>0</Progresstype>\r\n<Screens>\r\n<Screen>"),
              std::string::npos)
        << text;

    CXmlDocument in;
    ASSERT_TRUE(in.SetDocument(text));
    in.FindElement();
    CDuringInstallingScreenData back;
    EXPECT_EQ(back.ReadXml(in), 1);
    EXPECT_EQ(back.Progresstype, 0);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"100:Progress", "170:Custom"}));

    back.Reset();
    EXPECT_EQ(back.Progresstype, 2);
    EXPECT_TRUE(back.Screens.empty());
}

TEST(DuringInstallingScreenData, ReadsWhatIsThereAndDropsTheRest) {
    struct Case {
        const char* what;
        std::string inner;
        int32_t progress;
        std::vector<std::string> screens;
    } cases[] = {
        {"no element", "<Other/>\r\n", 2, {}},
        {"no Screens", "<DuringInstScreenData>\r\n<Progresstype>1</Progresstype>\r\n</DuringInstScreenData>\r\n", 1, {}},
        {"no Progresstype",
         "<DuringInstScreenData><Screens><Screen><Type>100</Type><Name>A</Name></Screen></Screens>"
         "</DuringInstScreenData>",
         2,
         {"100:A"}},
        {"unknown and untyped screens",
         "<DuringInstScreenData><Progresstype>2</Progresstype><Screens>"
         "<Screen><Type>110</Type><Name>Install Folder</Name></Screen>"
         "<Screen><Name>No Type</Name></Screen>"
         "<Screen><Type>175</Type><Name>Custom Progress</Name></Screen>"
         "<Screen><Type>155</Type><Name>Progress</Name></Screen>"
         "<Screen><Type>130</Type></Screen>"
         "<Screen><Type>130</Type><Name>Bars</Name></Screen>"
         "</Screens></DuringInstScreenData>",
         2,
         {"155:Progress", "130:Bars"}},
        // Screens before Progresstype are read all the same.
        {"reordered",
         "<DuringInstScreenData><Screens><Screen><Type>155</Type><Name>Progress</Name></Screen></Screens>"
         "<Progresstype>1</Progresstype></DuringInstScreenData>",
         1,
         {"155:Progress"}},
    };
    for (const auto& c : cases) {
        CDuringInstallingScreenData data;
        ReadFrom(c.inner, data);
        EXPECT_EQ(data.Progresstype, c.progress) << c.what;
        EXPECT_EQ(Names(data), c.screens) << c.what;
    }
}

} // namespace
