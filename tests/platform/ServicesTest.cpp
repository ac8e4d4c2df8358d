/*
 * Checks who answers when the program asks, warns, picks a file or shows help. The free functions,
 * such as ShowPrompt and Warn, go to the object that GetServices returns, which InstallServices
 * sets and ScopedServices replaces for a scope. ConsoleServices answers at once with defaults,
 * while RecordingServices notes each request and takes answers from queues filled by the test. A
 * ScopedWarningSink comes before all of these, but for warnings of its own thread only.
 */
#include "platform/Services.h"
#include "platform/FileFind.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qv::platform;

TEST(Services, ConsolePromptWritesAndTakesTheDefaultAtOnce) {
    std::vector<std::string> lines;
    // With a callback the lines go there; the console services built without one, further down,
    // write to stderr.
    ConsoleServices p([&](const std::string& s) { lines.push_back(s); });
    ScopedServices scope(&p);
    // stdin is never read: a question answers with its default.
    EXPECT_EQ(ShowPrompt("Overwrite?", "Notice", PromptButtons::YesNo, PromptIcon::Question, kIdNo), kIdNo);
    EXPECT_EQ(ShowPrompt("Done.", "Notice"), kIdOk);
    ASSERT_EQ(lines.size(), 2u);
    // The title is put in front of the text with a colon.
    EXPECT_EQ(lines[0], "Notice: Overwrite?");
}

TEST(Services, ScopedOverrideRestoresThePreviousServices) {
    // Kept to compare addresses later: removing an installation must bring back this very object,
    // not just one of the same type.
    Services* console = &GetServices();
    EXPECT_NE(dynamic_cast<ConsoleServices*>(console), nullptr);
    RecordingServices program, outer, inner;
    InstallServices(&program);
    EXPECT_EQ(&GetServices(), &program);
    {
        ScopedServices a(&outer);
        EXPECT_EQ(&GetServices(), &outer);
        {
            ScopedServices b(&inner);
            EXPECT_EQ(&GetServices(), &inner);
            {
                ScopedServices none(nullptr);  // the console services for a while
                EXPECT_EQ(&GetServices(), console);
            }
            EXPECT_EQ(&GetServices(), &inner);
        }
        EXPECT_EQ(&GetServices(), &outer);
        Warn("to outer");
    }
    EXPECT_EQ(&GetServices(), &program);  // a non-default installation comes back
    // `program` is a local object, so it must be uninstalled before the test returns.
    InstallServices(nullptr);
    EXPECT_EQ(&GetServices(), console);
    EXPECT_EQ(outer.warnings, std::vector<std::string>{"to outer"});
    EXPECT_TRUE(program.warnings.empty());
}

// A listing's warnings go to the sink of the operation on its thread, the
// innermost one; a warning the sink itself raises goes further out, so a
// sink that reports through warnings cannot loop; other threads and the
// time after the sink keep the services.
TEST(Services, AWarningSinkTakesTheWarningsOfItsThreadOnly) {
    RecordingServices services;
    ScopedServices scope(&services);
    qvtest::TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("ok.txt"), "x"));
    // On the host a backslash is an ordinary character in a file name, but in a Windows path it
    // separates folders. The listing therefore leaves this file out with a warning, which gives
    // the sink something to catch.
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("back\\slash.txt"), "x"));
    std::vector<std::string> outer, inner;
    {
        ScopedWarningSink outerSink([&](const std::string& text) { outer.push_back(text); });
        {
            ScopedWarningSink innerSink([&](const std::string& text) {
                inner.push_back(text);
                // Raised inside the sink, so it goes to the outer one; `inner` holding one entry
                // at the end shows that it did not come back here.
                Warn("the sink says: " + text);
            });
            std::vector<FindData> list;
            ASSERT_TRUE(FindFiles(t.win(), "*.*", list));
            ASSERT_EQ(list.size(), 1u);
            // The new thread has no sink, so its warning goes straight to the services. The join
            // makes sure it is recorded before the checks.
            std::thread([] { Warn("from another thread"); }).join();
        }
        Warn("after the inner sink");
    }
    Warn("after both");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_NE(inner[0].find("back\\slash.txt\" is left out of the folder listing"), std::string::npos) << inner[0];
    EXPECT_EQ(outer, (std::vector<std::string>{"the sink says: " + inner[0], "after the inner sink"}));
    EXPECT_EQ(services.warnings, (std::vector<std::string>{"from another thread", "after both"}));
}

TEST(Services, ConsoleAnswersWithoutBlocking) {
    ConsoleServices c;
    testing::internal::CaptureStderr();
    PromptRequest question;
    question.text = "Continue?";
    question.buttons = PromptButtons::YesNoCancel;
    question.defaultAnswer = kIdCancel;
    EXPECT_EQ(c.Ask(question), kIdCancel);
    c.Warn("disk almost full");
    // This prompt has no title, so its text stands alone, without a colon.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Continue?\nwarning: disk almost full\n");

    PickerRequest pick;
    pick.kind = PickerKind::Save;
    pick.initialName = "a.txt";
    const PickerAnswer answer = c.Pick(pick);
    EXPECT_TRUE(answer.cancelled);
    EXPECT_EQ(answer.path, "");
    // No window is made, so callers get null here.
    EXPECT_EQ(c.OpenProgressWindow("Building"), nullptr);
    EXPECT_EQ(c.OpenWorkingWindow({"Working...", true}), nullptr);
    EXPECT_FALSE(c.ShowHelp({"help.chm::/a.htm>main", "help.chm::/a.htm"}));
    EXPECT_FALSE(c.PrintHtml("C:\\page.htm"));
    EXPECT_EQ(c.ImageDrawing(), nullptr);
    EXPECT_EQ(c.Fonts(), nullptr);
    EXPECT_EQ(c.PreviewHost(), nullptr);
    c.ShowWaitCursor(true);  // nothing to show, nothing to pump
    c.Pump(PumpMode::AllPending);
}

