// The form-type screen pages' exchange with their screen: values to and
// from the controls and fields, texts per language, the enable rules, the
// attributes pages' banner and duplicate-ID check, and Import's messages.

#include "designer/ScreenFormModel.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "support/TestSupport.h"
#include "tests/designer/TwoLanguageScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using designertest::kEnglish;
using designertest::kGerman;
using designertest::LanguageOf;
using designertest::TextIn;

namespace {

namespace af = attributes_fields;

// Takes the control out of the screen, so that looking up its ID finds nothing afterwards. Null
// entries in the list are stepped over and stay where they are.
void RemoveControl(CKLNScreenBase& s, int32_t id) {
    auto& list = s.Controls;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& c) { return c && c->ID == id; }), list.end());
}

} // namespace

// Each page's values: where they go when saved and that loading reads them
// back from there.
TEST(ScreenFormModel, ValuesGoToTheirControlsAndComeBack) {
    // One field of a page together with the place in the screen where its value belongs. The
    // stored function reads the screen directly and not through the page, so a field that is saved
    // to and loaded from the same wrong place is still caught.
    struct Case {
        ScreenFormKind kind;
        uint32_t type;
        int32_t field;
        int32_t value;
        // reads the value where it must have landed
        std::function<int32_t(CKLNScreenBase&)> stored;
    };
    // Makes a lookup for one control ID. The result is dereferenced at once, so the screen must
    // contain that control. The lambdas in the table capture ctrl by reference, which is why it is
    // declared before them and has to outlive the loop.
    auto ctrl = [](int32_t id) {
        return [id](CKLNScreenBase& s) -> CKLNCtrlBase& { return *s.FindControlById(id); };
    };
    // The kind is part of each case because a field number has no meaning without its page: 1013
    // is the Visible switch on the list box page and XPStyleBars of the second bar on the progress
    // bars page. Button fields are a base plus an offset, and the offset picks the control:
    // kButtonVisible + 3 lands in control 103.
    const Case cases[] = {
        {ScreenFormKind::License, 125, 1540, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlScrollingText&>(ctrl(400)(s)).IsHTML; }},
        {ScreenFormKind::License, 125, 1543, 0, [&](auto& s) { return dynamic_cast<CKLNCtrlScrollingText&>(ctrl(400)(s)).SpecifyType; }},
        {ScreenFormKind::License, 125, 1728, 1, [](auto& s) { return dynamic_cast<CKLNScreenLicenseAgreement&>(s).Checked; }},
        {ScreenFormKind::ListBox, 160, 1012, 0, [&](auto& s) { return ctrl(1400)(s).Enabled; }},
        {ScreenFormKind::ListBox, 160, 1013, 0, [&](auto& s) { return ctrl(1400)(s).Visible; }},
        {ScreenFormKind::ListBox, 160, 1200, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlListBox&>(ctrl(1400)(s)).Sorted; }},
        {ScreenFormKind::ListBox, 160, 1020, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlListBox&>(ctrl(1400)(s)).MultiSelect; }},
        {ScreenFormKind::ListBox, 160, 1886, 0, [&](auto& s) { return dynamic_cast<CKLNCtrlListBox&>(ctrl(1400)(s)).ListType; }},
        {ScreenFormKind::AttributesNav, 100, af::kButtonEnabled + 0, 0, [&](auto& s) { return ctrl(100)(s).Enabled; }},
        {ScreenFormKind::AttributesNav, 100, af::kButtonVisible + 3, 0, [&](auto& s) { return ctrl(103)(s).Visible; }},
        {ScreenFormKind::AttributesProgress, 130, af::kButtonVisible + 2, 0, [&](auto& s) { return ctrl(102)(s).Visible; }},
        {ScreenFormKind::StaticText, 100, 2200, 0, [&](auto& s) { return ctrl(300)(s).Visible; }},
        {ScreenFormKind::ScrollingText, 105, 1540, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlScrollingText&>(ctrl(400)(s)).IsHTML; }},
        {ScreenFormKind::ScrollingText, 105, 1543, 0, [&](auto& s) { return dynamic_cast<CKLNCtrlScrollingText&>(ctrl(400)(s)).SpecifyType; }},
        {ScreenFormKind::ProgressBars, 130, 1743, 0, [&](auto& s) { return ctrl(211)(s).Visible; }},
        {ScreenFormKind::ProgressBars, 130, 1746, 0, [&](auto& s) { return ctrl(214)(s).Visible; }},
        {ScreenFormKind::ProgressBars, 130, 1737, 0, [&](auto& s) { return ctrl(901)(s).Visible; }},
        {ScreenFormKind::ProgressBars, 130, 1754, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlProgressBar&>(ctrl(900)(s)).Style; }},
        {ScreenFormKind::ProgressBars, 130, 1013, 1, [&](auto& s) { return dynamic_cast<CKLNCtrlProgressBar&>(ctrl(901)(s)).XPStyleBars; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.field));
        auto screen = designertest::TwoLanguageScreen(c.type);
        CScreenFormModel page(c.kind, screen.get());
        // Loading first fills the page's other fields from the screen, so that Save writes them
        // back as they were and only the tested field differs.
        page.Load(nullptr);
        page.Value(c.field) = c.value;
        page.Save(nullptr);
        EXPECT_EQ(c.stored(*screen), c.value);
        CScreenFormModel fresh(c.kind, screen.get());
        // Each value in the table is 0 or 1, so 1 - value is always the wrong one. The check below
        // can pass only if Load really overwrites it.
        fresh.Value(c.field) = 1 - c.value;
        fresh.Load(nullptr);
        EXPECT_EQ(fresh.GetValue(c.field), c.value);
    }
}

