/*
 * Checks the dialog control classes through their archive and XML forms, their texts and messages,
 * their geometry, and the windows they create. The form tests run from one table: Cases supplies a
 * factory, a filler and the expected bytes and tags for a control type, FillBase sets the shared
 * fields, and BaseBytes plus the row's own bytes give the expected archive. The other tests place
 * controls on a TestScreen, which holds language files and records placement hooks, and use
 * VarContext where session variables matter. Window tests install a scoped fake host before
 * creating windows, then read back what the controls asked of it. A control stores its state in
 * its own fields, so several checks compare those fields with the fake window before and after
 * destruction.
 */
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenBase.h"

#include "FakePreviewHost.h"
#include "ScreenTestSupport.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "screens/CtrlMessage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace screentest;

namespace {

// One control type with values that differ from every default, the golden
// bytes of its archive form and the children its Control element has.
struct TypeCase {
    // Printed by SCOPED_TRACE, so a failure inside the shared loops tells which control type
    // broke.
    const char* name;
    std::function<std::unique_ptr<CKLNCtrlBase>()> make;  // a fresh object
    std::function<void(CKLNCtrlBase&)> fill;               // non-default values
    std::string ownBytes;                                  // after the base form, for the filled object
    std::vector<std::string> ownTags;                      // children after the base ones
};

// Returns a factory instead of an object because the tests need several independent instances of a
// type: one to fill, one to load into, and an untouched one to compare defaults with.
template <class T>
std::function<std::unique_ptr<CKLNCtrlBase>()> Maker() {
    return [] { return std::make_unique<T>(); };
}

// The order inside a row matters. Where ownBytes is not empty it starts with a D(1) that belongs
// to no listed field, and the remaining terms follow ownTags one for one. A new persistent field
// therefore needs a value in the filler, a term in the bytes and a tag, all at the same position.
// GroupBox adds nothing to the base form, so its row is empty.
std::vector<TypeCase> Cases() {
    return {
        {"Button", Maker<CKLNCtrlButton>(), [](CKLNCtrlBase& c) { static_cast<CKLNCtrlButton&>(c).FTButton = 1; },
         D(1) + D(1), {"FTButton"}},
        {"CheckBox", Maker<CKLNCtrlCheckBox>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlCheckBox&>(c);
             x.Checked = 1;
             // The angle brackets make the XML round trip depend on escaping: written raw, they
             // would be read as markup and the variable would not come back.
             x.Variable = std::string("opt<1>");
         },
         D(1) + D(1) + T("opt<1>"), {"Checked", "Variable"}},
        {"ComboBox", Maker<CKLNCtrlComboBox>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlComboBox&>(c);
             x.Sorted = 1;
             x.ShowShortcutFolders = 2;
             x.PerUser = 0;
             x.Variable = std::string("v");
             x.Lines = 9;
             x.ComboType = 2;
         },
         D(1) + D(1) + D(2) + D(0) + T("v") + D(9) + D(2),
         {"Sorted", "ShowShortcutFolders", "PerUser", "Variable", "Lines", "ComboType"}},
        {"ListBox", Maker<CKLNCtrlListBox>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlListBox&>(c);
             x.Sorted = 1;
             x.ListType = 1;
             x.MultiSelect = 3;
         },
         D(1) + D(1) + D(1) + D(3), {"Sorted", "ListType", "MultiSelect"}},
        {"ProgressBar", Maker<CKLNCtrlProgressBar>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlProgressBar&>(c);
             x.Style = 1;
             // A negative minimum checks that the sign survives; the archive holds it as the
             // unsigned 32-bit value 4294967291. The maximum of 70000 does not fit in 16 bits, so
             // a field narrowed to that size would show up as 4464.
             x.Min = -5;
             x.Max = 70000;
             x.XPStyleBars = 1;
         },
         D(1) + D(1) + D(static_cast<uint32_t>(-5)) + D(70000) + D(1), {"Style", "Min", "Max", "XPStyleBars"}},
        {"RadioButton", Maker<CKLNCtrlRadioButton>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlRadioButton&>(c);
             x.Group = 1;
             x.StartID = 604;
             x.EndID = 635;
         },
         D(1) + D(1) + D(604) + D(635), {"Group", "StartID", "EndID"}},
        {"ScrollingText", Maker<CKLNCtrlScrollingText>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlScrollingText&>(c);
             x.IsHTML = 1;
             x.TextAlign = 2;
             // The zeros and ones are mixed on purpose of the byte comparison: two neighbouring
             // fields with different values, such as this 0 and the 1 after it, reveal a swapped
             // write order.
             x.VertScroll = 0;
             x.HorizScroll = 1;
             x.RTLReadingOrder = 1;
             x.Style = 0;
             x.ReadOnly = 1;
             x.SpecifyType = 0;
             x.Variable = std::string("licence");
         },
         D(1) + D(1) + D(2) + D(0) + D(1) + D(1) + D(0) + D(1) + D(0) + T("licence"),
         {"IsHTML", "TextAlign", "VertScroll", "HorizScroll", "RTLReadingOrder", "Style", "ReadOnly", "SpecifyType",
          "Variable"}},
        {"StaticText", Maker<CKLNCtrlStaticText>(),
         [](CKLNCtrlBase& c) { static_cast<CKLNCtrlStaticText&>(c).IsHeading = 1; }, D(1) + D(1), {"IsHeading"}},
        {"GroupBox", Maker<CKLNCtrlGroupBox>(), [](CKLNCtrlBase&) {}, "", {}},
        {"EditField", Maker<CKLNCtrlEditField>(),
         [](CKLNCtrlBase& c) {
             auto& x = static_cast<CKLNCtrlEditField&>(c);
             x.TextAlign = 1;
             x.VertScroll = 0;
             x.HorizScroll = 1;
             x.RTLReadingOrder = 1;
             x.Style = 1;
             x.Mode = 2;
             x.MaskReturnMode = 1;
             x.ReadOnly = 1;
             x.StartNewRow = 0;
             x.SizeColumns = 2;
             x.Variable = std::string("%Name%");
         },
         D(1) + D(1) + D(0) + D(1) + D(1) + D(1) + D(2) + D(1) + D(1) + D(0) + D(2) + T("%Name%"),
         {"TextAlign", "VertScroll", "HorizScroll", "RTLReadingOrder", "Style", "Mode", "MaskReturnMode", "ReadOnly",
          "StartNewRow", "SizeColumns", "Variable"}},
    };
}