TEST(Services, RecordingDoubleAnswersFromItsQueuesThenByDefault) {
    RecordingServices r;
    // A single queued answer: the first prompt below takes it, the second finds the queue empty
    // and gets its default, kIdNo.
    r.answers = {kIdYes};
    PickerAnswer picked;
    picked.cancelled = false;
    picked.path = "C:\\out\\a.txt";
    r.pickerAnswers = {picked};
    r.helpShown = true;
    r.printResult = false;
    std::vector<PumpMode> seen;
    // The hook runs in addition to the recording, which is why `seen` and `r.pumps` must match.
    r.onPump = [&](PumpMode m) { seen.push_back(m); };
    ScopedServices scope(&r);

    EXPECT_EQ(ShowPrompt("a", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdYes);
    EXPECT_EQ(ShowPrompt("b", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdNo);
    ASSERT_EQ(r.prompts.size(), 2u);
    EXPECT_EQ(r.prompts[1].text, "b");

    PickerRequest request;
    request.title = "Save as";
    const PickerAnswer first = r.Pick(request);
    EXPECT_FALSE(first.cancelled);
    EXPECT_EQ(first.path, "C:\\out\\a.txt");
    // The queue of picker answers is used up, and an empty one counts as cancelled; the request is
    // recorded all the same.
    EXPECT_TRUE(r.Pick(request).cancelled);
    ASSERT_EQ(r.pickers.size(), 2u);
    EXPECT_EQ(r.pickers[0].title, "Save as");

    testing::internal::CaptureStderr();
    Warn("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(r.warnings, std::vector<std::string>{"quiet"});

    PumpPendingMessages();
    PumpOneMessage();
    EXPECT_EQ(r.pumps, (std::vector<PumpMode>{PumpMode::AllPending, PumpMode::OneMessage}));
    EXPECT_EQ(seen, r.pumps);
    r.ShowWaitCursor(true);
    r.ShowWaitCursor(false);
    EXPECT_EQ(r.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(GetServices().ShellOpen("C:\\a.pdf", "open"), 42u);
    // Recorded as verb and target, the reverse of the argument order.
    EXPECT_EQ(r.shellOpens, (std::vector<std::pair<std::string, std::string>>{{"open", "C:\\a.pdf"}}));
    EXPECT_FALSE(GetServices().PrintHtml("C:\\p.htm"));
    EXPECT_EQ(r.printed, std::vector<std::string>{"C:\\p.htm"});
    r.recycleAnswer = [](const std::string& p) { return p != "C:\\keep.txt"; };
    EXPECT_TRUE(GetServices().MoveToRecycleBin("C:\\old.txt"));
    EXPECT_FALSE(GetServices().MoveToRecycleBin("C:\\keep.txt"));
    // Both paths are recorded, including the one the hook refused.
    EXPECT_EQ(r.recycled, (std::vector<std::string>{"C:\\old.txt", "C:\\keep.txt"}));
    EXPECT_TRUE(GetServices().ShowHelp({"h.chm::/x.htm", ""}));
    ASSERT_EQ(r.helpRequests.size(), 1u);
    EXPECT_EQ(r.helpRequests[0].displayText, "h.chm::/x.htm");
}

namespace {
// Default services whose shell opens are recorded instead of run.
struct OpenRecorder : Services {
    std::vector<std::string> opened;
    // Only this call is replaced, so ShowHelp runs the default code and reaches this override
    // through the virtual call.
    uint32_t ShellOpen(const std::string& target, const std::string&) override {
        opened.push_back(target);
        return 42;
    }
};
} // namespace

TEST(Services, DefaultHelpOpensThePageBesideTheProgram) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Docs/QVHelp/Program_Reference/Actions/Dialog.Message.htm"), "x"));
    // Set before ShowHelp is called, which looks for the page under this folder.
    qvtest::ScopedEnv program("QUORVANE_PROGRAM_FOLDER", dir.host().c_str());
    OpenRecorder s;
    const std::string page = dir.winPath("Docs\\QVHelp\\Program_Reference\\Actions\\Dialog.Message.htm");
    // The part up to "::/" and the ">Quorvane" at the end are dropped; what remains is looked up
    // below Docs\QVHelp with its slashes turned into backslashes.
    EXPECT_TRUE(s.ShowHelp({"C:\\x\\QVHelp.chm::/Program_Reference/Actions/Dialog.Message.htm>Quorvane",
                            "QVHelp.chm::/Program_Reference/Actions/Dialog.Message.htm"}));
    ASSERT_EQ(s.opened.size(), 1u);
    EXPECT_EQ(s.opened[0], page);
    // None of these leads to a page: the first names a file that does not exist, the third has no
    // "::" part and the last has nothing after it. ShowHelp returns false and opens nothing, so
    // the count stays at 1.
    for (const char* missing : {"h.chm::/nothing.htm>Quorvane", "h.chm::/../Docs/QVHelp/x.htm>Quorvane",
                                "no page at all", "h.chm::>Quorvane"})
        EXPECT_FALSE(s.ShowHelp({missing, ""})) << missing;
    EXPECT_EQ(s.opened.size(), 1u);
    // The console shows no help, even for a page that exists.
    ConsoleServices console;
    EXPECT_FALSE(console.ShowHelp({"h.chm::/Program_Reference/Actions/Dialog.Message.htm>Quorvane", ""}));
}