// Each page's texts in exchange order, and each language keeping its own.
TEST(ScreenFormModel, TextsAreMessagesOfTheLanguageShown) {
    struct Case {
        ScreenFormKind kind;
        uint32_t type;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {ScreenFormKind::License, 125,
         {"IDS_CTRL_SCROLLTEXT_BODY", "IDS_CTRL_RADIOBTN_AGREE", "IDS_CTRL_RADIOBTN_DISAGREE", "IDS_CTRL_SCROLLTEXT_FILE"}},
        {ScreenFormKind::ListBox, 160,
         {"IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "IDS_CTRL_LISTBOX"}},
        {ScreenFormKind::AttributesNav, 100,
         {"IDS_WINDOW_TITLE", "IDS_CTRL_BUTTON_NEXT", "IDS_CTRL_BUTTON_BACK", "IDS_CTRL_BUTTON_CANCEL",
          "IDS_CTRL_BUTTON_HELP", "IDS_HEADER_TEXT", "IDS_SUBHEADER_TEXT"}},
        {ScreenFormKind::AttributesProgress, 155,
         {"IDS_WINDOW_TITLE", "IDS_CTRL_BUTTON_CANCEL", "IDS_HEADER_TEXT", "IDS_SUBHEADER_TEXT"}},
        {ScreenFormKind::StaticText, 100, {"IDS_CTRL_STATICTEXT_BODY", "IDS_CTRL_HEADINGTEXT_BODY"}},
        {ScreenFormKind::ScrollingText, 105, {"IDS_CTRL_SCROLLTEXT_BODY", "IDS_CTRL_SCROLLTEXT_FILE"}},
        {ScreenFormKind::ScrollingTextProgress, 155,
         {"IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"}},
        {ScreenFormKind::ProgressBars, 130,
         {"IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "IDS_CTRL_STATICTEXT_LABEL_01", "IDS_CTRL_STATICTEXT_LABEL_02",
          "IDS_CTRL_PROGRESS_BAR_01", "IDS_CTRL_STATICTEXT_LABEL_03", "IDS_CTRL_STATICTEXT_LABEL_04",
          "IDS_CTRL_PROGRESS_BAR_02"}},
    };
    const CKLNLanguageMap english = LanguageOf(kEnglish), german = LanguageOf(kGerman);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.front());
        auto screen = designertest::TwoLanguageScreen(c.type);
        CScreenFormModel page(c.kind, screen.get());
        // Collected in the order of the specification and compared as a list, so a text that moves
        // to another position fails as well as one that is missing.
        std::vector<std::string> ids;
        for (const FormTextSpec& t : page.Spec().Texts) ids.push_back(t.MessageId);
        EXPECT_EQ(ids, c.ids);
        // Missing messages show their IDs.
        page.Load(&english);
        EXPECT_EQ(page.GetText(page.Spec().Texts.back().Field), c.ids.back());
        // Each text contains its own message ID, so two fields that were mixed up would show. The
        // line break checks that texts of several lines are stored unchanged.
        for (const FormTextSpec& t : page.Spec().Texts) page.Text(t.Field) = "en " + t.MessageId + "\r\nline";
        page.Save(&english);
        // Loading with another language is how the page switches. The German texts then replace
        // the English ons in the page, while the English ones already saved in the screen must not
        // change.
        page.Load(&german);
        for (const FormTextSpec& t : page.Spec().Texts) page.Text(t.Field) = "de " + t.MessageId;
        page.Save(&german);
        // Read only after both languages were saved, so that a second save that wrote over the
        // first would be noticed.
        for (const std::string& id : c.ids) {
            EXPECT_EQ(TextIn(*screen, kEnglish, id), "en " + id + "\r\nline");
            EXPECT_EQ(TextIn(*screen, kGerman, id), "de " + id);
        }
        // No language: texts neither filled nor saved; the rest still works.
        page.Text(page.Spec().Texts.front().Field) = "unsaved";
        page.Save(nullptr);
        // German was saved last, so a Save that fell back on the previous language would have put
        // the word "unsaved" here.
        EXPECT_EQ(TextIn(*screen, kGerman, c.ids.front()), "de " + c.ids.front());
    }
}

