/*
 * Exercises the screen base class on its own: reset, events and their script, message texts,
 * control constants, item order in XML and archives, and the renumbering of pasted item texts.
 * Most tests build a screen in memory, call one operation and read the outcome from the screen's
 * public lists. The surroundings are replaced through scoped objects: a fake preview host catches
 * scripts, a project context supplies folder and expansion, and recording services collect
 * warnings and prompts. Such a replacement counts only while its scope object lives, so the call
 * under test has to be made inside that scope.
 */
#include "screens/KLNScreenBase.h"

#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/PasteItemMessages.h"

#include "FakePreviewHost.h"
#include "ScreenTestSupport.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "project/SessionVarManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Messages are appended in the order given and without a search for duplicates, so a test can set
// up a file that holds the same ID twice. The caller owns the result and moves it into a screen's
// list.
std::unique_ptr<CKLNLanguageFile> Lang(const std::string& name, int32_t primary, std::vector<uint8_t> secondary,
                                       int32_t isDefault,
                                       std::vector<std::pair<std::string, std::string>> messages = {}) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = name;
    f->Language.Primary = primary;
    f->Language.Secondary = std::move(secondary);
    f->Language.Default = isDefault;
    for (auto& [id, text] : messages) f->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
    return f;
}

// Returns a marker for an absent ID, so that a test can tell a message that is not there from one
// whose text is empty.
std::string TextOf(const CKLNLanguageFile& f, const std::string& id) {
    const CKLNMessageID* m = FindMessageById(f.Messages, id);
    return m ? m->Text : "<missing>";
}

// The order of the members matters: services must exist before scope takes its address, and since
// members are destroyed in reverse, scope ends before the object it points to. seen is a reference
// into services, so clearing it clears the record itself.
struct WarningCatcher {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
    std::vector<std::string>& seen = services.warnings;
};

// A project context that records each SetSessionVar call as one string, name=value/type, so a
// single comparison covers all three arguments.
struct FolderContext : IProjectContext {
    std::string folder;
    std::vector<std::string> sets;
    std::string GetProgramFolder() const override { return folder; }
    std::string ExpandSessionVars(const std::string& t) override {
        std::string s = t;
        // The search starts again from the front after each replacement. It ends because "value"
        // does not contain the marker; a replacement text with %V% in it would loop forever. The 3
        // is the marker's length: "a %V%" is hit at position 2 and becomes "a value".
        for (size_t p; (p = s.find("%V%")) != std::string::npos;) s.replace(p, 3, "value");
        return s;
    }
    void SetSessionVar(const std::string& name, const std::string& value, int type) override {
        sets.push_back(name + "=" + value + "/" + std::to_string(type));
    }
};

} // namespace

