// The screen properties sheet through its launcher, over fixture screens
// of a document with two languages and a default theme: the pages by type,
// Cancel and OK, the remembered page and event tab, Preview through a
// recording preview host, and the Preview button's place.
#include "tests/ui/DialogDriving.h"
#include "tests/ui/TwoLanguageDocFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowManager.h"

#include "controls/ui/ImageButton.h"
#include "core/SettingsStore.h"
#include "controls/WindowPlacementText.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/QXEvent.h"
#include "designer/ui/ScreenFormPages.h"
#include "designer/ui/ScreenPropertiesSheet.h"
#include "designer/ui/ScreenPropsStyle.h"
#include "document/DesignDoc.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
#include "screens/PreviewHost.h"
#include "scripting/ui/ScriptMultiTabsPage.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <unistd.h>

using namespace qvtest;

namespace {

constexpr uint32_t kThemeColour = 0xABCDEF;
constexpr uint32_t kOwnColour = 0x123456;

// Records each preview session: the body text the previewed copy shows and
// its parent; a nested press of Preview may run from inside.
class RecordingPreviewHost : public IPreviewHost {
public:
    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase&, CKLNScreenBase&, void*, QVPoint) override {
        return nullptr;
    }
    void PostWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override {}
    void RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void* parent, const std::string&) override {
        ++sessions;
        parents.push_back(parent);
        if (!screens.empty() && screens[0]) bodies.push_back(screens[0]->MsgStore.GetMessage("IDS_CTRL_STATICTEXT_BODY"));
        if (during) during();
    }
    int sessions = 0;
    std::vector<void*> parents;
    std::vector<std::string> bodies;
    std::function<void()> during;
};

class ScreenPropertiesSheetTest : public TwoLanguageDocTest {
protected:
    // A default theme of the program's name, and the recording preview host.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TwoLanguageDocTest::SetUp());
        auto theme = std::make_unique<CKLNThemeData>();
        theme->Name = CThemeManager::kDefaultThemeName;
        theme->IsDefault = 1;
        theme->StyleData.Colors[0] = kThemeColour;
        doc->Themes.Themes.push_back(std::move(theme));
        rec.previewHost = &host;
    }
    void TearDown() override {
        PumpUi();
        rec.previewHost = nullptr;
        TwoLanguageDocTest::TearDown();
    }
    // A screen of the type in the document's list before patching.
    CKLNScreenBase* MakeScreen(uint32_t type) {
        // A type the factory lacks: a static text screen under that type.
        auto s = CreateScreenByType(type);
        if (!s) {
            s = CreateScreenByType(100);
            s->Type = type;
        }
        s->Languages.clear();
        for (const auto& l : doc->ProjectLanguages) {
            auto f = std::make_unique<CKLNLanguageFile>();
            f->Language = *l;
            f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_STATICTEXT_BODY",
                                                                  l->Primary == kEnglish ? "Welcome" : "Willkommen"));
            s->Languages.push_back(std::move(f));
        }
        s->MsgStore.SetLanguageList(&s->Languages);
        s->OverrideProjTheme = 0;
        s->StyleData.Colors[0] = kOwnColour;
        EXPECT_GE(s->Events.size(), 2u);  // the type's own events
        doc->BeforeScreens.push_back(std::move(s));
        return doc->BeforeScreens.back().get();
    }
    // Opens the sheet on the screen and runs the script in it; the result.
    int Open(CKLNScreenBase* s, std::function<void(CScreenPropsPropertySheet*)> script) {
        return WhileModal(
            [&] {
                auto* sheet = FindShown<CScreenPropsPropertySheet>();
                ASSERT_TRUE(sheet);
                WaitFor([&] { return sheet->IsShownOnScreen(); });
                PumpUi();
                script(sheet);
            },
            [&] { return launcher.ShowProperties(s, nullptr, doc.get()); });
    }
    static std::vector<std::string> Titles(CScreenPropsPropertySheet* sheet) {
        std::vector<std::string> out;
        for (size_t i = 0; i < sheet->GetBookCtrl()->GetPageCount(); ++i)
            out.push_back(sheet->GetBookCtrl()->GetPageText(i).utf8_string());
        return out;
    }
    template <class T>
    static T* Page(CScreenPropsPropertySheet* sheet, size_t i) {
        return i < sheet->GetBookCtrl()->GetPageCount() ? dynamic_cast<T*>(sheet->GetBookCtrl()->GetPage(i)) : nullptr;
    }
    static wxRect OkRect(CScreenPropsPropertySheet* sheet) { return sheet->FindWindow(wxID_OK)->GetRect(); }

    RecordingPreviewHost host;
    ScreenPropertiesLauncher launcher;
};

} // namespace