TEST(ScreenFormModel, MissingControlsKeepThePagesValues) {
    // A list box screen without its list box: the defaults (check list
    // style) stay and nothing is stored; the texts still work.
    auto listBox = designertest::TwoLanguageScreen(160);
    RemoveControl(*listBox, 1400);
    CScreenFormModel lb(ScreenFormKind::ListBox, listBox.get());
    lb.Load(nullptr);
    EXPECT_EQ(lb.GetValue(1886), 1);
    // With no control to read, the Enabled switch shows the page's own starting value.
    EXPECT_EQ(lb.GetValue(1012), 0);
    const CKLNLanguageMap english = LanguageOf(kEnglish);
    // The list's entries are a message of the screen and not a property of the control, so they
    // can be saved although control 1400 is gone.
    lb.Text(1795) = "One\r\nTwo";
    lb.Save(&english);
    EXPECT_EQ(TextIn(*listBox, kEnglish, "IDS_CTRL_LISTBOX"), "One\r\nTwo");

    // Progress bars without bar two: its switches stay off, no style.
    auto bars = designertest::TwoLanguageScreen(130);
    RemoveControl(*bars, 901);
    // A label goes the same way as the bar. In the table of the first test, field 1743 belongs to
    // control 211 and 1746 to control 214; the switch of control 213 is 1745, which is checked
    // below.
    RemoveControl(*bars, 213);
    CScreenFormModel pb(ScreenFormKind::ProgressBars, bars.get());
    pb.Load(&english);
    EXPECT_EQ(pb.GetValue(1737), 0);
    EXPECT_EQ(pb.GetValue(1745), 0);
    // -1 means that neither style is chosen, which is different from the 0 of a switch that is
    // off.
    EXPECT_EQ(pb.GetValue(1756), -1);
    // Bar one is still there, so its switch has to come from the control and not from a default.
    EXPECT_EQ(pb.GetValue(1732), bars->FindControlById(900)->Visible);
    // Switching on a bar that the screen lacks must not create it: after the save, control 901 is
    // still not found.
    pb.Value(1737) = 1;
    pb.Save(&english);
    EXPECT_EQ(bars->FindControlById(901), nullptr);

    // Licence without its scrolling text: format and source stay, the
    // preselection is still exchanged.
    auto licence = designertest::TwoLanguageScreen(125);
    RemoveControl(*licence, 400);
    // The preselection is a member of the screen itself, so removing the scrolling text does not
    // affect it.
    dynamic_cast<CKLNScreenLicenseAgreement&>(*licence).Checked = 1;
    CScreenFormModel la(ScreenFormKind::License, licence.get());
    la.Load(nullptr);
    // The format has no choice and reads -1, while the source reads 0.
    EXPECT_EQ(la.GetValue(1540), -1);
    EXPECT_EQ(la.GetValue(1543), 0);
    EXPECT_EQ(la.GetValue(1728), 1);
    // A format of -1 gets the same leading filter as HTML, which is 1; the filter for text files
    // comes with 0.
    EXPECT_EQ(TextFileFilter(la.GetValue(1540)).rfind("HTML Files", 0), 0u);

    // No screen at all.
    CScreenFormModel none(ScreenFormKind::StaticText, nullptr);
    // Neither Save nor Load may touch the page when there is no screen, so the 1 set here is still
    // there afterwards.
    none.Value(2200) = 1;
    none.Save(&english);
    none.Load(&english);
    EXPECT_EQ(none.GetValue(2200), 1);
    EXPECT_EQ(none.GetHelpTopic(), "");
}

