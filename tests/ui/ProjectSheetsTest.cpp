// The main window's project sheets through the program's start-up: each
// command's sheet (caption, pages, tab pictures, owner, help), the pages
// they reopen on, Cancel's question about changed scripts, the plugin
// actions after OK, the script editor's Global Functions and page help.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/DesignSessionFixture.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "scripting/ScriptEditorMenus.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/ScriptPage.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignDialogServices.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ProjectSheets.h"

#include <wx/bookctrl.h>
#include <wx/imaglist.h>
#include <wx/stc/stc.h>

#include <functional>
#include <string>
#include <vector>

using namespace qv::platform;
using namespace qvtest;

namespace {

using Names = std::vector<std::string>;

using SheetRun = ExpectModalRun<CProjectPropertySheet>;

// Titles are gathered in page order, so comparing the result with a SheetCase checks the number
// and order of the pages as well as their texts.
Names PageTitles(CProjectPropertySheet* s) {
    Names out;
    wxBookCtrlBase* book = s->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i) out.push_back(book->GetPageText(i).utf8_string());
    return out;
}

// A page that is not a CQVPage is left out rather than noted by an empty entry. The list then
// comes out shorter than the one from PageTitles, and the comparison with the expected topics
// fails.
Names PageTopics(CProjectPropertySheet* s) {
    Names out;
    wxBookCtrlBase* book = s->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CQVPage*>(book->GetPage(i))) out.push_back(page->GetHelpTopic());
    return out;
}

// Gives null when the page at this index is not a script page. The callers use the result without
// a test, so they must pass an index that holds one: 0 on the Actions and Globals sheets, but not
// on Resources, whose script page is the second.
CScriptPage* ScriptPageAt(CProjectPropertySheet* s, size_t index) {
    return dynamic_cast<CScriptPage*>(s->GetBookCtrl()->GetPage(index));
}

// Gives each test a document with two known scripts, no undo steps and no modified mark, so that
// whatever a test finds afterwards came from the sheet it ran. Sheets are driven in two ways: Open
// and wxTEST_DIALOG answer the dialog in place of its modal loop, while WhileModal lets it show
// and presses its real buttons.
class ProjectSheetsTest : public DesignSessionTest {
protected:
    void SetUp() override {
        // A fatal failure in the base's SetUp returns from that function alone. The wrapper makes
        // this one stop too, before it touches a document that may not be there.
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        // The program's dialogs from here on: at the start they would offer
        // a fresh session's start dialog, which no one answers.
        CUiApplication::Get()->SetDialogServices(std::make_unique<CDesignDialogServices>());
        CProjectData& data = Doc().ProjectData;
        // These texts are the yardstick of the later tests: Cancel must bring "a = 1" back, and
        // the Globals sheet must show function F. They are set before the undo history and the
        // modified mark are cleared, so the seeding does not count as an edit.
        data.FindEvent("On Startup")->Script = "a = 1\r\n";
        data.FindEvent("Global Functions")->Script = "function F()\r\nend\r\n";
        Doc().ResetUndoHistory();
        Doc().SetModifiedFlag(false);
        PumpUi();
        // Cleared after PumpUi, so that prompts raised by events still waiting from the start are
        // dropped as well and a test counts its own from zero.
        rec.prompts.clear();
    }
    // The session closes while the dialog services are still set, and they are taken away
    // afterwards. UiTest's TearDown is called by name, which passes over one in DesignSessionTest,
    // so whatever that class needs undone has to be done here.
    void TearDown() override {
        CloseSession();
        CUiApplication::Get()->SetDialogServices(nullptr);
        UiTest::TearDown();
    }
    // Sets the two settings that decide whether a script page can be left without hindrance: (0,
    // 1) asks on Cancel, (1, 0) checks the syntax on OK, (0, 0) does neither. The ASSERT ends this
    // helper and not the test that called it.
    void Preferences(int autoCheck, int confirmCancel) {
        Doc().Preferences.AutoSyntaxCheck = autoCheck;
        Doc().Preferences.ConfirmScriptCancel = confirmCancel;
        ASSERT_TRUE(Doc().Preferences.Save());
    }
    // Runs the command; the sheet it opens goes through check and ends with
    // its answer. False when no sheet opened.
    bool Open(int32_t command, const std::function<int(CProjectPropertySheet*)>& check) {
        // Stays false unless check has run, so a caller's EXPECT_TRUE also proves that the
        // expectations inside check were reached. The value check returns stands for the button
        // that ended the sheet; no button is pressed, so a test that needs a page's own OK or
        // Cancel handling uses WhileModal instead.
        bool opened = false;
        wxTEST_DIALOG(frame->RunCommand(command), SheetRun([&](CProjectPropertySheet* s) {
                          opened = true;
                          return check(s);
                      }));
        return opened;
    }
    // Looks for a part of the message, so the plugin named in it and the other prompts recorded do
    // not matter.
    static bool PluginPromptShown(const RecordingServices& r) {
        for (const auto& p : r.prompts)
            if (p.text.find("could not be loaded") != std::string::npos) return true;
        return false;
    }
};