TEST_F(ScreenPropertiesSheetTest, PagesFollowTheScreensType) {
    struct Case {
        uint32_t type;
        std::vector<std::string> titles;
        bool progressAttributes;
        const char* eventsTopic;
    } cases[] = {
        {130, {"Settings", "Attributes", "Style", "Events"}, true, "PROGRESS_BARS_ACTIONS"},
        {100, {"Settings", "Attributes", "Style", "Events"}, false, "STATIC_TEXT_ACTIONS"},
        {175, {"Style", "Events"}, false, "SCREEN_EVENTS"},
    };
    for (const Case& c : cases) {
        CKLNScreenBase* s = MakeScreen(c.type);
        const int result = Open(s, [&](CScreenPropsPropertySheet* sheet) {
            EXPECT_EQ(sheet->GetTitle(), "Screen Properties");
            EXPECT_EQ(Titles(sheet), c.titles) << c.type;
            if (c.titles.size() == 4) {
                EXPECT_EQ(Page<CScreenPropsAttributesProgress>(sheet, 1) != nullptr, c.progressAttributes);
                EXPECT_EQ(Page<CScreenPropsAttributesNavBtns>(sheet, 1) != nullptr, !c.progressAttributes);
                if (c.type == 130) {
                    EXPECT_TRUE(Page<CScreenPropsProgressBars>(sheet, 0));
                }
                if (c.type == 100) {
                    EXPECT_TRUE(Page<CScreenPropsStaticText>(sheet, 0));
                }
            }
            const size_t last = c.titles.size() - 1;
            EXPECT_TRUE(Page<CScreenPropsStyle>(sheet, last - 1));
            auto* events = Page<CScriptMultiTabsPage>(sheet, last);
            ASSERT_TRUE(events);
            EXPECT_EQ(events->HelpTopic, c.eventsTopic);
            EXPECT_EQ(events->EventList, &s->Events);
            // One tab picture per page, in order.
            wxBookCtrlBase* book = sheet->GetBookCtrl();
            ASSERT_TRUE(book->GetImageList());
            for (size_t i = 0; i < book->GetPageCount(); ++i) EXPECT_EQ(book->GetPageImage(i), static_cast<int>(i));
            EXPECT_FALSE(sheet->FindWindow(wxID_APPLY));
            // Preview on the OK row at the left edge, first in the tab order.
            CImageButton* preview = sheet->GetPreviewButton();
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->GetId(), 777);
            EXPECT_EQ(preview->GetLabel(), "Preview");
            const wxRect ok = OkRect(sheet);
            EXPECT_EQ(preview->GetRect(), wxRect(7, ok.y, ok.width, ok.height));
            EXPECT_EQ(preview->GetNextSibling(), sheet->FindWindow(wxID_OK));
            const wxWindowList& children = sheet->GetChildren();
            EXPECT_LT(children.IndexOf(sheet->FindWindow(wxID_OK)), children.IndexOf(sheet->FindWindow(wxID_CANCEL)));
            EXPECT_LT(children.IndexOf(sheet->FindWindow(wxID_CANCEL)), children.IndexOf(sheet->FindWindow(wxID_HELP)));
            // No button of the row lies under Preview.
            for (int id : {wxID_OK, wxID_CANCEL, wxID_HELP})
                EXPECT_FALSE(preview->GetRect().Intersects(sheet->FindWindow(id)->GetRect())) << id;
            if (c.type == 130) Shot(sheet, "screen_properties_sheet");
            Press(sheet, wxID_CANCEL);
        });
        EXPECT_EQ(result, 2) << c.type;
    }
    EXPECT_EQ(launcher.ShowProperties(nullptr, nullptr, doc.get()), 2);
}