TEST(ScreenBase, NewScreenAndReset) {
    CKLNScreenBase s;
    EXPECT_EQ(s.Type, 0xFFFFFFFFu);
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.TemplateName, "");
    EXPECT_EQ(s.BannerStyle, 2);
    EXPECT_EQ(s.OverrideProjTheme, 0);
    EXPECT_TRUE(s.Languages.empty());
    EXPECT_TRUE(s.Events.empty());
    // The store holds the address of the screen's own list, so languages pushed into Languages
    // need no separate registration with it.
    EXPECT_EQ(s.MsgStore.GetLanguageList(), &s.Languages);
    EXPECT_EQ(s.SortPending, 1);
    EXPECT_EQ(s.GetControlIdConstants(), nullptr);
    // With no language to look in, the lookup hands back the ID itself rather than an empty text.
    EXPECT_EQ(s.MsgStore.GetMessage("IDS_WINDOW_TITLE"), "IDS_WINDOW_TITLE");

    s.Name = "Welcome";
    s.BannerStyle = 0;
    s.LastPropertyPage = 3;
    s.ScreenRect = {1, 2, 3, 4};
    s.StyleData.CstClrs = 1;
    s.Controls.push_back(std::make_unique<CKLNCtrlButton>());
    s.Languages.push_back(Lang("English", 9, {}, 1));
    // The fields, controls, languages and events are filled first so that InitNew has something to
    // undo; on an untouched screen the checks after it would prove nothing.
    s.AddDefaultEvent("On Next", "", "x");
    s.InitNew();
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.BannerStyle, 2);
    EXPECT_EQ(s.LastPropertyPage, 0);
    EXPECT_TRUE(s.ScreenRect.IsNull());
    EXPECT_TRUE(s.Controls.empty());
    EXPECT_TRUE(s.Languages.empty());
    EXPECT_TRUE(s.Events.empty());
    EXPECT_EQ(s.StyleData.CstClrs, 1);  // the style stays

    EXPECT_EQ(CKLNScreenBase::ScreenTypeName(110), "Select Install Folder");
    EXPECT_EQ(CKLNScreenBase::ScreenTypeName(175), "Custom Progress");
    EXPECT_EQ(CKLNScreenBase::ScreenTypeName(999), "Unknown Screen");
    EXPECT_EQ(s.GetTypeName(), "Unknown Screen");
    // Having a name and being creatable are separate matters: 110 and 175 are named above, yet the
    // factory returns null for them. A caller has to check the pointer.
    for (uint32_t code : {110u, 115u, 145u, 175u, 999u}) EXPECT_EQ(CreateScreenByType(code), nullptr);

    // A zero in the third or fourth value counts as not set and is filled in, each by itself: two
    // zeros give 507 and 382, while a given 30 is kept and only the 382 is added.
    s.ScreenRect = {10, 20, 0, 0};
    EXPECT_EQ(s.GetScreenRect(), (QVRect{10, 20, 507, 382}));
    s.StyleData.ScreenW = 0;
    s.ScreenRect = {10, 20, 30, 0};
    EXPECT_EQ(s.GetScreenRect(), (QVRect{10, 20, 30, 382}));
}

