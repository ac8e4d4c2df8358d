// The start dialog over a picture archive of the test's own.
#include "tests/ui/DialogDriving.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/WindowManager.h"

#include "builder/ZipArchive.h"
#include "controls/ui/HoverButtons.h"
#include "core/ImageObject.h"
#include "core/SettingsStore.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "settings/StartDialogLayout.h"
#include "settings/ui/StartDialog.h"
#include "support/TestSupport.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

using namespace qv::platform;
using namespace qvtest;
using namespace start_dialog;

namespace {

struct Colour {
    uint8_t r, g, b;
};

// Each state's picture in a colour of its own, so what a button shows
// tells which picture it is.
const std::map<std::string, Colour> kColours{
    {"bg.png", {20, 40, 90}},
    {"button_create_trans.png", {200, 0, 0}},       {"button_create.png", {255, 60, 60}},
    {"button_open_trans.png", {0, 200, 0}},         {"button_open.png", {60, 255, 60}},
    {"button_restore_trans.png", {0, 0, 200}},      {"button_restore.png", {60, 60, 255}},
    {"button_restore_disabled.png", {128, 128, 128}},
    {"button_exit_trans.png", {200, 200, 0}},       {"button_exit.png", {255, 255, 60}},
};
// The expected numbers below rest on these sizes. The buttons stand at x = 29 and are 180 wide, so
// they end at x = 209, and a point such as kBgWidth - 40 = 260 lies on the bare surface.
constexpr int kBgWidth = 300, kBgHeight = 270, kButtonWidth = 180, kButtonHeight = 30;
// SetUp stores this in the settings, where the dialog looks it up, and the tests make their
// archives with it. An archive made with another password therefore opens but cannot be extracted.
const char kPassword[] = "abcdefg";

// Each test gets a folder of its own for settings and archives, a main window to put the dialog
// over, and a recorder that catches the message prompts. Tests that need no input build
// CStartDialog directly and look at it. The others go through RunStartDialog inside WhileModal,
// whose first function drives the dialog while the second sits in its modal loop.
class StartDialogTest : public UiTest {
protected:
    void SetUp() override {
        // The folder lies under the XDG_CONFIG_HOME that config_ has already set, and it is made
        // before the first setting is written.
        std::filesystem::create_directories(dir_.hostPath("config/Zendrow/Quorvane/3.0"));
        ASSERT_TRUE(GetSettingsStore().WriteProfileString(kPasswordSection, kPasswordKey, kPassword));
        frame_ = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(40, 30), wxSize(700, 500));
        frame_->Show();
        // The dialog's place is reckoned from this window's rectangle on screen, so the window has
        // to be up before a test builds the dialog.
        ASSERT_TRUE(WaitFor([&] { return frame_->IsShownOnScreen(); }));
        PumpUi();
    }
    void TearDown() override {
        // Destroy and not delete: wxWidgets keeps a top-level window on a pending list and frees
        // it later, when events still queued for it can do no harm.
        frame_->Destroy();
        UiTest::TearDown();
    }

