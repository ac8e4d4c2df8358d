// The Publish Wizard through the main window's Build command, on a small
// fixture project saved through the document and built into a temporary
// folder: the pages' texts and buttons, their checks, the build with its
// log, bars and cancellation, the finished page, and what the project is
// told afterwards.
#include "tests/ui/BuildFixture.h"
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/GtkAccess.h"

#include "builder/ui/PublishWizard.h"
#include "controls/ui/OutputLogEdit.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "project/BuildConfig.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/gauge.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

// Each test runs the Build command through BuildWithWizard, which blocks until the modal wizard
// ends, while a script called from a timer works the pages from inside that loop. What belongs to
// the wizard is therefore checked in the script, and what it left behind, in the configuration,
// the preferences, the output folder and the recorded prompts and shell opens, is checked after
// the call returns. The recorder rec is shared by the whole run, so scripts clear its lists just
// before the step they want to count. A script has to press Finish, Close or Cancel as its last
// act, or the guard ends the wizard and the test fails.
class PublishWizardTest : public DesignSessionTest {
protected:
    void SetUp() override {
        // A fatal failure inside a called function only leaves that function. The wrapper makes it
        // end SetUp too, so that the project is not made on a half-built session.
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeFixtureProject());
        // Tests index the prompts from 0, so prompts recorded while the fixture was made must not
        // be counted.
        rec.prompts.clear();
    }
    void TearDown() override {
        // A pump hook captures locals of a test or its script by reference. When a failed
        // assertion leaves the script before its own reset, the hook would still be set here and
        // could run on dead locals while the session is torn down.
        rec.onPump = {};
        DesignSessionTest::TearDown();
    }
    CBuildConfig& Config() { return *Doc().BuildConfigs.Configs[0]; }

    // Two versions of a small product beside the project, one configuration
    // naming both, built into its own folder.
    void MakeFixtureProject() {
        // The project's initial version is used under the name it already has. Tests compare with
        // this member instead of a literal.
        first = FirstVersion(Doc());
        Doc().Preferences.BuildWithWizard = 1;
        // Between the two versions app.exe differs and readme.txt is the same, so the patch has
        // both a changed and an unchanged file to deal with.
        ASSERT_NO_FATAL_FAILURE(MakeBuildFixture(Doc(), dir, out,
                                                 {{first, "app.exe", "the first app"},
                                                  {first, "readme.txt", "read me"},
                                                  {"2.0", "app.exe", "the second app, a little longer"},
                                                  {"2.0", "readme.txt", "read me"}}));
        // Several tests expect an unmodified document at their end, which says something about the
        // wizard only if the flag is clear at the start.
        ASSERT_FALSE(Doc().IsModified());
    }

    // The Build command; the script runs inside the wizard's modal loop and
    // must end it. False when no wizard came.
    bool BuildWithWizard(const std::function<void(CPublishWizard&)>& script) {
        // RunCommand does not return while the wizard is modal, so the script has to be started
        // beforehand. A one-shot timer looks for a modal CPublishWizard among the top-level
        // windows every 20 ms, and runs the script inside the wizard's own event loop once it
        // finds one. The locals captured by reference stay alive because this function waits in
        // RunCommand meanwhile.
        bool reached = false;
        std::unique_ptr<FunctionTimer> timer;
        // The pointer is declared before it is assigned because the callback uses it to start its
        // own timer again.
        timer = std::make_unique<FunctionTimer>([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* wizard = dynamic_cast<CPublishWizard*>(window); wizard && wizard->IsModal()) {
                    // Set before the script runs, so that a script left early by a failed
                    // assertion is not also reported as a wizard that never came.
                    reached = true;
                    script(*wizard);
                    // Returning without starting the timer again makes the script run once, even
                    // if it pumps events itself.
                    return;
                }
            timer->StartOnce(20);
        });
        // An ASSERT in a script only leaves the script, and the wizard would then stay modal for
        // good. After 20 seconds the guard cancels it, so the test fails instead of hanging.
        ModalGuard guard([] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* wizard = dynamic_cast<CPublishWizard*>(window); wizard && wizard->IsModal())
                    wizard->EndModal(wxID_CANCEL);
        }, 20000);
        timer->StartOnce(20);
        frame->RunCommand(cmd::Build);
        EXPECT_FALSE(guard.Fired()) << "the script did not end the wizard";
        return reached;
    }

    // A missing button counts as disabled, so a false result does not prove that the button is
    // there.
    static bool Enabled(CPublishWizard& w, int id) { return w.GetButton(id) && w.GetButton(id)->IsEnabled(); }
    // The placeholder turns a missing button into a readable mismatch instead of a null access.
    static std::string Label(CPublishWizard& w, int id) {
        return w.GetButton(id) ? FromWx(w.GetButton(id)->GetLabel()) : std::string("(none)");
    }
    // The click goes straight to the button's handler and is handled before this returns. It does
    // not look at whether the button is enabled, so tests check that separately with Enabled. The
    // ASSERT leaves Press alone, and the calling script goes on.
    static void Press(CPublishWizard& w, int id) {
        wxButton* button = w.GetButton(id);
        ASSERT_TRUE(button);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // Next from page 2: the build runs and page 4 shows.
    static void BuildToFinished(CPublishWizard& w) {
        // The checks of page 2 must pass, and no unanswered question about an existing patch may
        // come up, or the finished page is never reached. A timeout is a plain EXPECT, so the
        // script still goes on to its closing press.
        w.PressNext();
        EXPECT_TRUE(WaitFor([&] { return w.GetCurrentPage() == w.FinishedPage(); }));
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& p : rec.prompts) texts.push_back(p.text);
        return texts;
    }
    // The same file as out.win() plus the name, but as a host path for the C and POSIX file calls.
    // The wizard's fields and messages carry the Windows form.
    std::string PatchHost() const { return out.hostPath("Fixture.exe"); }
    // The texts of a page's labels, frames, buttons and check boxes.
    static std::vector<std::string> Texts(wxWindow* page) {
        std::vector<std::string> texts;
        std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxStaticBox*>(child) ||
                    dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child))
                {
                    // Wrapped labels break at blanks.
                    std::string text = FromWx(child->GetLabel());
                    std::replace(text.begin(), text.end(), '\n', ' ');
                    texts.push_back(text);
                }
                walk(child);
            }
        };
        walk(page);
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The variable on the next line
    // reads the path of tmp, so tmp has to exist first and outlive it.
    TempDir dir, out, tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    std::string first;
};

