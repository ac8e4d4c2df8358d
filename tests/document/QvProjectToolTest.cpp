// qv-project, run as a program of its own, as the unattended build would
// open a project.

#include "DocumentTestSupport.h"

#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// Each call is a separate run of the tool, so one command passes its result to the next only
// through files on disk. That is why the tests read the files back instead of asking a document
// object.
qvtest::ToolRun QvProject(const std::vector<std::string>& args, const std::string& workingFolder) {
    return qvtest::RunBinTool("qv-project", args, workingFolder);
}

} // namespace

TEST(QvProjectTool, NewOpenAndSaveGiveTheSameBytes) {
    DocumentFolders folders(true);
    const std::string a = folders.tmp.hostPath("a.qv2"), b = folders.tmp.hostPath("b.qv2");
    const qvtest::ToolRun made = QvProject({"new", a}, folders.tmp.win());
    ASSERT_EQ(made.exitCode, 0u) << made.err;
    EXPECT_EQ(made.out, "");
    // The second run reads what the first one wrote and saves it under another name with no edit
    // in between, so a field lost or reordered in reading or writing shows up as a byte
    // difference.
    const qvtest::ToolRun opened = QvProject({"--unattended", "open", a, "--save", b}, folders.tmp.win());
    ASSERT_EQ(opened.exitCode, 0u) << opened.err;
    EXPECT_EQ(opened.err, "");
    EXPECT_EQ(ReadHostFile(a), ReadHostFile(b));
    // Two files that were both empty would also compare equal, so a text from the default version
    // list is looked for as well.
    EXPECT_NE(ReadHostFile(a).find("<VersionName>1.2</VersionName>"), std::string::npos);
}