// Sets the fields shared by the control types. BaseBytes repeats the two zeros and the 7 as
// literals, so these values must change in both places together. The ID is taken relative to the
// type's first ID, which keeps it meaningful for whichever type is passed.
void FillBase(CKLNCtrlBase& c) {
    c.ID = c.GetFirstId() + 4;
    c.Visible = 0;
    c.Enabled = 0;
    c.TabOrder = 7;
    // Edges, not sizes: the width is 110 - 10 = 100 and the height 45 - 20 = 25, the figures the
    // XML test looks for.
    c.Rect = {10, 20, 110, 45};
}

// Expected base part of the archive, valid only for a control that has been through FillBase. Type
// and ID come from the object; Visible, Enabled and TabOrder are the fixed values 0, 0 and 7. The
// rectangle has no term here because the archive does not hold it.
std::string BaseBytes(const CKLNCtrlBase& c) {
    return D(1) + D(static_cast<uint32_t>(c.Type)) + D(static_cast<uint32_t>(c.ID)) + D(0) + D(0) + D(7);
}

// The child tags of the first Control element of a text.
std::vector<std::string> ControlChildren(const std::string& xml) {
    CXmlDocument doc;
    doc.SetDocument(xml);
    doc.FindElement();
    // Names are collected in document order with repeats kept, so comparing the vector catches a
    // missing, extra, doubled or misplaced child. Without a Control element the result is empty.
    std::vector<std::string> tags;
    if (!doc.FindChildElement("Control") || !doc.EnterElement()) return tags;
    while (doc.FindChildElement(nullptr)) tags.push_back(doc.GetChildElementName());
    return tags;
}

// Writes one control under an empty Controls element and returns the whole document text. The
// document must be positioned on Controls first, since the writer adds its Control element below
// the current one.
std::string WriteControl(const CKLNCtrlBase& c, bool withRect) {
    CXmlDocument doc;
    doc.SetDocument("<Controls/>");
    doc.FindElement("Controls");
    // The ASSERT_ macros of GoogleTest need a function returning void, so this helper uses EXPECT_
    // and carries on after a failure.
    EXPECT_TRUE(c.WriteXml(doc, withRect));
    // The position must be back on the parent, otherwise a second control written next would end
    // up nested in the first.
    EXPECT_EQ(doc.GetNodeName(), "Controls");  // the writer left Control
    return doc.GetDocument();
}

// A screen with one language for message tests.
struct TestScreen : CKLNScreenBase {
    // The message store is switched to primary language 9, the same number the only language file
    // carries. Languages owns the files, and index 0 is this English one.
    TestScreen() {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = "English";
        f->Language.Primary = 9;
        f->Language.Default = 1;
        Languages.push_back(std::move(f));
        MsgStore.SelectLanguage(9, {});
    }
    // Appends a further language, so the first call creates index 1. It does not change the
    // language selected in the message store.
    void AddLanguage(const std::string& name, int32_t primary) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = name;
        f->Language.Primary = primary;
        Languages.push_back(std::move(f));
    }
    // Returns a marker for an absent message, because several default messages are legitimately
    // empty and the two cases must stay distinguishable. The language index is not checked, so the
    // caller must have added that language.
    std::string Text(size_t lang, const std::string& id) const {
        const CKLNMessageID* m = FindMessageById(Languages[lang]->Messages, id);
        return m ? m->Text : "<missing>";
    }
    // Counts duplicates as well, which Text cannot show because it looks at a single match. The
    // comparison yields 0 or 1 and is added directly.
    size_t Count(size_t lang, const std::string& id) const {
        size_t n = 0;
        for (const auto& m : Languages[lang]->Messages) n += m->ID == id;
        return n;
    }
    // IDs in the order the placement hook was called, so its size tells how often the hook ran.
    std::vector<int> rectChanges;
    std::string previewVariable;
    void OnControlRectChanged(CKLNCtrlBase& c) override { rectChanges.push_back(c.ID); }
    // An empty previewVariable plays a screen that has no preview variable: the function then
    // returns false, and the controls should not set a session variable.
    bool GetPreviewVariableName(std::string& name) const override {
        name = previewVariable;
        return !previewVariable.empty();
    }
};

// Project context that knows one variable and logs writes. It must be declared before the
// ScopedProjectContext that points to it, so that it is destroyed after it.
struct VarContext : IProjectContext {
    std::vector<std::string> sets;
    std::string ExpandSessionVars(const std::string& t) override {
        std::string s = t;
        // The 9 is the length of "%Product%". The replacement is shorter and holds no percent
        // sign, so the text shrinks with each pass and the loop ends.
        for (size_t p; (p = s.find("%Product%")) != std::string::npos;) s.replace(p, 9, "Demo");
        return s;
    }
    void SetSessionVar(const std::string& name, const std::string& value, int type) override {
        // Log format is name=value/type, so one string comparison covers the three arguments.
        sets.push_back(name + "=" + value + "/" + std::to_string(type));
    }
};

} // namespace

// ---------------------------------------------------------------- persistent forms

TEST(ControlForms, GoldenArchiveBytesOfEveryType) {
    for (const auto& tc : Cases()) {
        SCOPED_TRACE(tc.name);
        auto c = tc.make();
        FillBase(*c);
        tc.fill(*c);
        // The expected bytes are built by hand and not with Store. A writer and reader that
        // changed in the same wrong way would still agree with each other, but not with this
        // string.
        const std::string golden = BaseBytes(*c) + tc.ownBytes;
        EXPECT_EQ(Store(*c), golden);

        auto back = tc.make();
        // Loading must succeed before the later checks mean anything, hence ASSERT. Storing the
        // loaded object again then shows that no archived field was lost.
        ASSERT_TRUE(Load(*back, golden));
        EXPECT_EQ(Store(*back), golden);
        EXPECT_EQ(back->TabOrder, 7);
        EXPECT_TRUE(back->Rect == tc.make()->Rect);  // the rectangle is not archived

        // As a class-tagged object, the way a screen's control list holds it.
        CMemFile f;
        {
            // The archive lives in its own block and is closed explicitly, so that its output is
            // complete in the file before GetData is compared.
            CArchive ar(f, CArchive::store);
            ar.WriteObject(c.get());
            ASSERT_TRUE(ar.Close());
        }
        // The tagged form is the new-class header with the runtime class name, followed by exactly
        // the bytes Store gives. Renaming a runtime class would therefore change the stored form.
        EXPECT_EQ(f.GetData(), NewClass(c->GetRuntimeClass()->m_className) + golden);
        CMemFile in(f.GetData());
        CArchive ar(in, CArchive::load);
        // The caller asks only for the base type, so the class has to come from the tag. Storing
        // the result again must also give the derived bytes, which a plain base object would not
        // write.
        auto obj = ar.ReadOwnedObject<CKLNCtrlBase>();
        ASSERT_TRUE(obj);
        EXPECT_EQ(Store(*obj), golden);
    }
}