TEST(ScreenBase, EventsAndTheCtrlMessageScript) {
    CKLNScreenBase s;
    s.Name = "Options";
    s.AddDefaultEvent("On Next", "", "user script");
    // Event names are compared without regard to case, and an event that exists wins. Otherwise
    // adding the defaults would overwrite the script the user wrote.
    s.AddDefaultEvent("on next", "", "default script");
    ASSERT_EQ(s.Events.size(), 1u);
    EXPECT_EQ(s.Events[0]->Script, "user script");
    s.AddDefaultEvent("On Back", "", "b");
    s.AddDefaultEvent("On Ctrl Message", "", "ctrl");
    // An empty list of names removes nothing. Only a list with entries acts as a filter, as the
    // call with "ON NEXT" further down shows.
    s.RemoveEventsNotIn({});
    EXPECT_EQ(s.Events.size(), 3u);

    std::vector<std::string> seen;
    {
        // The host is installed for this block only; the call after the block checks what happens
        // without one. The list of scripts is declared outside because it is still read there.
        screentest::ScopedFakeHost fake;
        fake.host.onScript = [&](const std::string& name, const std::string& prefix, const std::string& script) {
            seen.push_back(name + "|" + prefix + "|" + script);
        };
        CCtrlMessage click(1300, kCtrlMsgClick);
        click.AddDetail(CCtrlMessageDetail::kBoolean, "Checked", "true");
        s.OnCtrlMessage(&click);
        // A message without details gives e_Details=nil, not an empty table, so an event script
        // has to test for nil before it reads a field.
        CCtrlMessage bare(5, 7);
        s.OnCtrlMessage(&bare);
        CCtrlMessage mixed(6, 115);
        // Text details are put in quotes, while numbers and booleans go into the script as they
        // stand: Text = "a b" but Index = 3. The string given for a number therefore has to be a
        // valid literal already.
        mixed.AddDetail(CCtrlMessageDetail::kText, "Text", "a b");
        mixed.AddDetail(CCtrlMessageDetail::kNumber, "Index", "3");
        s.OnCtrlMessage(&mixed);
        CCtrlMessage handled(1, 1);
        // A message marked as handled runs no script, and neither does a null pointer, so five
        // calls leave three entries.
        handled.Handled = true;
        s.OnCtrlMessage(&handled);
        s.OnCtrlMessage(nullptr);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0], "Options > On Ctrl Message|local e_CtrlID=1300; local e_MsgID=110;"
                           "local e_Details={Checked = true;};|ctrl");
        EXPECT_EQ(seen[1], "Options > On Ctrl Message|local e_CtrlID=5; local e_MsgID=7;local e_Details=nil;|ctrl");
        EXPECT_EQ(seen[2], "Options > On Ctrl Message|local e_CtrlID=6; local e_MsgID=115;"
                           "local e_Details={Text = \"a b\";Index = 3;};|ctrl");
        // Running the script does not mark the message as handled. That also makes the later call
        // with the same message meaningful: the missing event alone keeps the script from running.
        EXPECT_FALSE(click.Handled);

        // These names are matched without regard to case as well, so "ON NEXT" keeps "On Next" and
        // the other two events go.
        s.RemoveEventsNotIn({"ON NEXT"});
        ASSERT_EQ(s.Events.size(), 1u);
        EXPECT_EQ(s.Events[0]->Name, "On Next");
        s.OnCtrlMessage(&click);  // no such event any more
        EXPECT_EQ(seen.size(), 3u);
    }
    RunPreviewEventScript("a", "b", "c");  // no host: nothing happens
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ScreenBase, MessageHelpersAndExpansion) {
    CKLNScreenBase s;
    s.Languages.push_back(Lang("English", 9, {}, 1, {{"IDS_A", "kept"}, {"IDS_DUP", "1"}, {"IDS_DUP", "2"}}));
    s.Languages.push_back(Lang("German", 7, {}, 0));
    // This call only fills gaps: English has the ID and keeps its text, German lacks it and gets
    // the new one. SetOrAddMessage below is the one that overwrites.
    s.AddMessageToAllLanguages("IDS_A", "new");
    EXPECT_EQ(TextOf(*s.Languages[0], "IDS_A"), "kept");
    EXPECT_EQ(TextOf(*s.Languages[1], "IDS_A"), "new");
    SetOrAddMessage(&s.Languages[0]->Messages, "IDS_A", "overwritten");
    EXPECT_EQ(TextOf(*s.Languages[0], "IDS_A"), "overwritten");
    // A null list is accepted and ignored.
    SetOrAddMessage(nullptr, "IDS_A", "x");
    // One call takes out one entry per language, the first with that ID. Of the texts 1 and 2 the
    // second is left, so a single call does not guarantee that the ID is gone.
    s.RemoveMessageFromAllLanguages("IDS_DUP");
    EXPECT_EQ(TextOf(*s.Languages[0], "IDS_DUP"), "2");

    CKLNMessageList defaults;
    defaults.push_back(std::make_unique<CKLNMessageID>("IDS_HEADER_TEXT", "old"));
    // With a list passed in, the defaults go there and not into the screen's languages, which is
    // why English still has no window title. An ID already in the list has its text replaced in
    // place, "old" becoming "Header" at index 0; the two others are appended.
    s.AddDefaultMessages(&defaults);
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(TextOf(*s.Languages[0], "IDS_WINDOW_TITLE"), "<missing>");
    EXPECT_EQ(defaults[0]->Text, "Header");
    EXPECT_EQ(defaults[1]->ID, "IDS_WINDOW_TITLE");
    EXPECT_EQ(defaults[1]->Text, "%ProductName% Setup");
    EXPECT_EQ(defaults[2]->Text, "Subheader");

    s.Name = "N %V%";
    s.AddDefaultEvent("On Next", "", "print('%V%')");
    s.Languages[1]->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_T", "%V% Setup"));
    CSessionVarManager vars;
    vars.Set("%V%", "v", 10);
    // Expansion rewrites the screen itself, including a language that is not the default one. The
    // placeholders are gone afterwards, so the unexpanded texts cannot be had back from this
    // screen.
    s.ExpandSessionVariables(vars);
    EXPECT_EQ(s.Name, "N v");
    EXPECT_EQ(s.Events[0]->Script, "print('v')");
    EXPECT_EQ(TextOf(*s.Languages[1], "IDS_T"), "v Setup");

    FolderContext ctx;
    ScopedProjectContext scoped(&ctx);
    // This helper takes its values from the installed project context, not from a variable manager
    // passed in: the same %V% that gave "v" above gives "value" here.
    EXPECT_EQ(ExpandScreenText("a %V%"), "a value");
    // The variable goes to the project context under type 10, which is the number after the slash.
    s.SetPreviewVariable("%RadioSelection%", "606");
    EXPECT_EQ(ctx.sets, (std::vector<std::string>{"%RadioSelection%=606/10"}));
}