TEST_F(PublishWizardTest, OutputAndVersionPagesCheckTheirFields) {
    // A copy, so that later changes to the configuration's own list would show in the comparison.
    const std::vector<std::string> before = Config().VersionsInBuild;
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        EXPECT_EQ(w.GetParent(), frame);
        // Page 1.
        auto* output = w.OutputPage();
        ASSERT_EQ(w.GetCurrentPage(), output);
        EXPECT_EQ(w.GetTitle(), "Publish Wizard - Output");
        EXPECT_EQ(FromWx(output->GetFolderField()->GetValue()), out.win());
        EXPECT_EQ(FromWx(output->GetFileField()->GetValue()), "Fixture.exe");
        EXPECT_TRUE(Enabled(w, wxID_FORWARD));
        EXPECT_FALSE(Enabled(w, wxID_BACKWARD));
        EXPECT_TRUE(Enabled(w, wxID_HELP));
        EXPECT_EQ(Label(w, wxID_FORWARD), "N&ext >");
        EXPECT_TRUE(w.FindWindow(CPublishWizardPage::kPictureId));
        using T = std::vector<std::string>;
        // Labels keep their & mnemonics, so a changed access key fails here too.
        EXPECT_EQ(Texts(output), (T{"Welcome to the Quorvane Publish Wizard! This wizard will guide you through the "
                                    "steps of generating a patch executable.",
                                    "Output Settings", "&Build patch to folder:", "&Patch filename:"}));
        EXPECT_EQ(Texts(w.VersionsPage()),
                  (T{"Select which versions of your software that you would like to include in this patch.",
                     "Select Versions"}));
        EXPECT_EQ(Texts(w.BuildingPage()), (T{"Building patch..."}));
        EXPECT_EQ(Texts(w.FinishedPage()), (T{"&Build Log...", "&Open output folder"}));

        // Browse takes the picked folder.
        rec.pickerAnswers = {{false, "Z:\\picked"}};
        wxCommandEvent browse(wxEVT_BUTTON, CPublishWizardOutputLocation::IDC_BROWSE);
        output->FindWindow(CPublishWizardOutputLocation::IDC_BROWSE)->GetEventHandler()->ProcessEvent(browse);
        ASSERT_EQ(rec.pickers.size(), 1u);
        EXPECT_EQ(rec.pickers[0].kind, pf::PickerKind::Folder);
        EXPECT_EQ(rec.pickers[0].title, "Select Folder");
        EXPECT_EQ(rec.pickers[0].initialFolder, out.win());
        EXPECT_EQ(FromWx(output->GetFolderField()->GetValue()), "Z:\\picked");

        // Empty fields: the notice, the focus in that field, the page stays.
        struct Case {
            std::string folder, file, notice;
            wxTextCtrl* field;
        } cases[] = {{"", "Fixture.exe", "The output folder cannot be empty.", output->GetFolderField()},
                     {out.win(), "", "The patch filename cannot be empty.", output->GetFileField()}};
        // Both fields are set in each round, so the field emptied by the first case is filled
        // again when the second one is tried.
        for (const Case& c : cases) {
            output->GetFolderField()->SetValue(ToWx(c.folder));
            output->GetFileField()->SetValue(ToWx(c.file));
            rec.prompts.clear();
            // Puts the focus away from both fields first. Otherwise a field that already had it
            // would pass the check below without the notice moving anything.
            w.GetButton(wxID_FORWARD)->SetFocus();
            w.PressNext();
            EXPECT_EQ(w.GetCurrentPage(), output);
            ASSERT_EQ(rec.prompts.size(), 1u);
            EXPECT_EQ(rec.prompts[0].text, c.notice);
            EXPECT_EQ(rec.prompts[0].caption, "Notice");
            EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
            // The focus may arrive only after further events, so it is waited for rather than read
            // once.
            EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == c.field; })) << c.notice;
        }
        // The last case left the folder filled and the file name empty, so the name is all that
        // has to be put back.
        output->GetFileField()->SetValue("Fixture.exe");
        w.PressNext();

        // Page 2: the versions in project order, checked by exact name.
        auto* versions = w.VersionsPage();
        ASSERT_EQ(w.GetCurrentPage(), versions);
        EXPECT_EQ(w.GetTitle(), "Publish Wizard - Versions");
        EXPECT_TRUE(Enabled(w, wxID_FORWARD));
        EXPECT_TRUE(Enabled(w, wxID_BACKWARD));
        EXPECT_TRUE(Enabled(w, wxID_HELP));
        EXPECT_EQ(Label(w, wxID_FORWARD), "B&uild");
        wxCheckListBox* list = versions->GetVersionList();
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(FromWx(list->GetString(0)), first);
        EXPECT_EQ(FromWx(list->GetString(1)), "2.0");
        EXPECT_TRUE(list->IsChecked(0));
        EXPECT_TRUE(list->IsChecked(1));

        // One version is refused and the configuration keeps its list.
        list->Check(0, false);
        rec.prompts.clear();
        w.PressNext();
        EXPECT_EQ(w.GetCurrentPage(), versions);
        ASSERT_EQ(rec.prompts.size(), 1u);
        EXPECT_EQ(rec.prompts[0].text, "You must build at least two versions.");
        EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Error);
        EXPECT_EQ(Config().VersionsInBuild, before);

        // Back, then Cancel before the build: nothing was built.
        Press(w, wxID_BACKWARD);
        EXPECT_EQ(w.GetCurrentPage(), output);
        EXPECT_EQ(Label(w, wxID_FORWARD), "N&ext >");
        Press(w, wxID_CANCEL);
    }));
    // Checked again after the wizard has closed, because Cancel could also have written to the
    // configuration.
    EXPECT_EQ(Config().VersionsInBuild, before);
    EXPECT_EQ(Config().OutputFolder, out.win());  // the picked folder never reached it
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_FALSE(HostExists(PatchHost()));
    EXPECT_EQ(Doc().IsBuilding.load(), 0);
}