TEST(ScreenFormModel, FilePathsAreTextsOfEachLanguage) {
    const CKLNLanguageMap english = LanguageOf(kEnglish), german = LanguageOf(kGerman);
    // Both pages use field 1545 for the path, so one body serves the two kinds. The first entry is
    // spelled std::pair to give the list its element type, and the braces after it convert to that
    // type.
    for (auto [kind, type] : {std::pair{ScreenFormKind::License, 125u}, {ScreenFormKind::ScrollingText, 105u}}) {
        auto screen = designertest::TwoLanguageScreen(type);
        CScreenFormModel page(kind, screen.get());
        page.Load(&english);
        page.Text(1545) = "C:\\Texts\\licence_en.txt";
        page.Save(&english);
        page.Load(&german);
        page.Text(1545) = "C:\\Texts\\licence_de.txt";
        page.Save(&german);
        // Returning to English after German was saved shows that the page fetches the path again
        // for the language it is given and does not keep the last one typed.
        page.Load(&english);
        EXPECT_EQ(page.GetText(1545), "C:\\Texts\\licence_en.txt");
        EXPECT_EQ(TextIn(*screen, kGerman, "IDS_CTRL_SCROLLTEXT_FILE"), "C:\\Texts\\licence_de.txt");
    }
}

TEST(ScreenFormModel, BannerChoiceMapsBothWays) {
    struct Case {
        int32_t style;   // the screen's before loading
        int32_t choice;  // the page's after loading (a fresh page has none)
    };
    // The page counts in the opposite direction to the screen: for styles 0 to 2 the choice is 2 -
    // style, so style 2 is the first choice. Styles outside that range, such as 3 and -1, leave a
    // fresh page at -1.
    for (const Case& c : {Case{2, 0}, Case{1, 1}, Case{0, 2}, Case{3, -1}, Case{-1, -1}}) {
        auto screen = designertest::TwoLanguageScreen(100);
        screen->BannerStyle = c.style;
        CScreenFormModel page(ScreenFormKind::AttributesNav, screen.get());
        page.Load(nullptr);
        EXPECT_EQ(page.GetValue(af::kBanner), c.choice) << c.style;
        // Saving a choice out of range leaves the style alone.
        page.Save(nullptr);
        EXPECT_EQ(screen->BannerStyle, c.style);
    }
    auto screen = designertest::TwoLanguageScreen(100);
    CScreenFormModel page(ScreenFormKind::AttributesNav, screen.get());
    page.Load(nullptr);
    // The choices run in order on one screen. The 7 comes after choice 0, which stored style 2, so
    // finding 2 again means that the invalid choice changed nothing.
    for (auto [choice, style] : {std::pair{1, 1}, {2, 0}, {0, 2}, {7, 2}}) {
        page.Value(af::kBanner) = choice;
        page.Save(nullptr);
        EXPECT_EQ(screen->BannerStyle, style) << choice;
    }
    // Heading and subheading only with the top banner.
    for (auto [choice, on] : {std::pair{0, true}, {1, false}, {2, false}, {-1, false}}) {
        // The rule reads the page's current value, so the fields follow a click at once, without a
        // Load or Save in between. The title is the control case that stays enabled for every
        // choice.
        page.Value(af::kBanner) = choice;
        EXPECT_EQ(page.IsFieldEnabled(af::kHeading), on);
        EXPECT_EQ(page.IsFieldEnabled(af::kSubheading), on);
        EXPECT_TRUE(page.IsFieldEnabled(af::kTitle));
    }
}

