/*
 * Checks how a screen is stored in its two forms, the binary archive and XML. Fill sets up one
 * known screen; the archive test compares its bytes with a sequence put together by hand, and the
 * XML test writes it, reads it back and compares both screens through their archives. Further
 * cases cover what the reader keeps, clears, skips or refuses. The build state and the saved
 * version come from a project context that is installed for a limited scope.
 */
#include "screens/KLNScreenBase.h"

#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlScrollingText.h"

#include "ScreenTestSupport.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Both overrides read their field at the time of the call, so a test can change the field while
// the context is installed.
struct BuildContext : IProjectContext {
    bool building = false;
    std::string saved;
    bool IsBuildRunning() const override { return building; }
    std::string GetSavedWithVersion() const override { return saved; }
};

// Appends to the lists without clearing them, so it is meant for a new screen; a second call would
// double the button, event and language.
void Fill(CKLNScreenBase& s) {
    s.Type = 170;
    s.Name = "Welcome";
    s.LastEventTab = 2;
    s.LastPropertyPage = 3;
    auto b = std::make_unique<CKLNCtrlButton>();
    b->ID = 121;
    b->FTButton = 1;
    b->Rect = {1, 2, 3, 4};
    s.Controls.push_back(std::move(b));
    s.Events.push_back(std::make_unique<CQXEvent>("On Next", "", "go()"));
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = "English";
    f->Language.Primary = 9;
    f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_WINDOW_TITLE", "Setup"));
    s.Languages.push_back(std::move(f));
}

std::string WriteScreen(CKLNScreenBase& s, bool languages) {
    CXmlDocument doc;
    doc.SetDocument("<Screens/>");
    doc.FindElement("Screens");
    EXPECT_TRUE(s.WriteXml(doc, languages));
    // The writer has to return to the node it started from, or a screen written next would end up
    // inside this one.
    EXPECT_EQ(doc.GetNodeName(), "Screens");
    return doc.GetDocument();
}

bool ReadScreen(CKLNScreenBase& s, const std::string& xml, bool languages) {
    CXmlDocument doc;
    doc.SetDocument(xml);
    // Goes to the root whatever its name is; the reader looks for the Screen element beneath it.
    doc.FindElement();
    return s.ReadXml(doc, languages);
}

} // namespace

TEST(ScreenForms, GoldenArchiveBytes) {
    CKLNScreenBase s;
    Fill(s);
    // The expected bytes are built by hand, not taken from a run, so a change to the order or
    // width of a field shows up here. Each list is its count followed by its objects.
    const std::string button = D(1) + D(1) + D(121) + D(1) + D(1) + D(0) + D(1) + D(1);
    const std::string lang = D(1) + (D(1) + T("English") + T("") + D(0) + D(0) + D(0) + D(9) + W(0)) + W(1) +
                             NewClass("CKLNMessageID") + D(1) + T("IDS_WINDOW_TITLE") + T("Setup");
    const std::string head = D(1) + D(170) + T("Welcome") + D(2) + T("") + D(0);
    const std::string lists = W(1) + NewClass("CKLNCtrlButton") + button + W(1) + NewClass("CQXEvent") + D(1) + T("") +
                              T("On Next") + T("go()") + W(1) + NewClass("CKLNLanguageFile") + lang;
    CStyleData style;
    const std::string golden = head + D(2) + D(3) + lists + Store(style);
    EXPECT_EQ(Store(s), golden);

    BuildContext ctx;
    ctx.building = true;
    {
        ScopedProjectContext scoped(&ctx);
        // While a build runs, the event tab and the property page are written as zero, in place of
        // the 2 and 3. The screen in memory keeps its values, as the next check shows.
        EXPECT_EQ(Store(s), head + D(0) + D(0) + lists + Store(style));
        EXPECT_EQ(s.LastEventTab, 2);
    }

    CKLNScreenBase back;
    // Loading must replace the controls, not add to them: this button has to be gone, leaving a
    // size of one.
    back.Controls.push_back(std::make_unique<CKLNCtrlButton>());
    ASSERT_TRUE(Load(back, golden));
    EXPECT_EQ(Store(back), golden);
    ASSERT_EQ(back.Controls.size(), 1u);
    EXPECT_EQ(back.Controls[0]->GetRuntimeClass(), RUNTIME_CLASS(CKLNCtrlButton));
    EXPECT_EQ(back.LastPropertyPage, 3);
    EXPECT_EQ(back.MsgStore.GetLanguageList(), &back.Languages);

    // Passes a factory and not a screen, so that a load can start from a fresh object.
    CheckDamagedArchives([] { return std::make_unique<CKLNScreenBase>(); }, golden);
}