TEST_F(PublishWizardTest, VersionOrderOneListsTheLastVersionFirst) {
    Doc().Preferences.VersionOrder = 1;
    // One name exists in the project and one does not. The list still shows the project's two
    // versions, the unknown name gets no row, and only 2.0 comes up checked.
    Config().VersionsInBuild = {"2.0", "no such version"};
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        wxCheckListBox* list = w.VersionsPage()->GetVersionList();
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(FromWx(list->GetString(0)), "2.0");
        EXPECT_EQ(FromWx(list->GetString(1)), first);
        EXPECT_TRUE(list->IsChecked(0));
        EXPECT_FALSE(list->IsChecked(1));
        Press(w, wxID_CANCEL);
    }));
}

TEST_F(PublishWizardTest, AWholeRunShowsTheBuildAndItsFinishedPage) {
    std::vector<std::string> seen;
    // Minus one means not measured yet. If the hook never sees the log with the second bar hidden,
    // logTopHidden stays below 0 and the check at the end fails.
    int logTopHidden = -1, logTopShown = -1, logBottom = -1;
    bool bottomKept = true;
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        CPublishWizardBuildingStatus* page = w.BuildingPage();
        // Runs from the event pump, the one place where the test can look at the wizard in the
        // middle of a build. The first call during the build records the title and button states
        // once. Calls before that, or after it, measure the log instead.
        rec.onPump = [&](pf::PumpMode) {
            if (!page->IsBuilding() || !seen.empty()) {
                // The log moves down while the second bar shows.
                const wxRect r = page->GetLog()->GetRect();
                if (page->GetSecondBar()->IsShown()) logTopShown = r.y;
                else logTopHidden = r.y;
                // The first measured bottom edge is the reference for the later ones. One
                // deviation clears bottomKept for good.
                if (logBottom < 0) logBottom = r.GetBottom();
                bottomKept &= r.GetBottom() == logBottom;
                return;
            }
            seen.push_back(FromWx(w.GetTitle()));
            // One enabled button of the two is enough to record "buttons", so "no buttons" means
            // that both were off.
            seen.push_back(Enabled(w, wxID_FORWARD) || Enabled(w, wxID_BACKWARD) ? "buttons" : "no buttons");
            seen.push_back(Enabled(w, wxID_HELP) ? "help" : "no help");
            seen.push_back(Enabled(w, wxID_CANCEL) ? "cancel" : "no cancel");
        };
        BuildToFinished(w);
        // The hook refers to page and w, which end with this script, so it must not outlive it.
        rec.onPump = {};

        EXPECT_EQ(w.GetTitle(), "Publish Wizard - Finished");
        EXPECT_FALSE(Enabled(w, wxID_BACKWARD));
        EXPECT_TRUE(Enabled(w, wxID_FORWARD));
        EXPECT_EQ(Label(w, wxID_FORWARD), "&Finish");
        EXPECT_EQ(Label(w, wxID_CANCEL), "Close");
        EXPECT_TRUE(Enabled(w, wxID_HELP));
        CPublishWizardFinishedPage* finished = w.FinishedPage();
        const std::string live = GetControlText(page->GetLog());
        const std::string text = GetControlText(finished->GetLog());
        EXPECT_NE(live.find("Build completed successfully - 0 Error(s), 0 Warning(s)"), std::string::npos) << live;
        // The finished page repeats the live log with one line end added. A failed build would
        // have its errors block after that.
        EXPECT_EQ(text, live + "\r\n");  // no errors or warnings block
        EXPECT_FALSE(finished->GetOpenFolderBox()->GetValue());

        finished->GetOpenFolderBox()->SetValue(true);
        // Leaves only what Finish itself opens, so the count of one below is exact.
        rec.shellOpens.clear();
        w.PressNext();  // Finish
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"Publish Wizard - Building Patch", "no buttons", "no help", "cancel"}));
    EXPECT_GE(logTopHidden, 0);
    // The top edge moves down by 20 pixels for the second bar while the bottom edge stays, so the
    // log gets shorter and is not pushed down.
    EXPECT_EQ(logTopShown - logTopHidden, 20);
    EXPECT_TRUE(bottomKept);
    ASSERT_TRUE(HostExists(PatchHost()));
    // Only a lower bound that tells a real patch from an empty or tiny file. The contents are not
    // compared.
    EXPECT_GT(ReadHostFile(PatchHost()).size(), 1024u);
    // A successful build: the preference taken and the folder opened.
    EXPECT_EQ(Doc().Preferences.OpenFolderAfterBuild, 1);
    ASSERT_EQ(rec.shellOpens.size(), 1u);
    EXPECT_EQ(rec.shellOpens[0].second, out.win());
    // The streamed message is evaluated only when the check fails, so the index 0 is not reached
    // on an empty list.
    EXPECT_TRUE(PromptTexts().empty()) << PromptTexts()[0];
    // Nothing was changed in the wizard; the configuration is as it was.
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Config().OutputFolder, out.win());
    EXPECT_EQ(Doc().IsBuilding.load(), 0);
}