    // A picture archive made with password; skip leaves an entry out and
    // garbage makes one no picture.
    std::string MakeArchive(const std::string& name, const std::string& password, const std::string& skip = {},
                            const std::string& garbage = {}) {
        // The folder is named after the archive, so a test that makes several archives does not
        // mix their pictures.
        const std::string folder = name + "_pictures";
        CZipArchiveWriter writer;
        writer.SetArchiveName(dir_.winPath(name));
        writer.SetPassword(true, password);
        writer.SetStartNew(true);
        for (const auto& [entry, colour] : kColours) {
            if (entry == skip) continue;
            const std::string host = dir_.hostPath(folder + "/" + entry);
            // This runs for every entry. From the second one on it fails because the folder
            // exists, which is why the result is not looked at.
            mkdir(dir_.hostPath(folder).c_str(), 0755);
            if (entry == garbage) {
                // The entry still goes into the archive under its right name and password, so
                // finding and extracting it succeed and only loading it as a picture fails. The
                // checks here are EXPECT because ASSERT needs a function that returns void.
                EXPECT_TRUE(WriteHostFile(host, "this is no picture"));
            } else {
                const bool bg = entry == kBackgroundEntry;
                CImageObject image;
                EXPECT_EQ(image.Create(bg ? kBgWidth : kButtonWidth, bg ? kBgHeight : kButtonHeight, 24),
                          CImageObject::kOk);
                for (uint32_t y = 0; y < image.GetHeight(); ++y) {
                    // Rows are stepped by GetRowBytes and not by 3 * width, since a row may be
                    // padded. The whole picture has one colour, so it does not matter whether the
                    // first row is the top or the bottom one.
                    uint8_t* row = image.GetBits() + size_t(y) * image.GetRowBytes();
                    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
                        row[3 * x] = colour.r;
                        row[3 * x + 1] = colour.g;
                        row[3 * x + 2] = colour.b;
                    }
                }
                EXPECT_EQ(image.SaveFile(dir_.winPath(folder + "/" + entry), CImageObject::kTypePng),
                          CImageObject::kOk);
            }
            writer.AddFile(dir_.winPath(folder + "/" + entry));
        }
        EXPECT_EQ(writer.Create(), 0) << writer.LastError();
        return dir_.winPath(name);
    }

    // The colour a window's own painting puts at (x, y).
    static wxColour PaintedAt(CHoverBitmapButton* button, int x, int y) {
        // The button paints into a bitmap of its own size, so x and y count from the button's
        // corner and a window lying over it on screen cannot change the result.
        wxBitmap bitmap(button->GetSize());
        wxMemoryDC dc(bitmap);
        button->PaintTo(dc);
        wxColour c;
        dc.GetPixel(x, y, &c);
        return c;
    }
    static wxColour Of(const std::string& entry) {
        // at() throws for a name that is not in the table, so a misspelt entry fails the test
        // instead of giving some default colour.
        const Colour c = kColours.at(entry);
        return wxColour(c.r, c.g, c.b);
    }

    // The order of these members matters: config_ is built from dir_'s path and scope_ from rec_'s
    // address. They are destroyed in reverse, so each one outlives what depends on it.
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    RecordingServices rec_;
    ScopedServices scope_{&rec_};
    // Made in SetUp and given up through Destroy in TearDown; wxWidgets does the deleting.
    wxFrame* frame_ = nullptr;
};

} // namespace

TEST_F(StartDialogTest, TakesItsPictureSizeOverTheMainWindowWithTheButtonsAtTheirPlaces) {
    const std::string archive = MakeArchive("intro.izp", kPassword);
    CStartDialog dlg(frame_, archive, "");
    EXPECT_TRUE(rec_.prompts.empty());
    ASSERT_TRUE(dlg.PicturesLoaded());
    // The rectangle is read back and not taken from SetUp, because a window manager may place or
    // size the window differently from what was asked.
    const wxRect main = frame_->GetScreenRect();
    EXPECT_EQ(dlg.GetSize(), wxSize(kBgWidth, kBgHeight));
    // With the main window at 40,30 and 700x500 in size, the dialog belongs at 40 + (700 - 300) /
    // 2 = 240 and 30 + (500 - 270) / 2 = 145.
    EXPECT_EQ(dlg.GetPosition(), wxPoint(main.x + (main.width - kBgWidth) / 2, main.y + (main.height - kBgHeight) / 2));
    // The gaps are 61, 60 and 59 pixels, so the places are listed and cannot be worked out from
    // one step.
    const int ys[] = {37, 98, 158, 217};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dlg.GetButton(i)->GetPosition(), wxPoint(29, ys[i])) << i;
        EXPECT_EQ(dlg.GetButton(i)->GetSize(), wxSize(kButtonWidth, kButtonHeight)) << i;
        EXPECT_EQ(dlg.GetButton(i)->GetId(), kButtons[size_t(i)].id);
    }
    EXPECT_FALSE(dlg.HasFlag(wxCAPTION));
}