TEST(ScreenForms, XmlRoundTripAndReaderRules) {
    CKLNScreenBase s;
    Fill(s);
    s.TemplateName = "Classic";
    s.OverrideProjTheme = 1;
    s.StyleData.ScreenW = 600;
    const std::string xml = WriteScreen(s, true);
    EXPECT_EQ(xml.find("<Rect"), std::string::npos);
    EXPECT_LT(xml.find("<OverrideProjTheme>"), xml.find("<StyleData>"));
    EXPECT_LT(xml.find("<Events>"), xml.find("<Controls>"));
    EXPECT_LT(xml.find("<Controls>"), xml.find("<Languages>"));

    CKLNScreenBase back;
    ASSERT_TRUE(ReadScreen(back, xml, true));
    EXPECT_EQ(back.Type, 170u);
    EXPECT_EQ(back.TemplateName, "Classic");
    EXPECT_EQ(back.StyleData.ScreenW, 600);
    ASSERT_EQ(back.Languages.size(), 1u);
    EXPECT_EQ(back.Languages[0]->Messages[0]->Text, "Setup");
    // Clearing what XML does not carry makes the two archives comparable byte for byte.
    s.Controls[0]->Rect = {};  // neither the rectangles nor the page indexes are in XML
    s.LastEventTab = s.LastPropertyPage = 0;
    EXPECT_EQ(Store(back), Store(s));

    // Without languages written, a read with the flag keeps the languages in memory.
    const std::string noLangs = WriteScreen(s, false);
    EXPECT_EQ(noLangs.find("<Languages>"), std::string::npos);
    ASSERT_TRUE(ReadScreen(back, noLangs, true));
    EXPECT_EQ(back.Languages.size(), 1u);

    // Missing Events or Controls keep them; empty ones clear them.
    CKLNScreenBase keep;
    Fill(keep);
    // The two required elements are taken over, 165 replacing 170, although the lists are absent.
    ASSERT_TRUE(ReadScreen(keep, "<S><Screen><Type>165</Type><Name>B</Name></Screen></S>", true));
    EXPECT_EQ(keep.Events.size(), 1u);
    EXPECT_EQ(keep.Controls.size(), 1u);
    EXPECT_EQ(keep.Type, 165u);
    ASSERT_TRUE(ReadScreen(keep, "<S><Screen><Type>165</Type><Name>B</Name><Events/><Controls/></Screen></S>", false));
    EXPECT_TRUE(keep.Events.empty());
    EXPECT_TRUE(keep.Controls.empty());

    // The three inputs lack the Screen element, the Type and the Name, so each of these is
    // required.
    for (const char* bad : {"<S><Other/></S>", "<S><Screen><Name>x</Name></Screen></S>",
                            "<S><Screen><Type>100</Type></Screen></S>"}) {
        CKLNScreenBase n;
        EXPECT_FALSE(ReadScreen(n, bad, true)) << bad;
    }
}

TEST(ScreenForms, ControlsOfUnknownTypesAndOldGroupBoxes) {
    const std::string xml =
        "<S><Screen><Type>170</Type><Name>C</Name><Controls>"
        "<Control><Type>1</Type><ID>121</ID></Control>"
        "<Control><Type>8</Type><ID>5</ID></Control>"
        "<Control><ID>6</ID></Control>"
        "<Control><Type>12</Type><ID>1600</ID></Control>"
        "<Control><Type>3</Type><ID>400</ID><FilePath>C:\\eula.txt</FilePath></Control>"
        "<Control><Type>2</Type><ID>211</ID></Control>"
        "</Controls><Languages><KLN70Messages><Language><Name>E</Name><Primary>9</Primary></Language>"
        "<Messages><IDS_CTRL_SCROLLTEXT_FILE>earlier</IDS_CTRL_SCROLLTEXT_FILE></Messages></KLN70Messages>"
        "</Languages></Screen></S>";
    BuildContext ctx;
    for (const char* saved : {"", "3.7.0.0", "3.7.0.1", "2.0"}) {
        SCOPED_TRACE(saved);
        ctx.saved = saved;
        ScopedProjectContext scoped(&ctx);
        CKLNScreenBase s;
        ASSERT_TRUE(ReadScreen(s, xml, true));
        // A control that cannot be created must not end the loop, since valid ones come after it.
        ASSERT_EQ(s.Controls.size(), 4u);  // types 8 and none are skipped; the rest are read
        EXPECT_EQ(s.Controls[0]->ID, 121);
        EXPECT_EQ(s.Controls[1]->ID, 1600);
        EXPECT_EQ(s.Controls[2]->ID, 400);
        EXPECT_EQ(s.Controls[3]->ID, 211);
        // The cast rests on the order checked above: index 2 is control 400, which has type 3.
        auto* text = static_cast<CKLNCtrlScrollingText*>(s.Controls[2].get());
        EXPECT_EQ(text->HasFilePath, 0);
        ASSERT_EQ(s.Languages[0]->Messages.size(), 2u);
        EXPECT_EQ(s.Languages[0]->Messages[0]->Text, "earlier");
        // FilePath stands before the languages in the XML, yet its text is the second message. The
        // path can only be added once the languages are read, and it does not replace the earlier
        // text.
        EXPECT_EQ(s.Languages[0]->Messages[1]->Text, "C:\\eula.txt");
    }
}