// With no program to show folders, Finish says that the output folder
// could not be opened instead of closing as if it had been.
TEST_F(PublishWizardTest, AFolderThatCannotBeShownIsSaidSoAtFinish) {
    rec.shellOpenResult = pf::kShellNoAssociation;
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        BuildToFinished(w);
        w.FinishedPage()->GetOpenFolderBox()->SetValue(true);
        // The build's own prompts and opens are dropped, so the counts below belong to Finish
        // alone.
        rec.shellOpens.clear();
        rec.prompts.clear();
        w.PressNext();  // Finish
    }));
    ASSERT_EQ(rec.shellOpens.size(), 1u);
    EXPECT_EQ(rec.shellOpens[0].second, out.win());
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Could not open the output folder:\n" + out.win());
    EXPECT_EQ(rec.prompts[0].caption, "Open Error");
    EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
    // The box is saved as a preference because the build succeeded, even though showing the folder
    // failed.
    EXPECT_EQ(Doc().Preferences.OpenFolderAfterBuild, 1);
}

// Build Log is there only when the build wrote its log file (the log mode
// of the preferences), and opens that file.
TEST_F(PublishWizardTest, BuildLogOpensTheLogFileWhenTheBuildWroteOne) {
    // Mode 0 has to come first. It expects no log file in the output folder, and the file written
    // under mode 1 would still be there.
    for (const int mode : {0, 1}) {
        Doc().Preferences.BuildLogMode = mode;
        // A patch left by the round before would bring up the overwrite question instead of
        // starting the build.
        std::remove(PatchHost().c_str());
        // Starts as the opposite of what is expected: true for mode 0, which wants false, and
        // false for mode 1. A script that never got this far therefore cannot pass.
        bool enabled = !mode;
        std::vector<std::pair<std::string, std::string>> opened;
        ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
            w.PressNext();
            BuildToFinished(w);
            enabled = w.FinishedPage()->GetBuildLogButton()->IsEnabled();
            rec.shellOpens.clear();
            // Called directly and not through the button, so mode 0 also shows that the handler
            // opens nothing when there is no log, even if it is reached.
            w.FinishedPage()->OnBuildLog();
            // Copied before Close, so that anything opened afterwards does not count.
            opened = rec.shellOpens;
            Press(w, wxID_CANCEL);
        }));
        // The log files in the output folder: "Fixture_<day-month-year_time>.txt".
        std::vector<pf::FindData> logs;
        pf::FindFiles(out.win(), "Fixture_*.txt", logs);
        if (mode == 0) {
            EXPECT_FALSE(enabled);
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(logs.empty());
            continue;
        }
        EXPECT_TRUE(enabled);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_TRUE(std::regex_match(logs[0].name, std::regex(R"(Fixture_\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d\.txt)")))
            << logs[0].name;
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], (std::pair<std::string, std::string>{"open", out.winPath(logs[0].name)}));
        EXPECT_NE(ReadHostFile(out.hostPath(logs[0].name)).find("Build completed successfully"), std::string::npos);
    }
}