TEST_F(ScreenPropertiesSheetTest, CancelRestoresTheScreenAndOkKeepsTheEdits) {
    for (bool ok : {false, true}) {
        CKLNScreenBase* s = MakeScreen(100);
        const std::string before = ArchiveOf(*s);
        host.bodies.clear();
        const int result = Open(s, [&](CScreenPropsPropertySheet* sheet) {
            auto* body = dynamic_cast<wxTextCtrl*>(sheet->FindWindow(2201));
            ASSERT_TRUE(body);
            EXPECT_EQ(body->GetValue(), "Welcome");
            body->SetValue("Changed welcome");
            // Preview shows the page as it stands.
            Press(sheet, CScreenPropsPropertySheet::kPreviewButtonId);
            ASSERT_TRUE(sheet->SetActivePage(2));
            auto* style = Page<CScreenPropsStyle>(sheet, 2);
            ASSERT_TRUE(style && style->GetOverrideBox());
            style->GetOverrideBox()->SetValue(true);
            ASSERT_TRUE(sheet->SetActivePage(0));
            Press(sheet, ok ? wxID_OK : wxID_CANCEL);
        });
        EXPECT_EQ(result, ok ? 1 : 2);
        EXPECT_EQ(host.bodies, std::vector<std::string>{"Changed welcome"});
        if (ok) {
            EXPECT_EQ(TextIn(s, kEnglish, "IDS_CTRL_STATICTEXT_BODY"), "Changed welcome");
            EXPECT_EQ(TextIn(s, kGerman, "IDS_CTRL_STATICTEXT_BODY"), "Willkommen");
            EXPECT_NE(ArchiveOf(*s), before);
        } else {
            EXPECT_EQ(ArchiveOf(*s), before);
        }
    }
}

TEST_F(ScreenPropertiesSheetTest, OkGivesThemedScreensTheProjectThemeAndCancelDoesNot) {
    CKLNScreenBase* edited = MakeScreen(100);
    CKLNScreenBase* other = MakeScreen(105);
    Open(edited, [](CScreenPropsPropertySheet* sheet) { Press(sheet, wxID_CANCEL); });
    EXPECT_EQ(edited->StyleData.Colors[0], kOwnColour);
    EXPECT_EQ(other->StyleData.Colors[0], kOwnColour);
    Open(edited, [](CScreenPropsPropertySheet* sheet) { Press(sheet, wxID_OK); });
    EXPECT_EQ(edited->StyleData.Colors[0], kThemeColour);
    EXPECT_EQ(other->StyleData.Colors[0], kThemeColour);
}

TEST_F(ScreenPropertiesSheetTest, ReopensOnThePageAndEventTabActiveAtClose) {
    CKLNScreenBase* s = MakeScreen(100);
    Open(s, [](CScreenPropsPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(2));
        Press(sheet, wxID_OK);
    });
    EXPECT_EQ(s->LastPropertyPage, 2);
    int startPage = -1;
    Open(s, [&](CScreenPropsPropertySheet* sheet) {
        startPage = sheet->GetBookCtrl()->GetSelection();
        ASSERT_TRUE(sheet->SetActivePage(3));
        auto* events = Page<CScriptMultiTabsPage>(sheet, 3);
        ASSERT_TRUE(events && events->GetTabControl());
        events->GetTabControl()->SetSelection(1);
        PumpUi();
        Press(sheet, wxID_CANCEL);
    });
    EXPECT_EQ(startPage, 2);
    // Kept through Cancel's restore.
    EXPECT_EQ(s->LastPropertyPage, 3);
    EXPECT_EQ(s->LastEventTab, 1);
    int startTab = -1;
    Open(s, [&](CScreenPropsPropertySheet* sheet) {
        startPage = sheet->GetBookCtrl()->GetSelection();
        if (auto* events = Page<CScriptMultiTabsPage>(sheet, 3); events && events->GetTabControl())
            startTab = events->GetTabControl()->GetSelection();
        Press(sheet, wxID_CANCEL);
    });
    EXPECT_EQ(startPage, 3);
    EXPECT_EQ(startTab, 1);
}

TEST_F(ScreenPropertiesSheetTest, PreviewRunsOnePreviewAtATime) {
    CKLNScreenBase* s = MakeScreen(100);
    CScreenPropsPropertySheet* shown = nullptr;
    Open(s, [&](CScreenPropsPropertySheet* sheet) {
        shown = sheet;
        // A second press while the preview runs does nothing.
        host.during = [&] { Press(sheet, CScreenPropsPropertySheet::kPreviewButtonId); };
        Press(sheet, CScreenPropsPropertySheet::kPreviewButtonId);
        EXPECT_EQ(host.sessions, 1);
        host.during = nullptr;
        Press(sheet, CScreenPropsPropertySheet::kPreviewButtonId);
        EXPECT_EQ(host.sessions, 2);
        Press(sheet, wxID_CANCEL);
    });
    ASSERT_EQ(host.parents.size(), 2u);
    EXPECT_EQ(host.parents[0], static_cast<void*>(static_cast<wxWindow*>(shown)));
}