TEST_F(StartDialogTest, WithoutARecentProjectRestoreShowsItsDisabledPictureAndIgnoresTheMouse) {
    const std::string archive = MakeArchive("intro.izp", kPassword);
    // The starting values are ones the checks at the end refuse, so the test also fails if the
    // driving function returns early.
    int shownState = -1;
    wxColour restoreColour, createColour;
    bool stillOpenAfterClick = false;
    const int choice = WhileModal(
        [&] {
            auto* dlg = FindShown<CStartDialog>();
            // A failed ASSERT leaves only this function, not the test.
            ASSERT_TRUE(dlg);
            CHoverBitmapButton* restore = dlg->GetButton(kRestoreIndex);
            EXPECT_FALSE(restore->GetToolTip());
            // A real click: a disabled button sends nothing.
            ClickAt(restore, 10, 10);
            PumpUi();
            shownState = restore->GetState();
            stillOpenAfterClick = dlg->IsModal() && dlg->GetChoice() == -1;
            // The pointer still rests on the button after the click, so a hover picture would show
            // here as 60,60,255 instead of the grey 128,128,128.
            restoreColour = PaintedAt(restore, 5, 5);
            createColour = PaintedAt(dlg->GetButton(0), 5, 5);
            // The click closed nothing, so the test has to end the modal loop itself for
            // RunStartDialog to return.
            dlg->EndModal(wxID_CANCEL);
        },
        [&] { return RunStartDialog(frame_, archive, ""); });
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(shownState, CHoverBitmapButton::kStateDisabled);
    EXPECT_TRUE(stillOpenAfterClick);
    EXPECT_EQ(restoreColour, Of("button_restore_disabled.png"));
    EXPECT_EQ(createColour, Of("button_create_trans.png"));
}

TEST_F(StartDialogTest, ARecentProjectIsRestoresTooltip) {
    const std::string archive = MakeArchive("intro.izp", kPassword);
    const std::string recent = "C:\\Projects\\Spring Patch.qv2";
    CStartDialog dlg(frame_, archive, recent);
    CHoverBitmapButton* restore = dlg.GetButton(kRestoreIndex);
    ASSERT_TRUE(restore->GetToolTip());
    EXPECT_EQ(restore->GetToolTipText().utf8_string(), recent);
    EXPECT_EQ(restore->GetState(), CHoverBitmapButton::kStateNormal);
    EXPECT_EQ(PaintedAt(restore, 5, 5), Of("button_restore_trans.png"));
    for (int i : {0, 1, 3}) EXPECT_FALSE(dlg.GetButton(i)->GetToolTip()) << i;
}