// Build Log with no program to show the log, or after the log was removed:
// the user is told, as for the output folder, and the wizard stays.
TEST_F(PublishWizardTest, ABuildLogThatCannotBeOpenedIsSaidSo) {
    Doc().Preferences.BuildLogMode = 1;
    // The last field is the number of shell opens expected. It is 0 for a removed log, where the
    // wizard has to notice the missing file without trying to open it, and 1 where the attempt is
    // made and fails.
    struct Case {
        const char* name;
        bool removed;
        size_t opens;
    };
    const Case cases[] = {{"no program for it", false, 1}, {"removed after the build", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(PatchHost().c_str());
        // Each build writes a log named after its time, so logs of the earlier case would pile up
        // and break the count of exactly one in the script.
        std::vector<pf::FindData> old;
        pf::FindFiles(out.win(), "Fixture_*.txt", old);
        for (const pf::FindData& log : old) std::remove(out.hostPath(log.name).c_str());
        // The removed case gets a result other than the no-association one, so its notice must
        // come from the missing file and not from a failed open.
        rec.shellOpenResult = c.removed ? 42u : static_cast<uint32_t>(pf::kShellNoAssociation);
        std::string log;
        bool stayed = false;
        ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
            w.PressNext();
            BuildToFinished(w);
            wxButton* button = w.FinishedPage()->GetBuildLogButton();
            ASSERT_TRUE(button->IsEnabled());
            std::vector<pf::FindData> logs;
            pf::FindFiles(out.win(), "Fixture_*.txt", logs);
            ASSERT_EQ(logs.size(), 1u);
            log = out.winPath(logs[0].name);
            // Removed only now, after the finished page has enabled its button, so the button is
            // still on although its file is gone.
            if (c.removed) std::remove(out.hostPath(logs[0].name).c_str());
            rec.shellOpens.clear();
            rec.prompts.clear();
            // A real button event this time, so the connection from the button to its handler is
            // covered too.
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            // Has to be read before the press below ends the wizard.
            stayed = w.IsModal() && w.GetTitle() == "Publish Wizard - Finished";
            Press(w, wxID_CANCEL);
        }));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(rec.shellOpens.size(), c.opens);
        ASSERT_EQ(rec.prompts.size(), 1u);
        EXPECT_EQ(rec.prompts[0].text, "Could not open the build log:\n" + log);
        EXPECT_EQ(rec.prompts[0].caption, "Open Error");
        EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
    }
}