TEST(ControlForms, XmlRoundTripOfEveryType) {
    for (const auto& tc : Cases()) {
        SCOPED_TRACE(tc.name);
        auto c = tc.make();
        FillBase(*c);
        tc.fill(*c);
        const std::string xml = WriteControl(*c, true);
        // Rect stands after the other base children and before the type's own ones, so the row's
        // tags are appended behind it.
        std::vector<std::string> tags = {"Type", "ID", "Visible", "Enabled", "TabOrder", "Rect"};
        tags.insert(tags.end(), tc.ownTags.begin(), tc.ownTags.end());
        EXPECT_EQ(ControlChildren(xml), tags);
        EXPECT_NE(xml.find("<Rect Left=\"10\" Top=\"20\" Width=\"100\" Height=\"25\"/>"), std::string::npos) << xml;

        CXmlDocument doc;
        doc.SetDocument(xml);
        doc.FindElement("Controls");
        auto back = tc.make();
        ASSERT_TRUE(back->ReadXml(doc));
        EXPECT_EQ(doc.GetNodeName(), "Controls");
        // Comparing archive forms covers the archived fields in one step. The rectangle is missing
        // from that form, so it needs its own comparison below.
        EXPECT_EQ(Store(*back), Store(*c));
        EXPECT_EQ(back->Rect, c->Rect);

        // Without the rectangle flag there is no Rect.
        EXPECT_EQ(WriteControl(*c, false).find("<Rect"), std::string::npos);
    }
}

TEST(ControlForms, ReaderRules) {
    // Wraps the given children in one Control element and leaves the document on the parent, which
    // is where ReadXml expects to start.
    auto read = [](CKLNCtrlBase& c, const std::string& inner) {
        CXmlDocument doc;
        doc.SetDocument("<Controls><Control>" + inner + "</Control></Controls>");
        doc.FindElement("Controls");
        return c.ReadXml(doc);
    };
    // Rect is found wherever it stands among the children.
    for (const char* inner : {"<Rect Left=\"10\" Width=\"90\"/><TabOrder>3</TabOrder>",
                              "<TabOrder>3</TabOrder><Rect Left=\"10\" Width=\"90\"/>", "<Rect Left=\"10\" Width=\"90\"/>"}) {
        CKLNCtrlButton b;
        ASSERT_TRUE(read(b, inner));
        // Absent attributes count as 0, and the right edge is Left plus Width: 10 + 90 = 100. Top
        // and Height are missing, which makes top and bottom 0.
        EXPECT_EQ(b.Rect, (QVRect{10, 0, 100, 0})) << inner;
    }
    CKLNCtrlButton b;
    b.Rect = {1, 2, 3, 4};
    b.FTButton = 5;
    // Covers lenient number parsing and duplicates. " -7x" skips the blank, reads -7 and stops at
    // the x; "no" gives 0; the second ID element is ignored because the first one found wins.
    // Elements that are absent leave the object's present values alone, so FTButton keeps its 5.
    ASSERT_TRUE(read(b, "<ID> -7x</ID><Visible>no</Visible><ID>9</ID>"));
    EXPECT_EQ(b.ID, -7);
    EXPECT_EQ(b.Visible, 0);
    EXPECT_EQ(b.Enabled, 1);
    EXPECT_EQ(b.Rect, (QVRect{1, 2, 3, 4}));  // absent: kept
    EXPECT_EQ(b.FTButton, 5);

    // Without a Control child the reader reports false and does not move, so the caller can go on
    // from the same position.
    CXmlDocument none;
    none.SetDocument("<Controls><Other/></Controls>");
    none.FindElement("Controls");
    EXPECT_FALSE(b.ReadXml(none));
    EXPECT_EQ(none.GetNodeName(), "Controls");

    // The scrolling text's legacy FilePath is read, never written.
    CKLNCtrlScrollingText s;
    ASSERT_TRUE(read(s, "<FilePath>C:\\licence.txt</FilePath>"));
    EXPECT_EQ(s.FilePath, "C:\\licence.txt");
    EXPECT_EQ(s.HasFilePath, 1);
    EXPECT_EQ(WriteControl(s, false).find("FilePath"), std::string::npos);

    // The legacy group-box reader stays inside the element.
    CXmlDocument doc;
    doc.SetDocument("<Controls><Control><ID>1601</ID></Control></Controls>");
    doc.FindElement("Controls");
    CKLNCtrlGroupBox g;
    EXPECT_EQ(g.Rect, (QVRect{0, 0, 100, 100}));
    // Unlike ReadXml, which returns to the parent, this reader ends on Control, so a caller has to
    // step out itself.
    ASSERT_TRUE(g.ReadXmlLegacy(doc));
    EXPECT_EQ(doc.GetNodeName(), "Control");
    EXPECT_EQ(g.ID, 1601);
}

TEST(ControlForms, HostileInputDoesNotCrash) {
    // The fixed seed makes the damage the same on each run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    for (const auto& tc : Cases()) {
        SCOPED_TRACE(tc.name);
        auto c = tc.make();
        FillBase(*c);
        tc.fill(*c);
        CheckDamagedArchives(tc.make, Store(*c));

        // Random cuts and byte changes of the XML form still read or fail cleanly.
        const std::string xml = WriteControl(*c, true);
        // Each round overwrites four random positions with characters that matter to XML or to
        // numbers, and rounds 0, 3, 6 and so on also cut the text, possibly down to nothing. The
        // string literal has 11 characters, matching the modulus, so its terminator is never
        // picked.
        for (int round = 0; round < 60; ++round) {
            std::string bad = xml;
            for (int k = 0; k < 4; ++k)
                bad[rng() % bad.size()] = "<>/&\"= x0-9"[rng() % 11];
            if (round % 3 == 0) bad.resize(rng() % bad.size());
            CXmlDocument doc;
            doc.SetDocument(bad);
            // The result is ignored because the damaged text may no longer have a root element;
            // ReadXml has to cope with that as well.
            doc.FindElement();
            auto back = tc.make();
            // Either result is acceptable here. The round passes as long as the call returns
            // normally.
            back->ReadXml(doc);
        }
    }
    // Huge values in Rect attributes wrap instead of overflowing.
    CXmlDocument doc;
    doc.SetDocument("<C><Control><Rect Left=\"2147483647\" Width=\"2147483647\" Top=\"-99999999999\"/></Control></C>");
    doc.FindElement();
    CKLNCtrlButton b;
    ASSERT_TRUE(b.ReadXml(doc));
    // Left plus Width is 2147483647 + 2147483647 = 4294967294, which as a signed 32-bit number is
    // -2.
    EXPECT_EQ(b.Rect.right, -2);
}

// ---------------------------------------------------------------- texts and messages