TEST_F(ScreenPropertiesSheetTest, PreviewStaysAtTheLeftOfTheOkRowWhenResized) {
    CKLNScreenBase* s = MakeScreen(130);
    Open(s, [&](CScreenPropsPropertySheet* sheet) {
        const wxRect before = OkRect(sheet);
        const wxSize size = sheet->GetSize();
        sheet->SetSize(size.x + 160, size.y + 90);
        EXPECT_TRUE(WaitFor([&] { return OkRect(sheet).y != before.y; }));
        PumpUi();
        const wxRect ok = OkRect(sheet);
        EXPECT_GT(ok.x, before.x);
        EXPECT_EQ(sheet->GetPreviewButton()->GetRect(), wxRect(7, ok.y, ok.width, ok.height));
        Press(sheet, wxID_CANCEL);
    });
}

// The one kept placement serves every screen type: a sheet over a wider page
// than the kept size grows to that page and stays on the display, with
// every control of the page inside it.
TEST_F(ScreenPropertiesSheetTest, AKeptNarrowPlacementOpensWideEnoughAndOnTheDisplay) {
    const wxRect display = wxDisplay(0u).GetClientArea();
    GetSettingsStore().WriteProfileString(kWindowPlacementsSection, "ScreenProperties",
                                          std::to_string(display.GetRight() - 400) + ",100,300,300,0");
    CKLNScreenBase* s = MakeScreen(130);
    Open(s, [&](CScreenPropsPropertySheet* sheet) {
        EXPECT_TRUE(display.Contains(sheet->GetScreenRect())) << sheet->GetScreenRect().x << " " << sheet->GetSize().x;
        wxWindow* page = sheet->GetBookCtrl()->GetPage(0);
        const wxRect inside(wxPoint(0, 0), page->GetClientSize());
        std::function<void(wxWindow*)> check = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                if (!child->IsShown()) continue;
                const wxRect r(page->ScreenToClient(child->GetScreenPosition()), child->GetSize());
                EXPECT_TRUE(inside.Contains(r)) << child->GetId() << " at " << r.x << "+" << r.width;
                check(child);
            }
        };
        check(page);
        Shot(sheet, "screen_properties_progress_bars");
        Press(sheet, wxID_CANCEL);
    });
}

// Under a window manager, which frames the sheet, the placement kept at
// each close is the one the next open takes: opened and closed again and
// again the sheet neither grows nor wanders, whether it was first placed
// by the program or by a kept placement (there narrower than its pages,
// which it grows to once), and its client area keeps its size and its place
// on the screen (the kept corner is the frame's at close and at open alike,
// not once the frame's and once the client area's).
TEST_F(ScreenPropertiesSheetTest, ThePlacementKeptAtCloseIsTheOneTheNextOpenTakes) {
    WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    CKLNScreenBase* s = MakeScreen(130);
    const auto stored = [] {
        return GetSettingsStore().GetProfileString(kWindowPlacementsSection, "ScreenProperties");
    };
    for (const char* first : {"", "200,150,640,520,0"}) {
        SCOPED_TRACE(std::string("stored before: ") + first);
        if (*first) GetSettingsStore().WriteProfileString(kWindowPlacementsSection, "ScreenProperties", first);
        else GetSettingsStore().DeleteProfileKey(kWindowPlacementsSection, "ScreenProperties");
        std::vector<std::string> kept;
        std::vector<wxSize> shown;
        std::vector<wxPoint> at;
        std::vector<std::string> corners;
        for (int round = 0; round < 4; ++round) {
            Open(s, [&](CScreenPropsPropertySheet* sheet) {
                // The manager has framed the sheet and placed it.
                WaitForOutside([&] { return StackingIndex(sheet) >= 0; });
                PumpUi();
                // The client area (the toolkit may not know the frame's
                // size at the first open), and where the manager shows it.
                shown.push_back(sheet->GetClientSize());
                wxPoint client(-1, -1), outer(-1, -1);
                EXPECT_TRUE(ClientPosition(XWindowOf(sheet), client.x, client.y));
                EXPECT_TRUE(FramePosition(XWindowOf(sheet), outer.x, outer.y));
                at.push_back(client);
                corners.push_back(std::to_string(outer.x) + "," + std::to_string(outer.y) + ",");
                Press(sheet, round % 2 ? wxID_OK : wxID_CANCEL);
            });
            kept.push_back(stored());
        }
        for (size_t i = 1; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i], kept[0]) << "after open " << i + 1;
            EXPECT_EQ(shown[i], shown[0]) << "open " << i + 1;
            EXPECT_EQ(at[i], at[0]) << "open " << i + 1;
        }
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].rfind(corners[i], 0), 0u) << kept[i] << " kept, the frame at " << corners[i];
    }
}