// ---- What each sheet is -----------------------------------------------------------

struct SheetCase {
    int32_t command;  // 0: the Globals sheet, opened directly
    const char* caption;
    Names titles;
    Names topics;
    int tabBitmap;
    uint32_t mask;
    const char* sheetTopic;
    int resizeFlags;
};

// The two project settings commands differ in nothing but the command, which pins down that both
// lead to the same sheet. The Globals row has command 0 and takes the other branch in the test's
// loop.
const SheetCase kSheets[] = {
    {cmd::ProjectSettings, "Project Settings", {"Session Variables", "Theme", "Background", "Advanced"},
     {"SESSION_VARIABLES", "THEME", "BACKGROUND_WINDOW", "ADVANCED"}, 568, 0xCCCCCC, "", 0},
    {cmd::ProjectSettingsTool, "Project Settings", {"Session Variables", "Theme", "Background", "Advanced"},
     {"SESSION_VARIABLES", "THEME", "BACKGROUND_WINDOW", "ADVANCED"}, 568, 0xCCCCCC, "", 0},
    {cmd::Actions, "Actions", {"On Startup", "On Pre Patch", "On Post Patch", "On Shutdown"},
     {"PROJECT_ON_STARTUP", "PROJECT_ON_PRE_PATCH", "PROJECT_ON_POST_PATCH", "PROJECT_ON_SHUTDOWN"}, 304, 0xCCCCCC,
     "InstallationEvents", 48},
    {cmd::Resources, "Resources", {"Primer Files", "Global Functions", "Includes", "Plugins"},
     {"PRIMER_FILES", "GLOBAL_FUNCTIONS", "SCRIPT_FILES", "ACTION_PLUGINS"}, 671, 0xCCCCCC, "ResourcesDialog", 48},
    {0, "Globals", {"Global Functions"}, {"GLOBAL_FUNCTIONS"}, 282, 0xFF00FF, "GlobalsScreen", 48},
};