TEST(ControlTexts, IdsNamesAndLoading) {
    CKLNCtrlCheckBox box;
    // The number in the name is counted from the type's first ID: 1300 gives 01 and 1302 gives 03.
    // The script constant is the message ID without its "IDS_" prefix.
    box.ID = 1300;
    EXPECT_EQ(box.GetMessageId(), "IDS_CTRL_CHECK_BOX_01");
    EXPECT_EQ(box.GetScriptConstantName(), "CTRL_CHECK_BOX_01");
    EXPECT_EQ(box.GetDefaultText(), "Option 01");
    // One below the first ID yields 00 and not an error, so callers cannot use these functions to
    // test whether an ID is in range.
    box.ID = 1299;
    EXPECT_EQ(box.GetMessageId(), "IDS_CTRL_CHECK_BOX_00");
    // A type with no message of its own makes the lookup return false and the constant name empty.
    CKLNCtrlBase unknown;
    unknown.Type = kCtrlCategory;
    std::string id, def;
    EXPECT_FALSE(unknown.GetMessageIdAndDefault(id, def));
    EXPECT_EQ(unknown.GetScriptConstantName(), "");

    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    TestScreen screen;
    CKLNCtrlButton button;
    button.ID = 122;
    button.LoadTexts(screen.MsgStore);  // missing: the default text
    EXPECT_EQ(button.Caption, "Button 02");
    screen.MsgStore.SetMessage("IDS_CTRL_BUTTON_02", "&Go %Product%");
    button.LoadTexts(screen.MsgStore);
    EXPECT_EQ(button.Caption, "&Go Demo");
    // A failed lookup yields the message ID as its text, so a message whose text equals its own ID
    // cannot be told from a missing one and also falls back to the default.
    screen.MsgStore.SetMessage("IDS_CTRL_BUTTON_02", "IDS_CTRL_BUTTON_02");  // the text is the ID itself
    button.LoadTexts(screen.MsgStore);
    EXPECT_EQ(button.Caption, "Button 02");
    unknown.LoadTexts(screen.MsgStore);  // no message ID: nothing
}

TEST(ControlTexts, DefaultMessagesOfEachType) {
    TestScreen screen;
    screen.AddLanguage("German", 7);
    // Placed in the second language before the defaults are added, to show that AddDefaultMessages
    // fills gaps language by language and does not overwrite.
    screen.Languages[1]->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_CHECK_BOX_03", "Wahl"));

    CKLNCtrlCheckBox box;
    box.ID = 1302;
    box.AddDefaultMessages(&screen);
    // The variable name was empty, so one is made from the control's number: ID 1302 is number 03,
    // giving "check03". The control below already has a name and keeps it.
    EXPECT_EQ(box.Variable, "check03");
    EXPECT_EQ(box.Label, "Option 03");
    EXPECT_EQ(screen.Text(0, "IDS_CTRL_CHECK_BOX_03"), "Option 03");
    EXPECT_EQ(screen.Text(1, "IDS_CTRL_CHECK_BOX_03"), "Wahl");  // existing text stays
    CKLNCtrlCheckBox named;
    named.ID = 1300;
    named.Variable = "mine";
    named.AddDefaultMessages(&screen);
    EXPECT_EQ(named.Variable, "mine");

    CKLNCtrlEditField edit;
    edit.ID = 822;
    edit.AddDefaultMessages(&screen);
    // An edit field brings three messages, and they are added to both languages. The place holder
    // defaults to a single space, not to an empty text.
    for (size_t l = 0; l < 2; ++l) {
        EXPECT_EQ(screen.Text(l, "IDS_CTRL_EDIT_02"), "");
        EXPECT_EQ(screen.Text(l, "IDS_CTRL_EDIT_MASK_02"), "");
        EXPECT_EQ(screen.Text(l, "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_02"), " ");
    }
    CKLNCtrlComboBox combo;
    combo.ID = 502;
    combo.AddDefaultMessages(&screen);
    EXPECT_EQ(screen.Text(1, "IDS_CTRL_COMBOBOX_01_ITEMS"), "");
    EXPECT_EQ(screen.Text(1, "IDS_CTRL_COMBOBOX_01_DEFAULT"), "");
    CKLNCtrlScrollingText scroll;
    scroll.ID = 401;
    scroll.AddDefaultMessages(&screen);
    EXPECT_EQ(screen.Text(0, "IDS_CTRL_SCROLLTEXT_BODY_02"), "Insert your text here...");
    EXPECT_EQ(screen.Text(0, "IDS_CTRL_SCROLLTEXT_FILE_02"), "");

    // Removal has to undo the additions in both languages. Count is used for the check so that a
    // leftover duplicate would be noticed too.
    edit.RemoveMessages(&screen);
    combo.RemoveMessages(&screen);
    scroll.RemoveMessages(&screen);
    for (size_t l = 0; l < 2; ++l)
        for (const char* gone : {"IDS_CTRL_EDIT_02", "IDS_CTRL_EDIT_MASK_02", "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_02",
                                 "IDS_CTRL_COMBOBOX_01_ITEMS", "IDS_CTRL_COMBOBOX_01_DEFAULT",
                                 "IDS_CTRL_SCROLLTEXT_BODY_02", "IDS_CTRL_SCROLLTEXT_FILE_02"})
            EXPECT_EQ(screen.Count(l, gone), 0u) << gone;
    box.AddDefaultMessages(nullptr);  // no screen: nothing
}