TEST(QvProjectTool, DamagedAndReadOnlyFilesStayAsTheyWere) {
    DocumentFolders folders(true);
    const std::string good = folders.tmp.hostPath("good.qv2");
    ASSERT_EQ(QvProject({"new", good}, folders.tmp.win()).exitCode, 0u);
    const std::string goodBytes = ReadHostFile(good);

    // Damaged: cut in the middle of the versions.
    const std::string damaged = folders.tmp.hostPath("damaged.qv2");
    // The cut falls just before the name of version 1.1, which leaves the enclosing elements open.
    // If the name were not found, substr would return the whole file and the exit code checks
    // below would fail.
    const std::string cut = goodBytes.substr(0, goodBytes.find("<VersionName>1.1"));
    ASSERT_TRUE(WriteHostFile(damaged, cut));
    // Both commands have to load the project first, so both must stop at the same load error and
    // leave the damaged bytes as they are.
    for (const char* command : {"open", "autosave"}) {
        SCOPED_TRACE(command);
        const qvtest::ToolRun r = QvProject({"--unattended", command, damaged}, folders.tmp.win());
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_NE(r.err.find("Error Loading Document: Invalid XML file."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("qv-project: cannot open " + damaged), std::string::npos) << r.err;
        EXPECT_EQ(ReadHostFile(damaged), cut);
        // autosave creates this folder when it works, as a later test shows, so its absence means
        // that the failed load ended the command before anything was saved.
        EXPECT_FALSE(HostExists(folders.tmp.hostPath("Autosave")));
    }

    // Read-only: opened without a question under --unattended, never written.
    ASSERT_EQ(chmod(good.c_str(), 0444), 0);
    const qvtest::ToolRun quiet = QvProject({"--unattended", "open", good}, folders.tmp.win());
    EXPECT_EQ(quiet.exitCode, 0u) << quiet.err;
    // An empty error text is the proof that no question came up; the interactive run below prints
    // one for the same file.
    EXPECT_EQ(quiet.err, "");
    // Interactively the question is asked; the console takes its default
    // (open) at once and says so.
    const qvtest::ToolRun asked = QvProject({"open", good}, folders.tmp.win());
    EXPECT_EQ(asked.exitCode, 0u) << asked.err;
    EXPECT_NE(asked.err.find("is read-only."), std::string::npos) << asked.err;
    EXPECT_EQ(ReadHostFile(good), goodBytes);
    struct stat st;
    ASSERT_EQ(stat(good.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions. Equal bytes alone would not
    // show a tool that lifted the write protection and forgot to put it back.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(QvProjectTool, MissingAndEmptyFilesOpenAsNewProjects) {
    DocumentFolders folders(true);
    const std::string empty = folders.tmp.hostPath("empty.qv2");
    ASSERT_TRUE(WriteHostFile(empty, ""));
    // An empty file and a missing one must take the same path: exit code 0, and a default project
    // in the saved file. The input itself is neither filled nor created, which the two checks
    // after the loop confirm.
    for (const std::string& in : {empty, folders.tmp.hostPath("missing.qv2")}) {
        SCOPED_TRACE(in);
        const std::string out = folders.tmp.hostPath("out.qv2");
        const qvtest::ToolRun r = QvProject({"--unattended", "open", in, "--save", out}, folders.tmp.win());
        EXPECT_EQ(r.exitCode, 0u) << r.err;
        EXPECT_NE(ReadHostFile(out).find("<ProjFileDesc>New Project</ProjFileDesc>"), std::string::npos);
    }
    EXPECT_EQ(ReadHostFile(empty), "");
    EXPECT_FALSE(HostExists(folders.tmp.hostPath("missing.qv2")));
}

TEST(QvProjectTool, VersionsConstantsAutosaveAndSnapshot) {
    DocumentFolders folders(true);
    const std::string p = folders.tmp.hostPath("p.qv2"), q = folders.tmp.hostPath("q.qv2");
    ASSERT_EQ(QvProject({"new", p}, folders.tmp.win()).exitCode, 0u);

    struct Step {
        std::vector<std::string> args;
        const char* present;  // in the saved file
        const char* absent;
    };
    // The steps form a chain and their order matters. The first reads p and writes q, the others
    // edit q in place. Starting from 1.0, 1.1 and 1.2, adding 2.0 and renaming 1.1 to 1.5 frees
    // the name 1.1, which the copy of 1.0 then takes; removing 1.2 leaves 1.0, 1.1, 1.5 and 2.0.
    const std::vector<Step> steps = {
        {{"add-version", p, "2.0", "--save", q}, "<VersionName>2.0</VersionName>", nullptr},
        {{"rename-version", q, "1.1", "1.5", "--save", q}, "<VersionName>1.5</VersionName>", "<VersionName>1.1<"},
        // The copy takes the first free name after its source's.
        {{"duplicate-version", q, "1.0", "--save", q}, "<VersionName>1.1</VersionName>", nullptr},
        {{"remove-version", q, "1.2", "--save", q}, "<VersionName>2.0</VersionName>", "<VersionName>1.2<"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args[0]);
        const qvtest::ToolRun r = QvProject(s.args, folders.tmp.win());
        ASSERT_EQ(r.exitCode, 0u) << r.err;
        std::string text = ReadHostFile(q);
        // The search is limited to the text before the end of the version list, so a name that
        // occurs later in the file can neither satisfy nor break a check.
        text = text.substr(0, text.find("</Versions>"));
        EXPECT_NE(text.find(s.present), std::string::npos);
        if (s.absent) {
            EXPECT_EQ(text.find(s.absent), std::string::npos);
        }
    }
    const qvtest::ToolRun gone = QvProject({"remove-version", q, "7.7", "--save", q}, folders.tmp.win());
    EXPECT_EQ(gone.exitCode, 1u);

    const qvtest::ToolRun constants = QvProject({"constants", q, "--config", "Default"}, folders.tmp.win());
    ASSERT_EQ(constants.exitCode, 0u) << constants.err;
    // The newest version is 1.1 although 1.5 and 2.0 are also in the list, so the constant does
    // not follow the highest number.
    EXPECT_NE(constants.out.find("#OLDESTVERSION#=1.0\n#NEWESTVERSION#=1.1\n"), std::string::npos) << constants.out;
    EXPECT_EQ(QvProject({"constants", q, "--config", "Nope"}, folders.tmp.win()).exitCode, 1u);

    const qvtest::ToolRun autosave = QvProject({"autosave", q}, folders.tmp.win());
    ASSERT_EQ(autosave.exitCode, 0u) << autosave.err;
    // rfind with position 0 tests for a prefix: a line holding 1, then the Windows form of the
    // path. The rest of the file name is left open.
    ASSERT_EQ(autosave.out.rfind("1\n" + folders.tmp.win() + "\\Autosave\\autosave_", 0), 0u) << autosave.out;

    const qvtest::ToolRun snapshot = QvProject({"snapshot", q, folders.tmp.hostPath("snap.bin")}, folders.tmp.win());
    ASSERT_EQ(snapshot.exitCode, 0u) << snapshot.err;
    EXPECT_NE(ReadHostFile(folders.tmp.hostPath("snap.bin")).find("Quorvane"), std::string::npos);
}

TEST(QvProjectTool, BadUsage) {
    DocumentFolders folders(true);
    const std::string p = folders.tmp.hostPath("p.qv2");
    // Each case has an unknown command or option, a missing argument or one too many. The editing
    // commands without --save show that they need a target. The exit code is 64, the usual one for
    // a usage error, and differs from the 1 given when a well-formed command fails.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", p},
        {"new"},
        {"new", p, "extra"},
        {"open", p, "--save"},
        {"open", p, "--bogus", "x"},
        {"snapshot", p},
        {"add-version", p, "2.0"},
        {"rename-version", p, "1.0", "--save", p},
        {"rename-config", p, "Default", "--save", p},
        {"import-qv1", p},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const qvtest::ToolRun r = QvProject(args, folders.tmp.win());
        EXPECT_EQ(r.exitCode, 64u);
        EXPECT_NE(r.err.find("usage: qv-project"), std::string::npos);
    }
    // Two of the cases name p in a new command or as a save target, so this shows that the
    // arguments are checked before any file is written.
    EXPECT_FALSE(HostExists(p));
}

TEST(QvProjectTool, ConfigurationRenameAndDelete) {
    DocumentFolders folders(true);
    const std::string a = folders.tmp.hostPath("a.qv2"), b = folders.tmp.hostPath("b.qv2"),
                      c = folders.tmp.hostPath("c.qv2");
    ASSERT_EQ(QvProject({"new", a}, folders.tmp.win()).exitCode, 0u);
    const qvtest::ToolRun renamed = QvProject({"rename-config", a, "Default", "Release", "--save", b}, folders.tmp.win());
    ASSERT_EQ(renamed.exitCode, 0u) << renamed.err;
    const std::string bytes = ReadHostFile(b);
    EXPECT_NE(bytes.find("<Name>Release</Name>"), std::string::npos);
    EXPECT_EQ(bytes.find("<Name>Default</Name>"), std::string::npos);

    // The last configuration cannot go; nothing is written.
    const qvtest::ToolRun last = QvProject({"delete-config", b, "Release", "--save", c}, folders.tmp.win());
    EXPECT_EQ(last.exitCode, 1u);
    EXPECT_NE(last.err.find("You must have at least one build configuration in your project"), std::string::npos)
        << last.err;
    EXPECT_FALSE(HostExists(c));
    const qvtest::ToolRun unknown = QvProject({"rename-config", b, "Nope", "X", "--save", c}, folders.tmp.win());
    EXPECT_EQ(unknown.exitCode, 1u);
    EXPECT_FALSE(HostExists(c));
}