TEST_F(ProjectSheetsTest, EachSheetHasItsCaptionPagesPicturesOwnerAndHelp) {
    for (const SheetCase& c : kSheets) {
        SCOPED_TRACE(c.caption);
        bool opened = false;
        // The answer is Cancel, so no row changes the document for the next. The lambda returns a
        // value, and gtest's ASSERT macros contain a plain return that would not compile here;
        // hence EXPECT throughout, and an if where a null pointer would otherwise be used.
        auto check = [&](CProjectPropertySheet* s) {
            opened = true;
            EXPECT_EQ(s->GetTitle().utf8_string(), c.caption);
            // This holds for the Globals row too, although that call passes a null owner: the
            // sheet then falls back to the main window given as the second argument.
            EXPECT_EQ(s->GetParent(), frame);
            EXPECT_EQ(PageTitles(s), c.titles);
            EXPECT_EQ(PageTopics(s), c.topics);
            EXPECT_EQ(s->GetSheetHelpTopic(), c.sheetTopic);
            EXPECT_EQ(s->GetResizeFlags(), c.resizeFlags);
            EXPECT_EQ(s->m_nTabBitmap, c.tabBitmap);
            EXPECT_EQ(s->m_crMask, c.mask);
            // Help and no Apply.
            EXPECT_TRUE(s->FindWindow(wxID_HELP));
            EXPECT_FALSE(s->FindWindow(wxID_APPLY));
            // One picture per page, its background transparent.
            wxImageList* images = s->GetTabImages();
            EXPECT_TRUE(images);
            if (images) {
                EXPECT_EQ(images->GetImageCount(), static_cast<int>(c.titles.size()));
                for (size_t i = 0; i < c.titles.size(); ++i) {
                    // Page i must show picture i. With four pages the indexes are 0 to 3, so a
                    // strip cut in the wrong order or a page without a picture shows up here.
                    EXPECT_EQ(s->GetBookCtrl()->GetPageImage(i), static_cast<int>(i));
                    const wxImage picture = images->GetBitmap(static_cast<int>(i)).ConvertToImage();
                    // The corner pixel stands for the background: it is transparent when the mask
                    // colour matched what the bitmap has there.
                    EXPECT_TRUE(picture.IsTransparent(0, 0)) << i;
                }
            }
            return wxID_CANCEL;
        };
        if (c.command) {
            wxTEST_DIALOG(frame->RunCommand(c.command), SheetRun(check));
        } else {
            wxTEST_DIALOG(ShowGlobalFunctionsDialog(nullptr, frame, Doc()), SheetRun(check));
        }
        EXPECT_TRUE(opened);
    }
}