TEST_F(StartDialogTest, EachFailureShowsOneMessageNamingTheEntryAndNothingElse) {
    struct Case {
        const char* what;
        // A function, so that each archive is made only when its turn comes in the loop.
        std::function<std::string()> archive;
        const char* message;
    };
    // Each case gets one step further: opening the archive, finding an entry, extracting it,
    // loading it as a picture. The first two and the wrong password name bg.png because it is the
    // first entry asked for.
    const Case cases[] = {
        {"no archive", [&] { return dir_.winPath("none.izp"); }, "Failed to init archive image: bg.png"},
        {"damaged archive",
         [&] {
             WriteHostFile(dir_.hostPath("damaged.izp"), "PK\x03\x04 not really a zip archive");
             return dir_.winPath("damaged.izp");
         },
         "Failed to init archive image: bg.png"},
        {"missing entry", [&] { return MakeArchive("a.izp", kPassword, "button_open.png"); },
         "Failed to find image: button_open.png"},
        {"wrong password", [&] { return MakeArchive("b.izp", "hgfedcb"); }, "Failed to extract image: bg.png"},
        {"no picture", [&] { return MakeArchive("c.izp", kPassword, "", "button_exit.png"); },
         "Failed to initialize (load) image: button_exit.png"},
    };
    for (const Case& c : cases) {
        rec_.prompts.clear();
        const std::string archive = c.archive();
        // There is no WhileModal here: after a failed load the call has to return by itself. A
        // dialog that opened all the same would hold the test in its modal loop.
        EXPECT_EQ(RunStartDialog(frame_, archive, "C:\\p.qv2"), -1) << c.what;
        // ASSERT, because the next line reads the first prompt.
        ASSERT_EQ(rec_.prompts.size(), 1u) << c.what;
        EXPECT_EQ(rec_.prompts[0].text, c.message) << c.what;
        EXPECT_EQ(FindShown<CStartDialog>(), nullptr) << c.what;
    }
    // The window itself stays whole: its resource size, the buttons at
    // their places all the same, without the pictures that did not load.
    rec_.prompts.clear();
    CStartDialog dlg(frame_, MakeArchive("d.izp", kPassword, "button_restore.png"), "");
    EXPECT_FALSE(dlg.PicturesLoaded());
    EXPECT_EQ(rec_.prompts.size(), 1u);
    // bg.png is in this archive and readable, yet the dialog does not take its size from it: one
    // missing picture is enough to keep the size in dialog units.
    EXPECT_EQ(dlg.GetSize(), frame_->ConvertDialogToPixels(wxSize(kDialogWidthDlu, kDialogHeightDlu)));
    EXPECT_EQ(dlg.GetButton(3)->GetPosition(), wxPoint(29, 217));
    // Exit's own pictures are in the archive. They stay empty because loading stops at the missing
    // Restore picture, while button 0 was filled before that.
    EXPECT_TRUE(dlg.GetButton(3)->m_imgNormal.IsEmpty());
    EXPECT_FALSE(dlg.GetButton(0)->m_imgNormal.IsEmpty());
    EXPECT_EQ(dlg.GetButton(kRestoreIndex)->GetState(), CHoverBitmapButton::kStateDisabled);
}

TEST_F(StartDialogTest, DraggingTheSurfaceMovesTheWindowAndAClickOnAButtonChoosesIt) {
    const std::string archive = MakeArchive("intro.izp", kPassword);
    wxPoint before, after;
    // Starts as true so that the check below fails if the press is never reached.
    bool draggedFromButton = true;
    const int choice = WhileModal(
        [&] {
            auto* dlg = FindShown<CStartDialog>();
            ASSERT_TRUE(dlg);
            Shot(dlg, "start_dialog_fixture");
            wxUIActionSimulator sim;
            before = dlg->GetPosition();
            // Right of the buttons: the dialog's own surface.
            const wxPoint grip = dlg->ClientToScreen(wxPoint(kBgWidth - 40, 20));
            sim.MouseMove(grip);
            PumpUi();
            sim.MouseDown();
            PumpUi();
            // Each position is counted from grip and not from the last step, so the moves end at 7
            // * 5 = 35 and 5 * 5 = 25. Pumping in between lets the dialog follow every step.
            for (int step = 1; step <= 5; ++step) {
                sim.MouseMove(grip + wxPoint(7 * step, 5 * step));
                PumpUi();
            }
            sim.MouseUp();
            PumpUi();
            after = dlg->GetPosition();
            EXPECT_FALSE(dlg->IsDragging());
            // Pressing a button starts no drag; releasing over it chooses it.
            CHoverBitmapButton* open = dlg->GetButton(1);
            // The position is worked out only now, since the drag has moved the button on the
            // screen.
            sim.MouseMove(open->ClientToScreen(wxPoint(20, 10)));
            PumpUi();
            sim.MouseDown();
            PumpUi();
            // This has to be read while the mouse button is down; the release ends the dialog with
            // choice 1.
            draggedFromButton = dlg->IsDragging();
            sim.MouseUp();
            PumpUi();
        },
        [&] { return RunStartDialog(frame_, archive, "C:\\p.qv2"); });
    EXPECT_EQ(after - before, wxPoint(35, 25));
    EXPECT_FALSE(draggedFromButton);
    EXPECT_EQ(choice, 1);
}