TEST(ScreenBase, ControlIdConstants) {
    qvtest::TempDir dir;
    // The file is loaded below under a different mix of upper and lower case, so the path lookup
    // has to ignore case even where the host's file system does not. The last category has no
    // Value on purpose: a category is listed all the same.
    qvtest::WriteHostFile(dir.hostPath("data/_CTRL_IDS.xml"),
                          "<Constants>"
                          "<Constant><Name>CTRL_BUTTON_NEXT</Name><Value>100</Value></Constant>"
                          "<Constant><Name>CTRL_CATEGORY_MAIN</Name><Value>5000</Value></Constant>"
                          "<Constant><Name>CTRL_EDIT_01</Name><Value>821</Value></Constant>"
                          "<Constant><Name>CTRL_CATEGORY_EXTRA</Name></Constant>"
                          "</Constants>");
    FolderContext ctx;
    ctx.folder = dir.win();
    ScopedProjectContext scoped(&ctx);

    // Dereferences the list without a check. The pointer is null on a new screen, so
    // LoadControlIdConstants has to run before this is called.
    auto pairs = [](const CKLNScreenBase& s) {
        std::vector<std::string> out;
        for (const auto& c : *s.GetControlIdConstants()) out.push_back(c->Kind + ":" + c->Name);
        return out;
    };
    CKLNScreenBase plain;
    plain.Type = kScreenEditFields;
    auto next = std::make_unique<CKLNCtrlButton>();
    next->ID = 100;
    auto edit = std::make_unique<CKLNCtrlEditField>();
    edit->ID = 821;
    auto box = std::make_unique<CKLNCtrlCheckBox>();
    box->ID = 1300;  // not in the file
    plain.Controls.push_back(std::move(next));
    plain.Controls.push_back(std::move(edit));
    plain.Controls.push_back(std::move(box));
    plain.LoadControlIdConstants();
    // Later controls stand ahead of earlier ones: the edit field was added after the button but is
    // listed first. The check box has no constant in the file and is left out on a screen of this
    // type, as are the categories.
    EXPECT_EQ(pairs(plain), (std::vector<std::string>{"EditField:CTRL_EDIT_01", "Button:CTRL_BUTTON_NEXT"}));
    plain.Controls.push_back(std::make_unique<CKLNCtrlButton>());
    plain.LoadControlIdConstants();  // built once on a screen that is not custom
    EXPECT_EQ(pairs(plain).size(), 2u);

    CKLNScreenBase custom;
    custom.Type = kScreenCustom;
    auto b = std::make_unique<CKLNCtrlButton>();
    b->ID = 100;
    auto c = std::make_unique<CKLNCtrlCheckBox>();
    c->ID = 1301;
    // The raw pointer stays valid when the owner is moved into the list, because the move hands
    // over ownership and leaves the object where it is.
    CKLNCtrlCheckBox* cp = c.get();
    custom.Controls.push_back(std::move(b));
    custom.Controls.push_back(std::move(c));
    custom.LoadControlIdConstants();
    // Unlike the plain screen, a custom one lists controls that the file does not know: check box
    // 1301 gets a generated name. The file's categories follow the controls, again with the later
    // one first.
    EXPECT_EQ(pairs(custom), (std::vector<std::string>{"CheckBox:CTRL_CHECK_BOX_02", "Button:CTRL_BUTTON_NEXT",
                                                       "PackageCategory:CTRL_CATEGORY_EXTRA",
                                                       "PackageCategory:CTRL_CATEGORY_MAIN"}));
    custom.LoadControlIdConstants();  // a custom screen builds it anew
    // Without dropping the earlier entries the second call would double the list to eight.
    EXPECT_EQ(pairs(custom).size(), 4u);
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.win() + "\\Data\\_ctrl_IDs.xml"));
    custom.RemoveControlConstant(cp, doc);  // found by the name it was added under
    EXPECT_EQ(pairs(custom).size(), 3u);
    EXPECT_EQ(FindControlConstantName(821, doc), "CTRL_EDIT_01");
    // An unknown ID gives the text NOT_FOUND, not an empty string, and the same goes for a control
    // kind without a name. Callers must compare with that text.
    EXPECT_EQ(FindControlConstantName(4, doc), "NOT_FOUND");
    EXPECT_EQ(GetControlKindName(8), "SelectPackages");
    EXPECT_EQ(GetControlKindName(14), "NOT_FOUND");

    // Without the file the list stays empty.
    ctx.folder = dir.win() + "\\nowhere";
    CKLNScreenBase none;
    none.Controls.push_back(std::make_unique<CKLNCtrlButton>());
    none.LoadControlIdConstants();
    // After a load the list exists even if the file was not found. Null therefore means that
    // nothing was loaded yet, and empty means that the load gave no constants.
    ASSERT_NE(none.GetControlIdConstants(), nullptr);
    EXPECT_TRUE(none.GetControlIdConstants()->empty());
}