TEST_F(ProjectSheetsTest, ActionsIsOwnedByTheMainWindowAndGlobalsByItsCaller) {
    EXPECT_TRUE(Open(cmd::Actions, [&](CProjectPropertySheet* s) {
        EXPECT_EQ(s->GetParent(), wxTheApp->GetTopWindow());
        return wxID_CANCEL;
    }));
    // A second frame, distinct from the main window, tells the caller's ownership apart from the
    // fallback to the main window.
    auto* caller = new wxFrame(frame, wxID_ANY, "Caller");
    caller->Show();  // a modal dialog's owner is a shown window
    PumpUi();
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(ShowGlobalFunctionsDialog(caller, frame, Doc()), SheetRun([&](CProjectPropertySheet* s) {
                      parent = s->GetParent();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(parent, caller);
    // wxWidgets deletes a top-level window later, from the event loop, so PumpUi follows to let
    // the frame go before the test ends.
    caller->Destroy();
    PumpUi();
}

TEST_F(ProjectSheetsTest, TheCommandsDoNothingWithoutADocumentOrWhileABuildRuns) {
    // A sheet that opened anyway is ended and noted.
    bool opened = false;
    FunctionTimer ender([&] {
        if (auto* s = FindShown<CProjectPropertySheet>()) {
            opened = true;
            s->EndModal(wxID_CANCEL);
        }
    });
    // Start rather than StartOnce, since the two loops make eight calls and each could open a
    // sheet. Without the timer a sheet that opened by mistake would sit in its modal loop and hang
    // the test.
    ender.Start(50);
    const int32_t commands[] = {cmd::ProjectSettings, cmd::ProjectSettingsTool, cmd::Actions, cmd::Resources};
    Doc().IsBuilding.store(1);
    // The second argument comes back unchanged when no sheet opens: 2 goes in and 2 comes out.
    for (int32_t command : commands) EXPECT_EQ(frame->Hooks().openSheet(command, 2), 2) << command;
    // The build flag is cleared before the document is detached, so the second loop is refused for
    // the missing document alone. Doc() is not used after the detaching.
    Doc().IsBuilding.store(0);
    frame->DetachDocument();
    for (int32_t command : commands) EXPECT_EQ(frame->Hooks().openSheet(command, 2), 2) << command;
    ender.Stop();
    EXPECT_FALSE(opened);
}

// ---- Start pages ------------------------------------------------------------------

TEST_F(ProjectSheetsTest, EachCommandReopensOnThePageOfOkAndKeepsItAfterCancel) {
    struct Case {
        int32_t command;
        int slot;
    };
    for (const Case& c : {Case{cmd::ProjectSettings, 1}, Case{cmd::ProjectSettingsTool, 1}, Case{cmd::Actions, 3},
                          Case{cmd::Resources, 4}}) {
        SCOPED_TRACE(c.command);
        // Both project settings commands share slot 1. Without the reset the second of them would
        // start on page 3, left there by the first, and the check for page 0 would fail.
        frame->m_lastPages[c.slot] = 0;
        // No page has index -1, so a sheet that never opened cannot pass for one that opened on
        // page 0.
        int seen = -1;
        const size_t undo = Doc().GetUndoCount();
        EXPECT_TRUE(Open(c.command, [&](CProjectPropertySheet* s) {
            seen = s->GetBookCtrl()->GetSelection();
            EXPECT_TRUE(s->SetActivePage(3));
            return wxID_OK;
        }));
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(frame->m_lastPages[c.slot], 3);
        // OK took one undo step.
        EXPECT_EQ(Doc().GetUndoCount(), undo + 1);
        // The second run must start on 3, where OK left it. It moves to page 1 and cancels, which
        // may change neither the slot nor the undo count; the third run then shows 3 again and not
        // 1.
        EXPECT_TRUE(Open(c.command, [&](CProjectPropertySheet* s) {
            seen = s->GetBookCtrl()->GetSelection();
            EXPECT_TRUE(s->SetActivePage(1));
            return wxID_CANCEL;
        }));
        EXPECT_EQ(seen, 3);
        EXPECT_EQ(frame->m_lastPages[c.slot], 3);
        EXPECT_EQ(Doc().GetUndoCount(), undo + 1);
        EXPECT_TRUE(Open(c.command, [&](CProjectPropertySheet* s) {
            seen = s->GetBookCtrl()->GetSelection();
            return wxID_CANCEL;
        }));
        EXPECT_EQ(seen, 3);
    }
}

// ---- Actions ----------------------------------------------------------------------

TEST_F(ProjectSheetsTest, ActionsCancelAsksWhenAScriptChangedAndKeepsTheEvents) {
    Preferences(0, 1);
    WhileModal([&] {
        auto* s = FindShown<CProjectPropertySheet>();
        ASSERT_TRUE(s);
        Shot(s, "actions-sheet");
        // A changed script: Cancel asks, and No keeps the sheet open.
        ScriptPageAt(s, 0)->EmbeddedEditor().GetEditorWnd()->Control().SetText("a = 2\r\n");
        // The answer has to be queued before the press, because the question is asked and answered
        // inside Press.
        rec.answers = {kIdNo};
        Press(s, wxID_CANCEL);
        EXPECT_EQ(rec.prompts.size(), 1u);
        if (!rec.prompts.empty()) {
            EXPECT_EQ(rec.prompts[0].text, ScriptChangeList::kConfirmText);
        }
        EXPECT_TRUE(s->IsShown());
        rec.answers = {kIdYes};
        Press(s, wxID_CANCEL);
    }, [&] {
        frame->RunCommand(cmd::Actions);
        return 0;
    });
    // The list is not cleared between the two presses, so the count covers both questions: one
    // answered No, one answered Yes. After the Yes the script is still the seeded one and the
    // document counts as unmodified.
    EXPECT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(Doc().ProjectData.FindEvent("On Startup")->Script, "a = 1\r\n");
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ProjectSheetsTest, ActionsOkWritesTheEditedScriptsBackButNotPastAScriptThatDoesNotCompile) {
    // With the syntax check on, "if x then" lacks its end and holds OK back. The confirm question
    // is off, so it plays no part in this test.
    Preferences(1, 0);
    bool keptOpen = false;
    WhileModal([&] {
        // One sheet serves both presses of OK, so the control taken here stays valid for the
        // second text. The sheet's state goes into keptOpen because the sheet has ended by the
        // time it is checked.
        auto* s = FindShown<CProjectPropertySheet>();
        ASSERT_TRUE(s);
        CStcCodeEditorControl& control = ScriptPageAt(s, 0)->EmbeddedEditor().GetEditorWnd()->Control();
        control.SetText("if x then\r\n");
        Press(s, wxID_OK);
        // The page refused to be left: the sheet stays.
        keptOpen = s->IsShown();
        rec.prompts.clear();
        control.SetText("b = 2\r\n");
        Press(s, wxID_OK);
    }, [&] {
        frame->RunCommand(cmd::Actions);
        return 0;
    });
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(Doc().ProjectData.FindEvent("On Startup")->Script, "b = 2\r\n");
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ProjectSheetsTest, ThePagesHelpShowsItsTopicFromTheProgramsMap) {
    WhileModal([&] {
        auto* s = FindShown<CProjectPropertySheet>();
        ASSERT_TRUE(s);
        Press(s, wxID_HELP);
        Press(s, wxID_CANCEL);
    }, [&] {
        frame->RunCommand(cmd::Actions);
        return 0;
    });
    // The request names the topic of the open page, On Startup, and not the sheet's own topic,
    // InstallationEvents.
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_NE(rec.helpRequests[0].displayText.find("::/Topics/PROJECT_ON_STARTUP.htm"), std::string::npos)
        << rec.helpRequests[0].displayText;
}

// ---- Resources --------------------------------------------------------------------

TEST_F(ProjectSheetsTest, ResourcesOkLoadsThePluginActionsOnlyAfterTheListChanged) {
    struct Case {
        const char* what;
        Names before, after;
        bool loaded;
    };
    // Both lists of the second case hold one name, so a comparison by length would miss the
    // change. The contents have to be compared.
    const Case cases[] = {
        {"unchanged", {"gone.lmd"}, {"gone.lmd"}, false},
        {"one removed, another added", {"gone.lmd"}, {"other.lmd"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the command runs, so that the sheet meets this list as the starting state
        // against which OK compares.
        Doc().ProjectData.ActionPlugins = c.before;
        rec.prompts.clear();
        EXPECT_TRUE(Open(cmd::Resources, [&](CProjectPropertySheet*) {
            // What the Plugins page's OK does.
            Doc().ProjectData.ActionPlugins = c.after;
            return wxID_OK;
        }));
        // The plugins are not installed: loading them reports them.
        EXPECT_EQ(PluginPromptShown(rec), c.loaded);
    }
}

TEST_F(ProjectSheetsTest, ResourcesCancelPutsTheListsBackWithPluginsThatAreNotInstalled) {
    // A repeated name and an empty one are there on purpose: the list must come back exactly, in
    // order, with nothing merged, dropped or looked up among the installed plugins.
    Doc().ProjectData.ActionPlugins = {"missing.lmd", "", "missing.lmd"};
    const size_t primers = Doc().ProjectData.PrimerFiles.size();
    EXPECT_TRUE(Open(cmd::Resources, [&](CProjectPropertySheet*) {
        Doc().ProjectData.ActionPlugins.clear();
        Doc().ProjectData.PrimerFiles.push_back(std::make_unique<CPrimerFile>());
        Doc().GlobalIncludes.Files.clear();
        return wxID_CANCEL;
    }));
    EXPECT_EQ(Doc().ProjectData.ActionPlugins, (Names{"missing.lmd", "", "missing.lmd"}));
    EXPECT_EQ(Doc().ProjectData.PrimerFiles.size(), primers);
    EXPECT_FALSE(PluginPromptShown(rec));
    EXPECT_FALSE(Doc().IsModified());
}

// ---- Globals ----------------------------------------------------------------------

TEST_F(ProjectSheetsTest, TheScriptEditorsGlobalFunctionsOpensTheGlobalsSheetOverTheEditor) {
    Preferences(0, 0);
    // Filled in while the sheets are up and compared after they have closed. The window pointers
    // are compared as addresses there and not used to reach a window.
    wxWindow* editorWindow = nullptr;
    wxWindow* owner = nullptr;
    wxWindow* expectedOwner = nullptr;
    std::string caption, shown;
    WhileModal([&] {
        auto* s = FindShown<CProjectPropertySheet>();
        ASSERT_TRUE(s);
        CScriptEditorEmbedded& editor = ScriptPageAt(s, 0)->EmbeddedEditor();
        editorWindow = editor.GetEditorWindow();
        // A dialog belongs to the editor's window (the Actions sheet).
        expectedOwner = wxGetTopLevelParent(editorWindow);
        // Two sheets are nested here: Actions runs in a real modal loop, and Globals, opened from
        // its editor's menu, is answered by wxTEST_DIALOG inside that loop.
        wxTEST_DIALOG(editor.GetEditorWnd()->Editor().OnCommand(kMenuGlobalFunctions),
                      SheetRun([&](CProjectPropertySheet* g) {
                          owner = g->GetParent();
                          caption = g->GetTitle().utf8_string();
                          shown = ScriptPageAt(g, 0)->ScriptText;
                          return wxID_OK;
                      }));
        Press(s, wxID_CANCEL);
    }, [&] {
        frame->RunCommand(cmd::Actions);
        return 0;
    });
    EXPECT_EQ(caption, "Globals");
    ASSERT_TRUE(editorWindow);
    EXPECT_EQ(owner, expectedOwner);
    EXPECT_EQ(shown, "function F()\r\nend\r\n");
    // Its OK is a change of the project of its own.
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ProjectSheetsTest, GlobalsOkWritesTheEditedScriptBack) {
    Preferences(0, 0);
    WhileModal([&] {
        auto* s = FindShown<CProjectPropertySheet>();
        ASSERT_TRUE(s);
        Shot(s, "globals-sheet");
        // Globals has a single page, so index 0 is the Global Functions script. The text goes into
        // the editor control, and the real OK has to carry it from there to the event.
        ScriptPageAt(s, 0)->EmbeddedEditor().GetEditorWnd()->Control().SetText("function G()\r\nend\r\n");
        Press(s, wxID_OK);
    }, [&] {
        ShowGlobalFunctionsDialog(nullptr, frame, Doc());
        return 0;
    });
    EXPECT_EQ(Doc().ProjectData.FindEvent("Global Functions")->Script, "function G()\r\nend\r\n");
    EXPECT_TRUE(Doc().IsModified());
}

// Each sheet shown for real, for its picture, and closed.
TEST_F(ProjectSheetsTest, EachSheetShowsItsPages) {
    struct Case {
        int32_t command;
        const char* shot;
    };
    for (const Case& c : {Case{cmd::ProjectSettings, "project-settings-sheet"},
                          Case{cmd::Resources, "resources-sheet"}}) {
        SCOPED_TRACE(c.shot);
        WhileModal([&] {
            auto* s = FindShown<CProjectPropertySheet>();
            ASSERT_TRUE(s);
            EXPECT_TRUE(s->IsShownOnScreen());
            Shot(s, c.shot);
            Press(s, wxID_CANCEL);
        }, [&] {
            frame->RunCommand(c.command);
            return 0;
        });
    }
}

} // namespace