TEST(ScreenFormModel, DuplicateIdCheck) {
    // The list includes the screen's own ID, as it would in a project, so the check has to make an
    // exception for that one.
    const std::vector<std::string> names{"Welcome", "Licence", "Finish"};
    struct Case {
        std::string initial, typed;
        bool refused;
    };
    const Case cases[] = {
        {"Welcome", "Welcome", false},  // its own initial ID
        {"Welcome", "Licence", true},   // another screen's
        {"Welcome", "licence", false},  // letter case counts
        {"Welcome", "Other", false},
        {"", "Licence", false},  // an empty initial ID is never checked
    };
    for (const Case& c : cases) {
        auto screen = designertest::TwoLanguageScreen(100);
        // Load takes the initial ID from the screen's name, so the name has to be set before it.
        screen->Name = c.initial;
        CScreenFormModel page(ScreenFormKind::AttributesNav, screen.get());
        // The page is given a pointer to the list, so the vector must live as long as the page
        // uses it.
        page.Names = &names;
        page.Load(nullptr);
        // An empty result means that the ID is accepted; any other result is the message to show.
        EXPECT_EQ(page.CheckScreenId(c.typed).empty(), !c.refused) << c.initial << " -> " << c.typed;
        if (c.refused) {
            EXPECT_EQ(page.CheckScreenId(c.typed), "That Screen ID is already in use.");
        }
    }
    // The initial ID is taken once: a later rename does not move it.
    auto screen = designertest::TwoLanguageScreen(130);
    screen->Name = "Progress";
    CScreenFormModel progress(ScreenFormKind::AttributesProgress, screen.get());
    const std::vector<std::string> stage{"Progress", "Done"};
    progress.Names = &stage;
    progress.Load(nullptr);
    // The new ID reaches the screen with the Save, and the second Load then finds "Renamed" there.
    // The initial ID must still be the name from the first Load.
    progress.ScreenId = "Renamed";
    progress.Save(nullptr);
    progress.Load(nullptr);
    EXPECT_EQ(progress.GetInitialId(), "Progress");
    // The progress attributes page words its message for the screen stage, unlike the page with
    // the navigation buttons above.
    EXPECT_EQ(progress.CheckScreenId("Done"), "That Screen ID has already been used during this screen stage.");
    // "Progress" is in the list but is still this screen's initial ID, so going back to it is
    // allowed after the rename.
    EXPECT_EQ(progress.CheckScreenId("Progress"), "");
    // Without a names list nothing is checked; the ID stops at 255.
    progress.Names = nullptr;
    EXPECT_EQ(progress.CheckScreenId("Done"), "");
    // The limit applies on the way to the screen: 300 characters are typed and 255 are stored.
    progress.ScreenId = std::string(300, 'x');
    progress.Save(nullptr);
    EXPECT_EQ(screen->Name.size(), 255u);
}

TEST(ScreenFormModel, HelpTopicsFollowTheScreenType) {
    struct Case {
        ScreenFormKind kind;
        uint32_t type;
        std::string topic;
    };
    // One attributes page serves many screen types, so its topic has to come from the screen: the
    // same kind gives three different topics for types 100, 170 and 125. The ending tells the
    // pages of one type apart, ATTRIBUTES on the one and PROPERTIES on the other, as types 125,
    // 130 and 155 show.
    const Case cases[] = {
        {ScreenFormKind::AttributesNav, 100, "STATIC_TEXT_ATTRIBUTES"},
        {ScreenFormKind::AttributesNav, 170, "CUSTOM_ATTRIBUTES"},
        {ScreenFormKind::AttributesNav, 125, "LICENSE_AGREEMENT_ATTRIBUTES"},
        {ScreenFormKind::AttributesProgress, 130, "PROGRESS_BARS_ATTRIBUTES"},
        {ScreenFormKind::AttributesProgress, 155, "SCROLLING_TEXT_PROGRESS_ATTRIBUTES"},
        {ScreenFormKind::License, 125, "LICENSE_AGREEMENT_PROPERTIES"},
        {ScreenFormKind::ProgressBars, 130, "PROGRESS_BARS_PROPERTIES"},
        {ScreenFormKind::ScrollingTextProgress, 155, "SCROLLING_TEXT_PROGRESS_PROPERTIES"},
    };
    for (const Case& c : cases) {
        auto screen = designertest::TwoLanguageScreen(c.type);
        EXPECT_EQ(CScreenFormModel(c.kind, screen.get()).GetHelpTopic(), c.topic);
    }
}