TEST(ScreenBase, ItemOrderFromXmlIsBoundedBySlots) {
    WarningCatcher warnings;
    // Moves onto the Screen element first, since the count and the items are looked for beneath
    // the current node. The final 31 is the bound for an entry, separate from the number of slots.
    auto read = [](const std::string& inner, int32_t* order, int32_t slots, int32_t& count) {
        CXmlDocument doc;
        doc.SetDocument("<Screen>" + inner + "</Screen>");
        doc.FindElement("Screen");
        CKLNScreenBase::ReadItemOrderXml(doc, "NumCheckBoxes", "Check%d", order, slots, count, 31);
    };
    // -99 is what a slot holds when there is no item in it.
    int32_t order[4] = {-99, -99, -99, -99};
    int32_t count = 0;
    read("<Check0>5</Check0><NumCheckBoxes>2</NumCheckBoxes><Check1>9</Check1>", order, 4, count);
    // Items are searched after the count: Check0 is not found, so entry 0
    // keeps its -99, which is dropped with a warning; Check1 moves up.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(order[0], 9);
    EXPECT_EQ(order[1], -99);
    EXPECT_EQ(warnings.seen.size(), 1u);

    int32_t o2[4] = {7, 7, 7, 7};
    int32_t c2 = 0;
    // The count of 9 is limited to the four slots, or the reader would write past the array. Of
    // the entries 1, 40, -1 and 3, the 40 exceeds the bound of 31 and the -1 is negative; both are
    // dropped and 3 moves up, which leaves a count of 2. The slots behind get -99, not their
    // former 7.
    read("<NumCheckBoxes>9</NumCheckBoxes><Check0>1</Check0><Check1>40</Check1><Check2>-1</Check2><Check3>3</Check3>",
         o2, 4, c2);
    EXPECT_EQ(c2, 2);
    EXPECT_EQ(o2[0], 1);
    EXPECT_EQ(o2[1], 3);
    EXPECT_EQ(o2[2], -99);
    EXPECT_EQ(o2[3], -99);

    int32_t o3[4] = {0, 1, 2, 3};
    int32_t c3 = 2;
    warnings.seen.clear();
    // A negative count becomes zero with one warning. The array is left as it was, which the next
    // read relies on when it finds the old 1 in entry 1.
    read("<NumCheckBoxes>-4</NumCheckBoxes>", o3, 4, c3);
    EXPECT_EQ(c3, 0);
    EXPECT_EQ(warnings.seen.size(), 1u);
    c3 = 2;
    // Entry 0 becomes 2, entry 1 keeps its 1 and entry 2 becomes 1. The result 2, 1, 1 holds a
    // duplicate, and the reader lets it stand.
    read("<NumCheckBoxes>3</NumCheckBoxes><Check0>2</Check0><Check2>1</Check2>", o3, 4, c3);
    EXPECT_EQ(c3, 3);  // a missing Check1 leaves its entry
    EXPECT_EQ(o3[0], 2);
    EXPECT_EQ(o3[1], 1);
    EXPECT_EQ(o3[2], 1);

    CXmlDocument doc;
    doc.SetDocument("<Screen/>");
    doc.FindElement("Screen");
    int32_t w[4] = {3, 0, 2, -99};
    // Only the first three of the four slots are in use, so the count is passed apart from the
    // array's size.
    CKLNScreenBase::WriteItemOrderXml(doc, "NumEditFields", "Edit%d", w, 4, 3);
    int32_t back[4] = {-99, -99, -99, -99};
    int32_t bc = 0;
    CXmlDocument again;
    // The text is parsed into a second document, so the reader begins at a fresh position and sees
    // only what was really written.
    again.SetDocument(doc.GetDocument());
    again.FindElement("Screen");
    CKLNScreenBase::ReadItemOrderXml(again, "NumEditFields", "Edit%d", back, 4, bc, 31);
    EXPECT_EQ(bc, 3);
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[2], 2);
}