TEST(ControlTexts, ComboAndListItems) {
    TestScreen screen;
    CKLNCtrlComboBox combo;
    combo.ID = 502;
    combo.LoadTexts(screen.MsgStore);  // missing items message: one item, the ID
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"IDS_CTRL_COMBOBOX_01_ITEMS"}));
    // The trailing line break produces a fourth, empty item. The ";;r" part stays in the item text
    // here; it is split only when a window is filled.
    screen.MsgStore.SetMessage("IDS_CTRL_COMBOBOX_01_ITEMS", "Red;;r\r\nBlue\r\nGreen\r\n");
    combo.LoadTexts(screen.MsgStore);
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Red;;r", "Blue", "Green", ""}));
    combo.Sorted = 1;
    // Sorting goes by byte value and keeps duplicates: the empty string comes first, then both "B"
    // (0x42), then "a" (0x61) and "b" (0x62).
    combo.SetItemsFromText("b\r\nB\r\n\r\na\r\nB");
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"", "B", "B", "a", "b"}));
    // Empty text means no items at all, although an empty line inside a longer text does count as
    // an item.
    combo.SetItemsFromText("");
    EXPECT_TRUE(combo.Items.empty());
    // The first byte of the accented letter is 0xC3. Compared as a signed char it would be
    // negative and sort before "A".
    std::vector<std::string> high = {"\xC3\xA9", "z", "A"};
    SortStringList(high);
    EXPECT_EQ(high, (std::vector<std::string>{"A", "z", "\xC3\xA9"}));  // bytes as unsigned values

    CKLNCtrlListBox list;
    list.SetItemsFromText("one\r\ntwo\r\nthree");
    list.Items[0].Selected = 1;
    list.Items[2].Selected = 1;
    list.Items[1].Checked = 1;
    // Selected and Checked belong to the position, not to the text: new texts take over the states
    // of items 0 to 2, and the added fourth item starts clear.
    list.SetItemsFromText("a\r\nb\r\nc\r\nd");
    ASSERT_EQ(list.Items.size(), 4u);
    EXPECT_EQ(list.Items[0].Selected + list.Items[2].Selected + list.Items[1].Checked, 3);
    EXPECT_EQ(list.Items[1].Selected + list.Items[3].Selected, 0);
    list.SetItemsFromText("x\r\n");
    EXPECT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[1].Text, "");
    // Shrinking the list from four items to two still keeps the state of position 0.
    EXPECT_EQ(list.Items[0].Selected, 1);
    list.SetItemsFromText("");
    EXPECT_TRUE(list.Items.empty());
    list.SetItemsFromText("q");
    EXPECT_EQ(list.Items[0].Selected, 0);  // states dropped with the empty text
    list.Sorted = 1;
    list.SetItemsFromText("b\r\nB\r\na");
    EXPECT_EQ(list.Items[0].Text, "B");
    EXPECT_EQ(list.Items[1].Text, "a");
    EXPECT_EQ(list.Items[2].Text, "b");

    CKLNCtrlEditField edit;
    edit.ID = 821;
    edit.LoadTexts(screen.MsgStore);
    EXPECT_EQ(edit.Mask, "IDS_CTRL_EDIT_MASK_01");  // a missing message gives its ID
    // Only the first character of the place holder is used as the prompt; an empty place holder
    // falls back to a space.
    screen.MsgStore.SetMessage("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_01", "_x");
    edit.LoadTexts(screen.MsgStore);
    EXPECT_EQ(edit.GetPromptChar(), '_');
    edit.PlaceHolder.clear();
    EXPECT_EQ(edit.GetPromptChar(), ' ');
}

// ---------------------------------------------------------------- geometry

TEST(ControlGeometry, RectanglesAndKeepInsideScreen) {
    TestScreen screen;
    screen.ScreenRect = {0, 0, 0, 0};
    CKLNCtrlButton b;
    b.Screen = &screen;
    b.AreaOffset = {5, 7};
    b.Rect = {10, 10, 610, 40};
    // The display rectangle is Rect plus AreaOffset plus the offset passed in. Horizontally that
    // is 10 + 5 + 1 = 16 and 610 + 6 = 616; vertically 10 + 7 + 2 = 19 and 40 + 9 = 49.
    EXPECT_EQ(b.GetDisplayRect({1, 2}), (QVRect{16, 19, 616, 49}));
    // The return value tells whether the rectangle was changed. The button is 600 wide on a screen
    // of 497, so moving is not enough and it is cut to 0..497; the vertical position already fits
    // and stays at 17..47.
    EXPECT_TRUE(b.KeepInsideScreen({0, 0}));  // screen 497 x 362 from the style
    EXPECT_EQ(b.GetDisplayRect({0, 0}), (QVRect{0, 17, 497, 47}));

    b.Rect = {10, 10, 100, 40};
    EXPECT_FALSE(b.KeepInsideScreen({0, 0}));
    // On display this is -15, 357, 75, 387. It moves right by 15 and up by 25, and since it fits
    // on the screen its size of 90 x 30 is kept.
    b.Rect = {-20, 350, 70, 380};
    EXPECT_TRUE(b.KeepInsideScreen({0, 0}));
    EXPECT_EQ(b.GetDisplayRect({0, 0}), (QVRect{0, 332, 90, 362}));

    screen.StyleData.ScreenW = 0;
    screen.StyleData.ScreenH = 0;
    screen.ScreenRect = {};
    b.Rect = {900, 900, 1000, 1000};
    EXPECT_FALSE(b.KeepInsideScreen({0, 0}));  // an all-zero screen rectangle
    EXPECT_EQ(b.Rect, (QVRect{900, 900, 1000, 1000}));
    CKLNCtrlButton alone;
    EXPECT_FALSE(alone.KeepInsideScreen({0, 0}));

    // The placement hook runs on custom screens only.
    b.SetRect({1, 1, 2, 2}, {0, 0});
    EXPECT_TRUE(screen.rectChanges.empty());
    screen.Type = kScreenCustom;
    b.SetRect({1, 1, 2, 2}, {0, 0});
    // Works backwards from display coordinates by taking the area offset away: 6 - 5 = 1, 8 - 7 =
    // 1, 10 - 5 = 5, 10 - 7 = 3. It also runs the hook, which makes the second entry in
    // rectChanges.
    b.SetDisplayRect({6, 8, 10, 10}, {0, 0});
    EXPECT_EQ(b.Rect, (QVRect{1, 1, 5, 3}));
    EXPECT_EQ(screen.rectChanges.size(), 2u);
    EXPECT_TRUE(b.IsOnCustomScreen());
    screen.Type = kScreenCustomProgress;
    EXPECT_TRUE(b.IsOnCustomScreen());
}

// ---------------------------------------------------------------- windows through the host