TEST_F(StartDialogTest, EachButtonGivesItsChoiceAndEscapeGivesNone) {
    const std::string archive = MakeArchive("intro.izp", kPassword);
    for (const StartButton& b : kButtons) {
        // A recent project is given each time, because without one Restore is disabled and could
        // not be pressed.
        const int choice = WhileModal([&] { Press(FindShown<CStartDialog>(), b.id); },
                                      [&] { return RunStartDialog(frame_, archive, "C:\\p.qv2"); });
        EXPECT_EQ(choice, b.choice) << b.text;
    }
    const int escaped = WhileModal(
        [&] {
            auto* dlg = FindShown<CStartDialog>();
            ASSERT_TRUE(dlg);
            // Keys go to the window under the pointer.
            wxUIActionSimulator sim;
            // This is 280,260 in the dialog, right of the buttons' edge at 209 and below the last
            // one, which ends at 217 + 30 = 247.
            sim.MouseMove(dlg->ClientToScreen(wxPoint(kBgWidth - 20, kBgHeight - 10)));
            PumpUi();
            dlg->SetFocus();
            PumpUi();
            sim.Char(WXK_ESCAPE);
            WaitFor([&] { return !dlg->IsModal(); });
        },
        [&] { return RunStartDialog(frame_, archive, "C:\\p.qv2"); });
    EXPECT_EQ(escaped, -1);
}

TEST_F(StartDialogTest, TheProgramsOwnArchiveOpensWithTheDefaultPassword) {
    // Takes away the password SetUp stored, so that the dialog has to fall back on its default.
    GetSettingsStore().DeleteProfileKey(kPasswordSection, kPasswordKey);
    const std::string archive = HostToWinPath(std::string(QV_BIN_DIR) + "/Data/intro.izp");
    int choice = -2;
    choice = WhileModal(
        [&] {
            auto* dlg = FindShown<CStartDialog>();
            ASSERT_TRUE(dlg);
            EXPECT_TRUE(dlg->PicturesLoaded());
            Shot(dlg, "start_dialog");
            Press(dlg, kExit);
        },
        [&] { return RunStartDialog(frame_, archive, "C:\\Projects\\Spring Patch.qv2"); });
    // The text after << is evaluated only when the check fails, so prompts[0] is not read from an
    // empty list.
    EXPECT_TRUE(rec_.prompts.empty()) << rec_.prompts[0].text;
    EXPECT_EQ(choice, 3);
}

