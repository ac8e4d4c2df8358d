// Roads through the main window that used to end in silence or in a wrong
// picture: a project path that names no file, help that cannot be shown,
// the About box's version, and the file lists after the Columns sheet's OK.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "scripting/HelpTopicMap.h"
#include "settings/ui/ProjectDialogs.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignDialogServices.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "support/TestSupport.h"

#include <wx/listctrl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

class ProjectPathTest : public DesignSessionTest {};

// A regular file this process cannot open for reading, in Windows form;
// empty when there is none. Permission bits do not stop the superuser: it
// takes a write-only attribute of the kernel's, which no one may read.
std::string UnreadableFile(const TempDir& dir) {
    if (geteuid() != 0) {
        if (!WriteHostFile(dir.hostPath("locked.qv2"), "<DocumentData/>") ||
            chmod(dir.hostPath("locked.qv2").c_str(), 0) != 0)
            return {};
        return dir.winPath("locked.qv2");
    }
    for (const char* host : {"/sys/bus/pci/rescan", "/sys/bus/pci/drivers_probe", "/sys/devices/system/memory/probe"}) {
        struct stat st;
        if (stat(host, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const int fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            continue;
        }
        if (errno == EACCES) return pf::HostToWinPath(host);
    }
    return {};
}

// A folder, a named pipe, a device, a loop of links, a link to nothing or a
// file too large to be a project where a project is named: the user is told
// what the path is and nothing is opened, from File > Open and from the
// command line alike. No new project takes such a name (a save would replace
// the link with a file), the pipe is never opened and the large file never
// read.
TEST_F(ProjectPathTest, APathThatNamesNoFileIsSaidSoAndOpensNothing) {
    TempDir dir;
    ASSERT_TRUE(doctest::MakeHostDirs(dir.hostPath("folder.qv2")));
    UnwrittenPipe pipe(dir.hostPath("pipe.qv2"));
    ASSERT_EQ(symlink("loop-b.qv2", dir.hostPath("loop-a.qv2").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.qv2", dir.hostPath("loop-b.qv2").c_str()), 0);
    ASSERT_EQ(symlink("gone.qv2", dir.hostPath("dangling.qv2").c_str()), 0);
    ASSERT_TRUE(WriteHostFile(dir.hostPath("big.qv2"), ""));
    ASSERT_EQ(truncate(dir.hostPath("big.qv2").c_str(), 2147483648LL), 0);
    struct Case {
        std::string path;
        const char* what;
    };
    std::vector<Case> cases = {
        {dir.winPath("folder.qv2"), "is a folder"},
        {dir.winPath("pipe.qv2"), "is a named pipe"},
        {dir.winPath("loop-a.qv2"), "is a loop of symbolic links"},
        {dir.winPath("dangling.qv2"), "is a symbolic link to nothing"},
        {"Z:\\dev\\null", "is a device"},
        {dir.winPath("big.qv2"), "is too large to be a project (2147483648 bytes; a project has at most 1073741823)"},
    };
    // A file that may not be read is said so before anything asks about it
    // (it was "File is Read-Only", then "Invalid XML file.").
    const std::string unreadable = UnreadableFile(dir);
    if (!unreadable.empty()) cases.push_back({unreadable, "cannot be read (permission denied)"});
    else std::fprintf(stderr, "note: no file here that this process may not read; that case is not run\n");
    const auto expectTold = [&](const Case& c) {
        ASSERT_EQ(rec.prompts.size(), 1u);
        EXPECT_EQ(rec.prompts[0].text, "Cannot open \"" + c.path + "\": it " + c.what + ".");
        EXPECT_EQ(rec.prompts[0].caption, "Error Loading Document");
        EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Error);
    };

    Doc().ProjectData.ProjFileDesc = "the open project";
    for (const Case& c : cases) {
        pf::PickerAnswer chosen;
        chosen.cancelled = false;
        chosen.path = c.path;
        rec.pickerAnswers.push_back(chosen);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The changed project stays as it is: not asked about, not replaced.
        Doc().SetModifiedFlag(true);
        rec.prompts.clear();
        frame->RunCommand(cmd::FileOpen);
        expectTold(c);
        EXPECT_TRUE(Doc().GetPathName().empty());
        EXPECT_EQ(Doc().ProjectData.ProjFileDesc, "the open project");
        EXPECT_TRUE(Doc().IsModified());
        PumpUi();
        EXPECT_EQ(frame->GetTitle(), "Untitled - Quorvane");
    }

    CloseSession();
    for (const Case& c : cases) {
        SCOPED_TRACE("command line " + c.path);
        rec.prompts.clear();
        CDesignAppOptions options;
        options.ProjectPath = c.path;
        options.OpenedFromCommandLine = 1;
        std::unique_ptr<CDesignSession> started = StartDesignEnvironment(options);
        EXPECT_FALSE(started);
        started.reset();
        PumpUi();
        expectTold(c);
    }
    EXPECT_FALSE(pipe.Opened());
    struct stat st;
    ASSERT_EQ(lstat(dir.hostPath("loop-a.qv2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.hostPath("dangling.qv2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(HostExists(dir.hostPath("gone.qv2")));
}

// The help items of the Help menu and of the Tasks pane: with no help
// installed (no topics), or a page that cannot be shown, the user is told;
// a page that is shown says nothing more.
class HelpItemsTest : public DesignSessionTest {};

TEST_F(HelpItemsTest, HelpThatCannotBeShownIsSaidSo) {
    struct Item {
        const char* name;
        std::function<void(CMainFrame&)> run;
        const char* topic;
    };
    const Item items[] = {
        {"Help > Quorvane Help", [](CMainFrame& f) { f.RunCommand(cmd::HelpContents); }, "CONTENTS"},
        {"Help > What's New", [](CMainFrame& f) { f.RunCommand(cmd::WhatsNew); }, "WHATS_NEW"},
        {"Tasks > Help Contents", [](CMainFrame& f) { f.OnTaskItem(40058); }, "CONTENTS"},
        {"Tasks > Scripting Guide", [](CMainFrame& f) { f.OnTaskItem(40059); }, "SCRIPTING_GUIDE"},
    };
    struct Help {
        const char* name;
        bool topics;
        bool shown;
        bool told;
    };
    const Help helps[] = {{"no help installed", false, false, true},
                          {"a page that cannot be shown", true, false, true},
                          {"a page shown", true, true, false}};
    for (const Help& help : helps) {
        Doc().HelpMap.Topics.clear();
        if (help.topics)
            for (const char* id : {"CONTENTS", "WHATS_NEW", "SCRIPTING_GUIDE"}) {
                auto topic = std::make_unique<CHelpTopic>();
                topic->ID = id;
                topic->Path = std::string("/") + id + ".htm";
                Doc().HelpMap.Topics.push_back(std::move(topic));
            }
        rec.helpShown = help.shown;
        for (const Item& item : items) {
            SCOPED_TRACE(std::string(item.name) + ", " + help.name);
            rec.prompts.clear();
            rec.helpRequests.clear();
            item.run(*frame);
            EXPECT_EQ(rec.helpRequests.size(), help.topics ? 1u : 0u);
            if (help.topics && !rec.helpRequests.empty()) {
                EXPECT_NE(rec.helpRequests[0].displayText.find(std::string("::/") + item.topic + ".htm>"),
                          std::string::npos)
                    << rec.helpRequests[0].displayText;
            }
            if (!help.told) {
                EXPECT_TRUE(rec.prompts.empty());
                continue;
            }
            ASSERT_EQ(rec.prompts.size(), 1u);
            EXPECT_EQ(rec.prompts[0].text, "Help could not be displayed for that topic.");
            EXPECT_EQ(rec.prompts[0].caption, "Error");
            EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
        }
    }
}

// Help > About shows the version the program has, as the document reads it.
class AboutBoxTest : public DesignSessionTest {
protected:
    // The program's own dialogs once the window is up (its start dialog
    // stays the stand-in's).
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        CUiApplication::Get()->SetDialogServices(std::make_unique<CDesignDialogServices>());
    }
    void TearDown() override {
        CUiApplication::Get()->SetDialogServices(nullptr);
        DesignSessionTest::TearDown();
    }
};

TEST_F(AboutBoxTest, HelpAboutShowsTheProgramsVersion) {
    ASSERT_EQ(Doc().Paths.ProgramVersion, "3.0.0.0");
    std::string line;
    WhileModal([&] {
        auto* dlg = FindShown<CAboutDlg>();
        ASSERT_TRUE(dlg);
        line = dlg->GetVersionLine();
        Press(dlg, 1018);
    }, [&] {
        frame->RunCommand(cmd::About);
        return 0;
    });
    EXPECT_EQ(line, "Version: 3.0.0.0");
}

// After the Columns sheet's OK every view shows its rows again, under the
// new columns, with the rows that were selected still selected.
class ColumnsSheetRowsTest : public DesignSessionTest {
protected:
    ColumnsSheetRowsTest() : DesignSessionTest(Folders::Temporary) {}
};

TEST_F(ColumnsSheetRowsTest, OkShowsTheRowsAgainWithTheirSelection) {
    TempDir dir;
    CDesignView* view = frame->GetActiveDesignView();
    ASSERT_TRUE(view && view->GetModel());
    const std::string version = view->GetVersionName();
    ASSERT_TRUE(Doc().DoSave(dir.winPath("p.qv2")));
    ASSERT_TRUE(doctest::MakeHostDirs(dir.hostPath(version)));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        ASSERT_TRUE(WriteHostFile(dir.hostPath(version + "/" + name), name));
        Doc().FindVersion(version)->Files.push_back(VersionFileEntry(Doc(), version, name, false));
    }
    view->ReloadList(true);
    PumpUi();
    wxListCtrl* list = view->GetListCtrl();
    ASSERT_EQ(list->GetItemCount(), 3);
    const auto selectedNames = [&] {
        std::vector<std::string> names;
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            names.push_back(view->GetModel()->GetEntry(static_cast<int>(row))->FileName);
        return names;
    };
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    PumpUi();
    ASSERT_EQ(selectedNames(), (std::vector<std::string>{"a.txt", "c.txt"}));

    wxTEST_DIALOG(frame->RunCommand(cmd::Columns),
                  ExpectModalRun<CQXResizePropSheet>([](CQXResizePropSheet*) { return static_cast<int>(wxID_OK); }));
    PumpUi();
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    // The rows are laid out below the header, where the list shows them.
    wxRect first;
    ASSERT_TRUE(list->GetItemRect(0, first));
    EXPECT_GT(first.height, 0);
    EXPECT_LT(first.y, list->GetClientSize().y);
}

} // namespace