TEST(ControlWindows, CreationThroughTheHost) {
    TestScreen screen;
    // Only the address matters: it serves as an opaque parent window handle, and the value is
    // never read in this test.
    int parent = 0;
    CKLNCtrlButton button;
    button.Rect = {10, 10, 85, 33};
    // Without a host no window is made; the screen and offset are stored.
    EXPECT_FALSE(button.CreateControlWindow(&parent, &screen, {3, 4}, {0, 0}));
    EXPECT_EQ(button.Screen, &screen);
    EXPECT_EQ(button.AreaOffset, (QVPoint{3, 4}));

    ScopedFakeHost fake;
    // A host alone is not enough: a screen is required too.
    EXPECT_FALSE(button.CreateControlWindow(&parent, nullptr, {3, 4}, {0, 0}));
    ASSERT_TRUE(button.CreateControlWindow(&parent, &screen, {3, 4}, {100, 200}));
    // Both offsets are added to Rect: left is 10 + 3 + 100 = 113 and top is 10 + 4 + 200 = 214,
    // with right and bottom shifted by the same 103 and 204.
    EXPECT_EQ(fake.host.Last()->rect, (QVRect{113, 214, 188, 237}));
    button.FTButton = 1;
    ASSERT_TRUE(button.CreateControlWindow(&parent, &screen, {3, 4}, {100, 200}));
    EXPECT_EQ(fake.host.Last()->rect, (QVRect{10, 10, 85, 33}));  // a footer button ignores both offsets
    // Creating again while a window exists must first destroy and delete the old one. The two
    // counters are checked separately because a window could be destroyed while its object leaks.
    EXPECT_EQ(fake.host.destroyed, 1);  // the first window went
    EXPECT_EQ(fake.host.deleted, 1);
    EXPECT_EQ(fake.host.fonts.back()->made.FaceName, "GuiFont");

    // Visibility and enabled state go to the window; SetVisible without one only stores.
    FakeWindow* w = fake.host.Last();
    button.SetVisible(1);
    EXPECT_TRUE(w->shown);
    button.SetEnabled(0);
    EXPECT_FALSE(w->enabled);
    button.SetText("&Next");
    EXPECT_EQ(w->text, "&Next");
    button.DestroyControlWindow();
    EXPECT_EQ(fake.host.destroyed, 2);
    EXPECT_EQ(fake.host.deleted, 2);
    EXPECT_EQ(button.GetControlWindow(), nullptr);
    button.SetVisible(0);
    EXPECT_EQ(button.Visible, 0);

    // The style's control font with custom fonts on.
    screen.StyleData.CstFnts = 1;
    screen.StyleData.Fonts[kStyleFontControls].FontName = "Verdana";
    CKLNCtrlEditField edit;
    ASSERT_TRUE(edit.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(fake.host.fonts.back()->made.FaceName, "Verdana");
    EXPECT_FALSE(edit.CreateControlWindow(nullptr, &screen, {}, {}));  // needs a parent

    // When the host refuses the window, creation fails and the control must be left with a null
    // window pointer.
    fake.host.refuse = true;
    CKLNCtrlCheckBox box;
    EXPECT_FALSE(box.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(box.GetControlWindow(), nullptr);
}

TEST(ControlWindows, SelectionAndMnemonics) {
    ScopedFakeHost fake;
    TestScreen screen;
    int parent = 0;
    screen.ParentWindow = &parent;
    CKLNCtrlButton button;
    button.SetSelected(true);  // no screen yet: nothing posted
    EXPECT_TRUE(fake.host.posts.empty());
    ASSERT_TRUE(button.CreateControlWindow(&parent, &screen, {}, {}));
    button.SetSelected(true);
    button.SetSelected(false);
    // Selecting posts one message carrying the control's address; clearing the selection posts
    // nothing.
    ASSERT_EQ(fake.host.posts.size(), 1u);
    EXPECT_EQ(fake.host.posts[0].message, 0x0422u);
    EXPECT_EQ(fake.host.posts[0].wParam, reinterpret_cast<uintptr_t>(&button));
    EXPECT_FALSE(button.IsSelected());

    FakeWindow* w = fake.host.Last();
    // The marked letter is matched without regard to case. A doubled ampersand stands for a
    // literal one, so "&&Next" has no mnemonic, while in "N&ext" it is the E.
    w->text = "&next";
    EXPECT_TRUE(button.HandleMnemonic('n'));
    EXPECT_EQ(w->clicks, 1);
    w->text = "&&Next";
    EXPECT_FALSE(button.HandleMnemonic('N'));
    w->text = "N&ext";
    EXPECT_TRUE(button.HandleMnemonic('E'));
    button.Enabled = 0;
    EXPECT_FALSE(button.HandleMnemonic('E'));
    // Only the two accepted mnemonics clicked; the refused ones, including that of the disabled
    // button, left the window alone.
    EXPECT_EQ(w->clicks, 2);

    // A static text's mnemonic focuses the first visible control after it.
    auto label = std::make_unique<CKLNCtrlStaticText>();
    label->ID = 211;
    label->DisplayText = "&Name:";
    auto hidden = std::make_unique<CKLNCtrlEditField>();
    hidden->ID = 821;
    hidden->Visible = 0;
    auto list = std::make_unique<CKLNCtrlListBox>();
    list->ID = 1400;
    // Raw pointers are taken before ownership moves into Controls. They stay valid because moving
    // a unique_ptr does not move the object, even if the vector grows.
    CKLNCtrlStaticText* l = label.get();
    CKLNCtrlListBox* lb = list.get();
    screen.Controls.push_back(std::move(label));
    screen.Controls.push_back(std::move(hidden));
    // The order in Controls decides which control follows the label: the hidden edit field is
    // passed over and the list box is reached.
    screen.Controls.push_back(std::move(list));
    ASSERT_TRUE(l->CreateControlWindow(&parent, &screen, {}, {}));
    ASSERT_TRUE(lb->CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* lw = fake.host.Last();
    lw->items = {{"a", 0, false, false}, {"b", 0, false, false}};
    EXPECT_TRUE(l->HandleMnemonic('N'));
    EXPECT_TRUE(lw->focused);
    // Focus reaching a list box this way also selects its first entry.
    EXPECT_EQ(lw->selectedItem, 0);
    lb->Visible = 0;
    EXPECT_FALSE(l->HandleMnemonic('N'));  // only hidden controls follow
    l->DisplayText = "N&ame";
    lb->Visible = 1;
    // The label's own DisplayText decides the mnemonic: with "N&ame" the N no longer matches, even
    // though a visible control follows again.
    EXPECT_FALSE(l->HandleMnemonic('N'));
    EXPECT_TRUE(l->HandleMnemonic('A'));
}

TEST(ControlWindows, ComboItemsRoundTheWindow) {
    ScopedFakeHost fake;
    TestScreen screen;
    int parent = 0;
    CKLNCtrlComboBox combo;
    combo.SetItemsFromText("Red;;r\r\nBlue\r\nGreen");
    combo.DefaultText = "blue";
    ASSERT_TRUE(combo.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* w = fake.host.Last();
    ASSERT_EQ(w->items.size(), 3u);
    EXPECT_EQ(w->items[0].text, "Red");
    // An item "text;;value" is split: the window shows "Red", and the value goes to ItemValues,
    // with the window item's data as its index. An item without a value has data 0.
    EXPECT_EQ(combo.ItemValues[w->items[0].data], "r");
    EXPECT_EQ(w->items[1].data, 0u);
    EXPECT_EQ(w->selectedItem, 1);  // matched ignoring case
    // Destroying the window reads its items back and joins text and value again, so Items ends up
    // as it was before the window existed.
    combo.DestroyControlWindow();
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Red;;r", "Blue", "Green"}));

    combo.DefaultText = "Purple";
    ASSERT_TRUE(combo.CreateControlWindow(&parent, &screen, {}, {}));
    // A default text that matches no item is added as a new one and selected: three items existed,
    // so it gets index 3. It also stays in Items after the window is gone.
    EXPECT_EQ(fake.host.Last()->selectedItem, 3);
    // Item data is only usable as an index if it lies inside ItemValues. An item with 999 must
    // come back as plain text with no value attached.
    fake.host.Last()->items.push_back({"Rogue", 999, false, false});  // data beyond the values
    combo.DestroyControlWindow();
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Red;;r", "Blue", "Green", "Purple", "Rogue"}));
    EXPECT_EQ(combo.ItemValues.size(), 11u);
}

TEST(ControlWindows, ListBoxRefillReadBackAndItemMessages) {
    ScopedFakeHost fake;
    TestScreen screen;
    // An event script has to exist before the control's message can reach onScript, where the
    // argument prefix is captured.
    screen.AddDefaultEvent("On Ctrl Message", "", "x");
    std::vector<std::string> prefixes;
    fake.host.onScript = [&](const std::string&, const std::string& p, const std::string&) { prefixes.push_back(p); };
    int parent = 0;
    CKLNCtrlListBox list;
    list.ID = 1400;
    list.SetItemsFromText("one\r\nt\"wo");
    list.Items[1].Selected = 1;
    list.Items[1].Checked = 1;
    list.Items[0].Data = "v1";
    ASSERT_TRUE(list.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* w = fake.host.Last();
    ASSERT_EQ(w->items.size(), 2u);
    EXPECT_EQ(list.ItemValues[w->items[0].data], "v1");
    EXPECT_FALSE(w->items[1].checked);  // a plain list shows no check states
    // The item index passed in counts from 0, while the script sees Index counted from 1, so item
    // 1 is reported as 2. The quote inside the item text arrives escaped, which keeps the
    // generated script text well formed.
    list.SendItemMessage(1, kCtrlMsgClick);
    list.SendItemMessage(5, kCtrlMsgClick);  // no such item: nothing
    ASSERT_EQ(prefixes.size(), 1u);
    EXPECT_EQ(prefixes[0],
              "local e_CtrlID=1400; local e_MsgID=110;local e_Details={Checked = false;Selected = true;"
              "Text = \"t\\\"wo\";Index = 2;};");
    // Plays a selection made by the user. Only destruction copies it back into Items, together
    // with the value "v1" looked up through the item data.
    w->items[0].selected = true;
    list.DestroyControlWindow();
    EXPECT_EQ(list.Items[0].Selected, 1);
    EXPECT_EQ(list.Items[0].Data, "v1");
    // A plain list shows no check states, so the read-back replaces the earlier 1 with the
    // window's unchecked state.
    EXPECT_EQ(list.Items[1].Checked, 0);
}

TEST(ControlWindows, CheckStatesAndThePreviewVariable) {
    ScopedFakeHost fake;
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    TestScreen screen;
    int parent = 0;

    CKLNCtrlCheckBox box;
    box.Checked = 1;
    ASSERT_TRUE(box.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* bw = fake.host.Last();
    EXPECT_TRUE(bw->checked);
    // Puts the window out of step with the control on purpose. If SetChecked(1) touched the
    // window, the mark would return.
    bw->checked = false;
    box.SetChecked(1);  // unchanged state: the window is not touched
    EXPECT_FALSE(bw->checked);
    box.SetChecked(0);
    EXPECT_FALSE(bw->checked);

    CKLNCtrlRadioButton radio;
    radio.ID = 606;
    radio.StartID = 604;
    radio.EndID = 635;
    radio.CheckedState = 1;
    radio.DesignMode = 1;
    ASSERT_TRUE(radio.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_FALSE(fake.host.Last()->checked);  // design mode starts unchecked
    // CheckedState is still 1 after the design-mode window, so a window created outside design
    // mode starts checked.
    radio.DesignMode = 0;
    ASSERT_TRUE(radio.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* rw = fake.host.Last();
    EXPECT_TRUE(rw->checked);
    rw->checked = false;  // the user clicked another button
    // GetChecked asks the window and stores the answer, so the call has to come before the check
    // of CheckedState.
    EXPECT_EQ(radio.GetChecked(), 0);
    EXPECT_EQ(radio.CheckedState, 0);

    radio.SetChecked(1);  // no preview variable on this screen
    EXPECT_TRUE(rw->checked);
    // The first ID of the group, from StartID, goes to the host along with the check.
    EXPECT_EQ(rw->groupFirst, 604);
    EXPECT_TRUE(ctx.sets.empty());
    screen.previewVariable = "%RadioSelection%";
    radio.SetChecked(1);
    ASSERT_EQ(ctx.sets.size(), 1u);
    // Checking a radio button publishes its ID, 606, as the value of the screen's preview
    // variable. Unchecking it below publishes nothing, so the log stays at one entry.
    EXPECT_EQ(ctx.sets[0], "%RadioSelection%=606/10");
    radio.SetChecked(0);
    EXPECT_FALSE(rw->checked);
    EXPECT_EQ(ctx.sets.size(), 1u);
}

TEST(ControlWindows, ScrollingTextOnACustomScreen) {
    ScopedFakeHost fake;
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    // The same file has two spellings: hostPath is used to create it, and winPath is the form put
    // into the message for the control to open.
    qvtest::TempDir dir;
    TestScreen screen;
    screen.Type = kScreenCustom;
    int parent = 0;
    CKLNCtrlScrollingText text;
    text.ID = 400;
    screen.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_BODY_01", "Body of %Product%");
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.DisplayText, "Body of Demo");
    EXPECT_EQ(fake.host.Last()->text, "Body of Demo");
    EXPECT_EQ(text.GetWindowKind(), CKLNCtrlScrollingText::kWindowEdit);

    // 0 takes the text from the file named in the FILE message, 1 takes it from the BODY message.
    // Variables are expanded in the file's contents as well.
    text.SpecifyType = 0;
    qvtest::WriteHostFile(dir.hostPath("t.txt"), "From %Product% file");
    screen.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE_01", dir.winPath("t.txt"));
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.DisplayText, "From Demo file");
    screen.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE_01", dir.winPath("missing.txt"));
    // An unreadable file does not stop the window from being created; the error text is shown in
    // place of the contents.
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.DisplayText, CKLNCtrlScrollingText::FileErrorText(1, dir.winPath("missing.txt")));
    EXPECT_EQ(CKLNCtrlScrollingText::FileErrorText(1, "C:\\a.txt"),
              "Error: The specified file: 'C:\\a.txt' could not be found.");
    // One byte more than 10 x 1024 x 1024 = 10485760, which is already refused as too large.
    qvtest::WriteHostFile(dir.hostPath("big.txt"), std::string(10485761, 'x'));
    screen.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE_01", dir.winPath("big.txt"));
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.DisplayText, CKLNCtrlScrollingText::FileErrorText(3, dir.winPath("big.txt")));
    EXPECT_EQ(CKLNCtrlScrollingText::FileErrorText(3, "p"), "Error: The specified file: 'p' is too large to read.");
    EXPECT_EQ(CKLNCtrlScrollingText::FileErrorText(2, "p"), "Error: The specified file: 'p' could not be opened.");
    // A code without a wording of its own falls back to the general "could not be read" text.
    EXPECT_EQ(CKLNCtrlScrollingText::FileErrorText(9, "p"), "Error: The specified file: 'p' could not be read.");

    // HTML in design mode from a file shows what it will display.
    text.IsHTML = 1;
    text.DesignMode = 1;
    screen.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE_01", "C:\\page.html");
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.DisplayText, "Control will display: C:\\page.html");
    EXPECT_EQ(fake.host.Last()->html, "Control will display: C:\\page.html");
    EXPECT_EQ(text.GetWindowKind(), CKLNCtrlScrollingText::kWindowBrowser);
    text.SpecifyType = 1;
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    EXPECT_EQ(text.HtmlPending, 1);
    text.SetText("<p>x</p>");
    // A fragment is wrapped in html tags before it goes to the browser window. Text that already
    // opens with an html tag, in whatever case, is passed on unchanged, as the next check shows.
    EXPECT_EQ(fake.host.Last()->html, "<html>\r\n<p>x</p>\r\n</html>");
    EXPECT_EQ(CKLNCtrlScrollingText::WrapHtml("<HtMl><body/>"), "<HtMl><body/>");

    // On another screen type the control does not read its messages.
    TestScreen plain;
    CKLNCtrlScrollingText other;
    other.ID = 400;
    other.DisplayText = "given";
    plain.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_BODY_01", "ignored");
    ASSERT_TRUE(other.CreateControlWindow(&parent, &plain, {}, {}));
    EXPECT_EQ(other.DisplayText, "given");

    // Disabling makes the edit read-only; enabling again makes it editable.
    other.ReadOnly = 1;
    other.SetEnabled(0);
    EXPECT_TRUE(fake.host.Last()->readOnly);
    other.SetEnabled(1);
    EXPECT_FALSE(fake.host.Last()->readOnly);

    // Legacy file paths become a message of every language.
    plain.AddLanguage("German", 7);
    plain.Languages[0]->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_SCROLLTEXT_FILE", "old"));
    other.SetScreen(&plain);
    other.ConvertFilePath("C:\\licence.txt");
    EXPECT_EQ(plain.Text(0, "IDS_CTRL_SCROLLTEXT_FILE"), "old");
    // The path is added without regard to an existing message with the same ID, so the first
    // language now holds two. The lookup returns the earlier one, which is why Text still gives
    // "old".
    EXPECT_EQ(plain.Count(0, "IDS_CTRL_SCROLLTEXT_FILE"), 2u);
    EXPECT_EQ(plain.Text(1, "IDS_CTRL_SCROLLTEXT_FILE"), "C:\\licence.txt");
}

TEST(ControlWindows, StaticTextAndProgressBarDrawing) {
    ScopedFakeHost fake;
    TestScreen screen;
    int parent = 0;
    CKLNCtrlStaticText heading;
    heading.IsHeading = 1;
    heading.Draw(&parent, nullptr, {});  // no screen: nothing
    EXPECT_EQ(fake.host.draws, 0);
    ASSERT_TRUE(heading.CreateControlWindow(&parent, &screen, {2, 3}, {}));
    EXPECT_EQ(heading.ParentWindow, &parent);
    // With custom fonts off, a heading is made from the GUI font's face with weight 700 and a
    // height of 14 points.
    EXPECT_EQ(fake.host.fonts.back()->made.Weight, 700);
    EXPECT_EQ(fake.host.fonts.back()->made.Height, FontPointsToHeight(14));
    EXPECT_EQ(fake.host.fonts.back()->made.FaceName, "GuiFont");
    heading.Draw(&parent, nullptr, {});
    EXPECT_EQ(fake.host.draws, 1);
    heading.Rect = {1, 1, 11, 11};
    heading.SetVisible(0);
    // Hiding a drawn text invalidates its display area, Rect plus the area offset of {2, 3}: 1 + 2
    // = 3 and 1 + 3 = 4 up to 11 + 2 = 13 and 11 + 3 = 14.
    EXPECT_EQ(fake.host.invalidated.back(), (QVRect{3, 4, 13, 14}));
    heading.Draw(&parent, nullptr, {});
    EXPECT_EQ(fake.host.draws, 1);
    EXPECT_EQ(heading.GetDrawFlags(), 0x50u);
    heading.UsePrefix = 0;
    heading.RTL = 1;
    // The earlier 0x50 is still contained in this value; switching the prefix off and RTL on adds
    // 0x20802.
    EXPECT_EQ(heading.GetDrawFlags(), 0x20852u);
    EXPECT_EQ(heading.GetTextColor(), 0u);
    screen.StyleData.CstClrs = 1;
    screen.StyleData.Colors[kStyleBDYTXT] = 0x00AA00;
    // The style's body text colour counts only while CstClrs is set; before that the same call
    // gave 0.
    EXPECT_EQ(heading.GetTextColor(), 0x00AA00u);
    screen.StyleData.CstFnts = 1;
    screen.StyleData.Fonts[kStyleFontHeading].FontName = "Heading";
    ASSERT_TRUE(heading.CreateControlWindow(&parent, &screen, {}, {}));
    // A heading takes its face from the style's heading font, not from the control font the edit
    // field uses.
    EXPECT_EQ(fake.host.fonts.back()->made.FaceName, "Heading");

    CKLNCtrlProgressBar bar;
    bar.Min = 5;
    bar.Max = 70000;
    // Minimum and maximum share one 32-bit value with 16 bits for each, the minimum in the low
    // half. 70000 does not fit and is reduced to 70000 - 65536 = 4464.
    EXPECT_EQ(bar.GetWindowRange(), (5u | (70000u & 0xFFFFu) << 16));
    ASSERT_TRUE(bar.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* w = fake.host.Last();
    bar.SetVisible(1);
    bar.Visible = 0;
    bar.Draw(&parent, nullptr, {});
    EXPECT_TRUE(w->shown);  // invisible: nothing drawn, the window left alone
    bar.Visible = 1;
    bar.Draw(&parent, nullptr, {});
    EXPECT_FALSE(w->shown);
    // The heading accounted for one draw. The invisible bar added none and the visible one added
    // the second, hiding its window in the process.
    EXPECT_EQ(fake.host.draws, 2);
}