TEST(ScreenFormModel, EnableRulesFollowTheirSwitches) {
    // The rules need no screen, since they depend only on the values held by the page. That is why
    // a null pointer is enough for all three models here.
    CScreenFormModel bars(ScreenFormKind::ProgressBars, nullptr);
    // 1732 is the switch of bar one, and the five fields checked here must follow it in both
    // directions.
    bars.Value(1732) = 0;
    for (int32_t f : {1735, 1008, 1754, 1755, 1012}) EXPECT_FALSE(bars.IsFieldEnabled(f)) << f;
    bars.Value(1732) = 1;
    for (int32_t f : {1735, 1008, 1754, 1755, 1012}) EXPECT_TRUE(bars.IsFieldEnabled(f)) << f;
    // Bar one is switched on at this point, so 1011 staying disabled shows that it does not depend
    // on that switch.
    EXPECT_FALSE(bars.IsFieldEnabled(1011));

    CScreenFormModel scrolling(ScreenFormKind::ScrollingText, nullptr);
    // The source decides between two groups that are never open together: 0 enables the file
    // fields 1545 and 1047, and 1 enables 1084 and 1009.
    for (auto [source, file] : {std::pair{0, true}, {1, false}}) {
        scrolling.Value(1543) = source;
        EXPECT_EQ(scrolling.IsFieldEnabled(1545), file);
        EXPECT_EQ(scrolling.IsFieldEnabled(1047), file);
        EXPECT_EQ(scrolling.IsFieldEnabled(1084), !file);
        EXPECT_EQ(scrolling.IsFieldEnabled(1009), !file);
    }
    CScreenFormModel statics(ScreenFormKind::StaticText, nullptr);
    // Nothing has set 2200 on this new page, so the field that depends on it starts disabled.
    EXPECT_FALSE(statics.IsFieldEnabled(2202));
    statics.Value(2200) = 1;
    EXPECT_TRUE(statics.IsFieldEnabled(2202));
}

TEST(ScreenFormModel, ImportReadsUpToTenMegabytes) {
    qvtest::TempDir tmp;
    // Writes a file of exactly the given size and returns its Windows path, which is the form the
    // import takes, while the stream needs the host path. The stream is a temporary that closes at
    // the end of its statement, so the file is complete before the path is returned.
    auto write = [&](const std::string& name, size_t size) {
        std::ofstream(tmp.hostPath(name), std::ios::binary) << std::string(size, 'a');
        return tmp.winPath(name);
    };
    // A marker in the target string: a refused import has to leave it as it was.
    std::string text = "kept";
    // 10485760 is 10 * 1024 * 1024, and a file of exactly that size is still read in full.
    const std::string exact = write("exact.txt", 10485760);
    EXPECT_EQ(ImportTextFile(exact, &text), "");
    EXPECT_EQ(text.size(), 10485760u);
    text = "kept";
    // One byte over the limit is refused outright. The text is not cut to the limit, and the
    // marker stays.
    const std::string big = write("big.txt", 10485761);
    EXPECT_EQ(ImportTextFile(big, &text), "Error: The specified file: '" + big + "' is to large to read.");
    EXPECT_EQ(text, "kept");
    const std::string missing = tmp.winPath("none.txt");
    EXPECT_EQ(ImportTextFile(missing, &text), "Error: The specified file: '" + missing + "' could not be found.");
    EXPECT_EQ(TextFileFilter(0).rfind("Text Files", 0), 0u);
    EXPECT_EQ(TextFileFilter(1).rfind("HTML Files", 0), 0u);
}