namespace {

// A window's outer rectangle as the window manager shows it.
struct Shown {
    int x = 0, y = 0, width = 0, height = 0;
    // Compares all four fields, so a change of size counts as movement just as a change of place
    // does.
    bool operator==(const Shown&) const = default;
};

bool ShownRect(const std::string& window, Shown& r) {
    // The empty check comes first because std::stoul throws on an empty string.
    return !window.empty() && FrameRectangle(std::stoul(window), r.x, r.y, r.width, r.height);
}

// The program's shown windows other than the one given.
std::string OtherWindowOf(pid_t pid, const std::string& besides) {
    const std::string ids = Capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--class", "."});
    // Takes one id per line. With "12\n34\n" and besides "12", the first pass skips 12 and moves
    // on to index 3, and the second returns 34.
    for (size_t at = 0; at < ids.size();) {
        const size_t end = ids.find('\n', at);
        const std::string id = ids.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!id.empty() && id != besides) return id;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

} // namespace

// The program started without a project under a window manager, as a user
// starts it, several times: each time the start dialog stands centred over
// the main window where the window manager framed and placed it (read from
// the X server, not from the program), also when the main window got there
// after the dialog came up. Escape closes it and leaves the main window.
TEST(StartDialogProgramTest, EachStartWithoutAProjectCentresItOverTheFramedMainWindow) {
    WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        // A new folder each round, so no settings or window places carry over from the round
        // before.
        TempDir dir;
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.hostPath("config"),
                                              "XDG_DATA_HOME=" + dir.hostPath("data"),
                                              "XDG_CACHE_HOME=" + dir.hostPath("cache"), "ASAN_OPTIONS=detect_leaks=0"};
        std::vector<std::string> drop;
        // Keeps the part before '=', such as XDG_CONFIG_HOME, so the inherited value is dropped
        // and only the new one reaches the program.
        for (const std::string& e : env) drop.push_back(e.substr(0, e.find('=')));
        const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
        ChildCommand command(program, {}, drop, env);
        pid_t pid = -1;
        // posix_spawn returns the error number itself, and 0 on success.
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, command.argv(), command.envp()), 0);
        // Ends the program however the round is left, also by a failed ASSERT. waitpid gives 0
        // only while the child is still running; a child already reaped is not signalled again. It
        // is declared after dir, so the program is gone before its folder is.
        struct Ends {
            pid_t pid;
            ~Ends() {
                if (waitpid(pid, nullptr, WNOHANG) == 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
            }
        } ends{pid};
        const std::string main = FindWindow("Untitled - Quorvane", WindowSearch::OnlyVisible);
        ASSERT_FALSE(main.empty()) << "no main window";
        std::string start;
        // Both windows framed and at rest for a second: the manager placed
        // them and nothing moves them any more.
        Shown mainAt, startAt;
        int steady = 0;
        // Looks every tenth of a second for at most two minutes, until ten readings in a row equal
        // the one before.
        for (int i = 0; i < 1200 && steady < 10; ++i) {
            usleep(100000);
            if (start.empty()) start = OtherWindowOf(pid, main);
            Shown m, d;
            // A reading that lacks either window is passed over and leaves the count as it is.
            if (start.empty() || !ShownRect(main, m) || !ShownRect(start, d)) continue;
            steady = m == mainAt && d == startAt ? steady + 1 : 0;
            mainAt = m;
            startAt = d;
        }
        ASSERT_FALSE(start.empty()) << "no start dialog";
        ASSERT_GE(steady, 10) << "the windows never came to rest";
        // The expected place comes from the program's own PlaceOverMainWindow, but is fed with the
        // rectangles read from the X server. The arithmetic itself is checked by the first test.
        const Rect expected = PlaceOverMainWindow(Rect{mainAt.x, mainAt.y, mainAt.width, mainAt.height},
                                                  startAt.width, startAt.height);
        EXPECT_EQ(startAt.x, expected.x) << "main window " << mainAt.x << "," << mainAt.y << " " << mainAt.width << "x"
                                        << mainAt.height << ", dialog " << startAt.width << "x" << startAt.height;
        EXPECT_EQ(startAt.y, expected.y);

        // --sync waits until the dialog is the active window, so that Escape does not go to the
        // main window.
        Capture({"xdotool", "windowactivate", "--sync", start, "key", "Escape"});
        bool gone = false;
        for (int i = 0; i < 300 && !gone; ++i) {
            usleep(100000);
            gone = OtherWindowOf(pid, main).empty();
        }
        EXPECT_TRUE(gone) << "Escape left the start dialog";
        // No other window would be found either if the whole program had ended, so the main window
        // is looked for as well.
        EXPECT_FALSE(FindWindow("Untitled - Quorvane", WindowSearch::OnlyVisible).empty());
        // Leak detection is off in the environment above, so leaks found at exit cannot turn this
        // status into a failure.
        EXPECT_EQ(EndWithSigterm(pid), 0);
    }
}