TEST(ScreenBase, ItemOrderArchiveFailsCleanlyOutOfRange) {
    // Wraps the static function in an archivable object so that Store and Load can drive it. It
    // has six slots, and the highest entry allowed is 5.
    struct Holder : CArchivable {
        int32_t order[6] = {-99, -99, -99, -99, -99, -99};
        int32_t count = 0;
        void Serialize(CArchive& ar) override { CKLNScreenBase::SerializeItemOrder(ar, order, 6, count, 5); }
    };
    Holder h;
    h.count = 3;
    h.order[0] = 4;
    h.order[1] = 0;
    h.order[2] = 5;
    // The count comes first, followed by the used entries alone; the three unused slots are not
    // written. The entry 5 shows that the bound itself is still allowed.
    EXPECT_EQ(Store(h), D(3) + D(4) + D(0) + D(5));
    Holder back;
    ASSERT_TRUE(Load(back, Store(h)));
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.order[2], 5);
    EXPECT_EQ(back.order[3], -99);

    // The damaged inputs in turn: a count of 7 for six slots, a count of -1, an entry of 6 above
    // the bound of 5, an entry of -99, and a count of 3 with data for one entry only.
    for (const std::string& bad : {D(7) + D(0) + D(0) + D(0) + D(0) + D(0) + D(0) + D(0), D(static_cast<uint32_t>(-1)),
                                   D(2) + D(1) + D(6), D(2) + D(static_cast<uint32_t>(-99)) + D(1), D(3) + D(1)}) {
        Holder l;
        l.order[0] = 1;
        EXPECT_FALSE(Load(l, bad));
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(l.order[0], 1);  // unchanged
    }
}

// ---------------------------------------------------------------- pasting items