TEST_F(PublishWizardTest, ChangesMarkTheProjectModifiedHoweverTheWizardEnds) {
    // Pairs a changed or unchanged file name with both ways out. The modified flag must follow the
    // change alone: a renamed patch marks the project after Close just as after Finish, and an
    // untouched one does in neither case.
    struct Case {
        bool change;
        int end;  // wxID_FORWARD: Finish; wxID_CANCEL: Close
        bool modified;
    } cases[] = {{false, wxID_FORWARD, false}, {false, wxID_CANCEL, false},
                 {true, wxID_FORWARD, true},   {true, wxID_CANCEL, true}};
    for (const Case& c : cases) {
        // Every round starts from the same state. The flag and the name are set back, and both
        // possible patches are removed so that no overwrite question stops the build.
        Doc().SetModifiedFlag(false);
        Config().Filename = "Fixture.exe";
        std::remove(PatchHost().c_str());
        std::remove(out.hostPath("Renamed.exe").c_str());
        ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
            if (c.change) w.OutputPage()->GetFileField()->SetValue("Renamed.exe");
            w.PressNext();
            BuildToFinished(w);
            Press(w, c.end);
        }));
        EXPECT_EQ(Doc().IsModified(), c.modified) << c.change << " " << c.end;
        // The new name stays in the configuration even when the wizard is closed with Close,
        // because the build was already made with it.
        EXPECT_EQ(Config().Filename, c.change ? "Renamed.exe" : "Fixture.exe");
    }
    // The preference is left alone by Close.
    EXPECT_EQ(Doc().Preferences.OpenFolderAfterBuild, 0);
}

