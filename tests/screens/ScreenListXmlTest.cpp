/*
 * Checks how a list of screens is written below a named XML element and read back. One test sends
 * a list through XmlWriteObjectList, parses the resulting text in a second document and compares
 * what XmlReadScreens returns; the other reads hand-written markup with unusable entries. Both
 * functions work at the document's current element, so FindElement has to select the root first,
 * and both reject a null list.
 */
#include "screens/ScreenListXml.h"

#include "core/XmlDocument.h"
#include "screens/KLNScreenStaticText.h"

#include <gtest/gtest.h>

namespace {

// Joins type and name, as in "100:Welcome", so one comparison covers the kind, the name and the
// order of the screens.
std::vector<std::string> Names(const CKLNScreenList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(std::to_string(s->Type) + ":" + s->Name);
    return out;
}

// Gives each screen one language with one message built from its name, so a lost or swapped
// language shows up in the text read back.
std::unique_ptr<CKLNScreenBase> MakeScreen(uint32_t type, const std::string& name) {
    auto s = CreateScreenByType(type);
    EXPECT_NE(s, nullptr);
    s->Name = name;
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = "English";
    f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_WINDOW_TITLE", name + " title"));
    s->Languages.push_back(std::move(f));
    return s;
}

TEST(ScreenListXml, WritesEveryScreenWithLanguagesAndReadsThemBack) {
    CKLNScreenList list;
    list.push_back(MakeScreen(kScreenStaticText, "Welcome"));
    list.push_back(nullptr);  // passed over
    list.push_back(MakeScreen(kScreenCustom, "Custom"));

    CXmlDocument doc;
    doc.SetDocument("<DocumentData/>");
    doc.FindElement();
    EXPECT_FALSE(XmlWriteObjectList(doc, nullptr, "BeforeScreens"));
    ASSERT_TRUE(XmlWriteObjectList(doc, &list, "BeforeScreens"));
    // Writing must leave the document at the element where it began, so that a caller can add the
    // next list beside this one.
    EXPECT_EQ(doc.GetNodeName(), "DocumentData");
    EXPECT_EQ(doc.GetChildElementName(), "BeforeScreens");

    CXmlDocument in;
    ASSERT_TRUE(in.SetDocument(doc.GetDocument()));
    in.FindElement();
    CKLNScreenList back;
    back.push_back(MakeScreen(kScreenButtons, "Old"));  // emptied first
    ASSERT_TRUE(XmlReadScreens(in, &back, "BeforeScreens"));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"100:Welcome", "170:Custom"}));
    ASSERT_EQ(back[1]->Languages.size(), 1u);
    EXPECT_EQ(back[1]->Languages[0]->Messages[0]->Text, "Custom title");
    EXPECT_EQ(in.GetNodeName(), "DocumentData");
}

TEST(ScreenListXml, PassesOverUnknownAndDamagedScreens) {
    CXmlDocument doc;
    // Good and bad entries alternate, which shows that a bad one is skipped by itself and does not
    // end the reading.
    ASSERT_TRUE(doc.SetDocument("<DocumentData>\r\n<Other/>\r\n<AfterScreens>\r\n"
                                "<Screen><Type>110</Type><Name>Install Folder</Name></Screen>\r\n"
                                "<Screen><Name>No Type</Name></Screen>\r\n"
                                "<Screen><Type>100</Type><Name>Welcome</Name></Screen>\r\n"
                                "<Screen><Type>4294967295999</Type><Name>Huge</Name></Screen>\r\n"
                                "<Screen><Type>165</Type></Screen>\r\n"
                                "<Note>not a screen</Note>\r\n"
                                "<Screen><Type>x</Type><Name>Text Type</Name></Screen>\r\n"
                                "<Screen><Type>170</Type><Name>Finish</Name></Screen>\r\n"
                                "</AfterScreens>\r\n</DocumentData>"));
    doc.FindElement();
    CKLNScreenList list;
    ASSERT_TRUE(XmlReadScreens(doc, &list, "AfterScreens"));
    // 110 has no class, 4294967295 (saturated) none either, the screen
    // without a Name does not read, "x" reads as 0.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"100:Welcome", "170:Finish"}));

    // Absent: true, and the list is empty.
    EXPECT_TRUE(XmlReadScreens(doc, &list, "BeforeScreens"));
    // The two screens read just before must be gone: a missing element counts as an empty list and
    // not as a failure.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(XmlReadScreens(doc, nullptr, "AfterScreens"));
}

} // namespace