namespace {

// A clipboard document with items and the Languages block of its screen.
std::string Clipboard(const CKLNLanguageFileList& langs) {
    CXmlDocument doc;
    doc.SetDocument("<KLN7_CB_BUTTONS><Button/></KLN7_CB_BUTTONS>");
    doc.FindElement("KLN7_CB_BUTTONS");
    WriteLanguagesBlock(doc, langs);
    return doc.GetDocument();
}

// A negative count stands for the length of oldN; a test can pass a larger one to go beyond the
// lists. Positions count from zero and IDs from one, so moving item 0 to 4 turns
// IDS_CTRL_BUTTON_01 into IDS_CTRL_BUTTON_05.
void Paste(const std::string& clip, CKLNScreenBase& screen, std::vector<int32_t> oldN, std::vector<int32_t> newN,
           int32_t count = -1) {
    CXmlDocument doc;
    doc.SetDocument(clip);
    doc.FindElement();
    PasteItemMessages(doc, &screen, count < 0 ? static_cast<int32_t>(oldN.size()) : count, oldN, newN,
                      {"IDS_CTRL_BUTTON_%02d", "IDS_CTRL_STATICTEXT_LABEL_%02d"});
}

} // namespace

TEST(PasteItemMessages, RenumbersAcrossLanguages) {
    CKLNLanguageFileList source;
    source.push_back(Lang("English", 9, {1}, 1,
                          {{"IDS_CTRL_BUTTON_01", "Repair"}, {"IDS_CTRL_STATICTEXT_LABEL_01", "Repairs it"},
                           {"IDS_CTRL_BUTTON_03", "Remove"}, {"IDS_CTRL_STATICTEXT_LABEL_03", "Removes it"}}));
    source.push_back(Lang("German", 7, {1}, 0,
                          {{"IDS_CTRL_BUTTON_01", "Reparieren"}, {"IDS_CTRL_STATICTEXT_LABEL_01", "Repariert"},
                           {"IDS_CTRL_BUTTON_03", "Entfernen"}}));
    const std::string clip = Clipboard(source);

    CKLNScreenBase screen;
    // The target lists German first and the clipboard lists it second, so pairing the languages by
    // position would mix up the texts.
    screen.Languages.push_back(Lang("German", 7, {1}, 0, {{"IDS_CTRL_STATICTEXT_LABEL_06", "Schon da"}}));
    screen.Languages.push_back(Lang("English", 9, {1}, 1));
    screen.Languages.push_back(Lang("French", 12, {1}, 0));  // not on the clipboard: its default language
    // A language is selected beforehand so that the last check can show that pasting leaves the
    // store's current language alone.
    ASSERT_TRUE(screen.MsgStore.SelectLanguage(9, {1}));
    CKLNLanguageFile* current = screen.MsgStore.GetCurrentLanguage();

    qv::platform::RecordingServices prompt;
    qv::platform::ScopedServices scoped(&prompt);
    // Item 0 goes to 4 and item 2 to 5, so the texts of _01 arrive under _05 and those of _03
    // under _06.
    Paste(clip, screen, {0, 2}, {4, 5});
    const CKLNLanguageFile& de = *screen.Languages[0];
    const CKLNLanguageFile& en = *screen.Languages[1];
    const CKLNLanguageFile& fr = *screen.Languages[2];
    EXPECT_EQ(TextOf(de, "IDS_CTRL_BUTTON_05"), "Reparieren");
    EXPECT_EQ(TextOf(de, "IDS_CTRL_STATICTEXT_LABEL_05"), "Repariert");
    EXPECT_EQ(TextOf(de, "IDS_CTRL_BUTTON_06"), "Entfernen");
    // The clipboard's German lacks this label: the target keeps its own text.
    EXPECT_EQ(TextOf(de, "IDS_CTRL_STATICTEXT_LABEL_06"), "Schon da");
    EXPECT_EQ(TextOf(en, "IDS_CTRL_BUTTON_06"), "Remove");
    EXPECT_EQ(TextOf(en, "IDS_CTRL_STATICTEXT_LABEL_06"), "Removes it");
    EXPECT_EQ(TextOf(fr, "IDS_CTRL_BUTTON_05"), "Repair");
    EXPECT_TRUE(prompt.prompts.empty());
    EXPECT_EQ(screen.MsgStore.GetCurrentLanguage(), current);
}