TEST_F(PublishWizardTest, AnExistingPatchIsAskedAboutAndKeptUntilReplaced) {
    ASSERT_TRUE(WriteHostFile(PatchHost(), "old patch"));
    // Messages quote the Windows path, so the expected texts are made from out.win() and not from
    // PatchHost().
    const std::string patch = out.win() + "\\Fixture.exe";
    const std::string question = "The file:\n\n" + patch + "\n\nalready exists.  Do you want to overwrite it?";
    const std::string locked = "The file \"" + patch +
                               "\" could not be deleted. Usually this happens when the setup is already running. "
                               "Close the setup and try re-building.";
    std::string duringBuild;
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        // No: the page stays.
        rec.answers = {pf::kIdNo};
        w.PressNext();
        EXPECT_EQ(w.GetCurrentPage(), w.VersionsPage());
        // Yes on a patch that cannot be replaced: the error, the page stays.
        ASSERT_EQ(chmod(PatchHost().c_str(), 0444), 0);
        rec.answers.push_back(pf::kIdYes);
        w.PressNext();
        EXPECT_EQ(w.GetCurrentPage(), w.VersionsPage());
        // Writable again, so that the third attempt can replace the patch.
        ASSERT_EQ(chmod(PatchHost().c_str(), 0644), 0);
        EXPECT_EQ(ReadHostFile(PatchHost()), "old patch");
        // Yes: the old patch stays while the build runs.
        rec.answers.push_back(pf::kIdYes);
        // Reads the patch at the first pump of the running build and keeps that text. Without this
        // look in the middle, a patch deleted early and written anew would give the same end
        // result.
        rec.onPump = [&](pf::PumpMode) {
            if (duringBuild.empty() && w.BuildingPage()->IsBuilding()) duringBuild = ReadHostFile(PatchHost());
        };
        BuildToFinished(w);
        rec.onPump = {};
        Press(w, wxID_FORWARD);
    }));
    // The three attempts give four prompts in order: the question answered No, the question
    // answered Yes, the error about the read-only patch, and the question answered Yes again.
    ASSERT_GE(rec.prompts.size(), 4u);
    EXPECT_EQ(rec.prompts[0].text, question);
    EXPECT_EQ(rec.prompts[0].caption, "Output File Exists");
    EXPECT_EQ(rec.prompts[0].buttons, pf::PromptButtons::YesNo);
    EXPECT_EQ(rec.prompts[1].text, question);
    EXPECT_EQ(rec.prompts[2].text, locked);
    EXPECT_EQ(rec.prompts[2].caption, "Error");
    EXPECT_EQ(rec.prompts[3].text, question);
    EXPECT_EQ(duringBuild, "old patch");
    // The old patch is 9 bytes long, so a file of this size cannot be the old one.
    EXPECT_GT(ReadHostFile(PatchHost()).size(), 1024u);  // replaced whole
}

// How a log shows a line longer than its width: unwrapped, with a
// horizontal scroll bar to reach its end, inside its page.
struct LogLook {
    bool wraps = true;
    bool overlayBars = true;  // shown only while the pointer moves over it
    bool scrollBarShown = false;
    bool insidePage = false;
};
// Asks GTK directly about the native widgets. The control's handle is the scrolled window, which
// owns the scroll bar, and the text view with the wrap mode is its child. The functions are looked
// up by name once, and a null result skips the question that needs it.
LogLook LookOf(COutputLogEdit* log) {
    static const auto child = GtkCall<void* (*)(void*)>("gtk_bin_get_child");
    static const auto wrapMode = GtkCall<int (*)(void*)>("gtk_text_view_get_wrap_mode");
    static const auto hscrollbar = GtkCall<void* (*)(void*)>("gtk_scrolled_window_get_hscrollbar");
    static const auto visible = GtkCall<int (*)(void*)>("gtk_widget_get_visible");
    static const auto overlay = GtkCall<int (*)(void*)>("gtk_scrolled_window_get_overlay_scrolling");
    LogLook look;
    void* scrolled = log->GetHandle();
    if (child && wrapMode && scrolled) look.wraps = wrapMode(child(scrolled)) != 0;  // 0: GTK_WRAP_NONE
    if (overlay && scrolled) look.overlayBars = overlay(scrolled) != 0;
    void* bar = hscrollbar && scrolled ? hscrollbar(scrolled) : nullptr;
    // A widget can be flagged visible while a parent is hidden. Asking for mapped as well makes
    // sure that the bar is really on the screen.
    look.scrollBarShown = bar && visible && visible(bar) && GtkMapped(bar);
    wxWindow* page = log->GetParent();
    // Both rectangles are in screen coordinates, so they can be compared whatever lies between the
    // log and its page.
    const wxRect inside(page->GetScreenPosition(), page->GetClientSize());
    look.insidePage = inside.Contains(log->GetScreenRect());
    return look;
}

// A line longer than the log is wide, on the building page and on the
// finished page, stays one line whose end the horizontal scroll bar
// reaches, and the log with its bar lies inside its page.
TEST_F(PublishWizardTest, ALongLogLineIsOneLineWithAScrollBarToItsEnd) {
    // 211 characters, of which 200 have no blank, with an end mark that would be missing from the
    // text if the line were cut.
    const std::string longLine = "Adding " + std::string(200, 'x') + " END";
    std::vector<std::pair<std::string, LogLook>> looks;
    std::vector<std::string> texts;
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        BuildToFinished(w);
        // Both logs are examined after one build. The building page is no longer current by then,
        // so the pages are swapped by hand: a log on a hidden page would not have its scroll bar
        // mapped.
        for (COutputLogEdit* log : {w.BuildingPage()->GetLog(), w.FinishedPage()->GetLog()}) {
            if (log == w.BuildingPage()->GetLog()) {
                // The building page as it stood during the build.
                w.BuildingPage()->Show();
                w.FinishedPage()->Hide();
            } else {
                w.BuildingPage()->Hide();
                w.FinishedPage()->Show();
            }
            log->AppendLine(longLine, false);
            // The bar comes only once GTK has laid out the new text. The result is not checked
            // here, because a bar that never shows is recorded in looks and fails below.
            WaitFor([&] { return LookOf(log).scrollBarShown; });
            PumpUi();
            Shot(&w, log == w.FinishedPage()->GetLog() ? "publish-wizard-finished-long-line"
                                                        : "publish-wizard-building-long-line");
            looks.emplace_back(log == w.FinishedPage()->GetLog() ? "finished" : "building", LookOf(log));
            texts.push_back(GetControlText(log));
        }
        // The loop ends with the finished page, so that page is showing again when Finish is
        // pressed.
        Press(w, wxID_FORWARD);
    }));
    ASSERT_EQ(looks.size(), 2u);
    for (const auto& [page, look] : looks) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(look.wraps);
        EXPECT_FALSE(look.overlayBars) << "the bar shows only under a moving pointer";
        EXPECT_TRUE(look.scrollBarShown);
        EXPECT_TRUE(look.insidePage);
    }
    // Finding the line whole with its line end shows that nothing broke or cut it in the text.
    // Wrapping on the screen would not appear here, which is why it is checked through the look
    // above.
    for (const std::string& text : texts) EXPECT_NE(text.find(longLine + "\r\n"), std::string::npos);
}

TEST_F(PublishWizardTest, AFailedBuildShowsItsErrors) {
    // A file of the newest version is gone: the build fails.
    ASSERT_EQ(std::remove(dir.hostPath("2.0/readme.txt").c_str()), 0);
    ASSERT_TRUE(BuildWithWizard([&](CPublishWizard& w) {
        w.PressNext();
        BuildToFinished(w);
        const std::string text = GetControlText(w.FinishedPage()->GetLog());
        // The heading's position divides the log for the searches below: the error and the closing
        // rule must come after it, and the failure line, found by searching backwards, before it.
        const size_t errors = text.find("\r\n--------- Errors ---------\r\n");
        ASSERT_NE(errors, std::string::npos) << text;
        EXPECT_NE(text.find("Error 2051: ", errors), std::string::npos) << text;
        EXPECT_NE(text.find("--------------------------\r\n", errors), std::string::npos);
        EXPECT_EQ(text.rfind("Build failed", errors) != std::string::npos, true);
        // Ticked on purpose, so that the checks after the run show the failed build, and not an
        // empty box, kept the folder closed.
        w.FinishedPage()->GetOpenFolderBox()->SetValue(true);
        rec.shellOpens.clear();
        Press(w, wxID_FORWARD);
    }));
    // Not built: the preference is not saved and the folder not opened.
    EXPECT_EQ(Doc().Preferences.OpenFolderAfterBuild, 0);
    EXPECT_TRUE(rec.shellOpens.empty());
    ASSERT_TRUE(WriteHostFile(dir.hostPath("2.0/readme.txt"), "read me"));
    // Cancel during the build is pressed with real input through the real
    // pump: BuildInputTest.
}

} // namespace