TEST(PasteItemMessages, MissingTextsGetDefaultsNeverTheId) {
    CKLNLanguageFileList source;
    source.push_back(Lang("German", 7, {}, 0, {{"IDS_CTRL_BUTTON_01", "Eins"}}));  // no default language
    const std::string clip = Clipboard(source);

    CKLNScreenBase screen;
    screen.Languages.push_back(Lang("English", 9, {}, 1, {{"IDS_CTRL_BUTTON_08", "Mine"}}));
    screen.Languages.push_back(Lang("German", 7, {}, 0));
    qv::platform::RecordingServices prompt;
    qv::platform::ScopedServices scoped(&prompt);
    // Item 0 goes to 2 and item 1 to 7. English finds neither its own language nor a default one
    // on the clipboard, so _03 gets a made-up text that carries the new number. Under _08 the text
    // already in the target, "Mine", goes before such a default.
    Paste(clip, screen, {0, 1}, {2, 7});
    const CKLNLanguageFile& en = *screen.Languages[0];
    const CKLNLanguageFile& de = *screen.Languages[1];
    EXPECT_EQ(TextOf(en, "IDS_CTRL_BUTTON_03"), "Button 03");
    EXPECT_EQ(TextOf(en, "IDS_CTRL_STATICTEXT_LABEL_03"), "Your text goes here.");
    EXPECT_EQ(TextOf(en, "IDS_CTRL_BUTTON_08"), "Mine");
    EXPECT_EQ(TextOf(de, "IDS_CTRL_BUTTON_03"), "Eins");
    EXPECT_EQ(TextOf(de, "IDS_CTRL_BUTTON_08"), "Button 08");
    for (const auto& l : screen.Languages)
        for (const auto& m : l->Messages) EXPECT_NE(m->Text.rfind("IDS_", 0), 0u) << m->ID;
    EXPECT_TRUE(prompt.prompts.empty());

    // A clipboard without a Languages block, a null screen, counts beyond the lists.
    CKLNScreenBase other;
    other.Languages.push_back(Lang("English", 9, {}, 1));
    // The count of 50 is cut to the shorter list, newN with one entry. One item with two ID
    // patterns makes the two messages expected below.
    Paste("<KLN7_CB_BUTTONS/>", other, {0, 1}, {3}, 50);
    EXPECT_EQ(TextOf(*other.Languages[0], "IDS_CTRL_BUTTON_04"), "Button 04");
    EXPECT_EQ(other.Languages[0]->Messages.size(), 2u);
    CXmlDocument doc;
    doc.SetDocument(clip);
    doc.FindElement();
    // There is no result to check: the test passes if a null screen is ignored.
    PasteItemMessages(doc, nullptr, 1, {0}, {1}, {"IDS_CTRL_BUTTON_%02d"});
}

TEST(PasteItemMessages, EachTargetLanguageGetsItsOwnTexts) {
    // Two target languages that one store selection would not tell apart.
    CKLNLanguageFileList source;
    source.push_back(Lang("English", 9, {1}, 1, {{"IDS_CTRL_BUTTON_01", "US"}}));
    source.push_back(Lang("English UK", 9, {2}, 0, {{"IDS_CTRL_BUTTON_01", "UK"}}));
    CKLNScreenBase screen;
    // This target has no secondary identifiers while its counterpart on the clipboard has 1, so
    // comparing for equality would not pair them. It still has to receive the US text and must not
    // take the UK one.
    screen.Languages.push_back(Lang("English", 9, {}, 1));
    screen.Languages.push_back(Lang("English UK", 9, {2}, 0));
    Paste(Clipboard(source), screen, {0}, {1});
    EXPECT_EQ(TextOf(*screen.Languages[0], "IDS_CTRL_BUTTON_02"), "US");
    EXPECT_EQ(TextOf(*screen.Languages[1], "IDS_CTRL_BUTTON_02"), "UK");
}
