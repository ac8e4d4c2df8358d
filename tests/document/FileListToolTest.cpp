// qv-project's file-list commands, run as a program on projects it made.

#include "DocumentTestSupport.h"

#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;

// Every command runs as a separate process, so the project file and the other files in the
// temporary folder are what carries state from one step to the next. A new project already has the
// versions 1.0, 1.1 and 1.2 that the tests edit.
class FileListTool : public ::testing::Test {
protected:
    FileListTool() {
        project = folders.tmp.hostPath("p.qv2");
        // A constructor cannot hold an ASSERT, so a failed "new" is reported here and the test
        // body still runs.
        const qvtest::ToolRun made = Run({"new", project});
        EXPECT_EQ(made.exitCode, 0u) << made.err;
    }

    // The switch goes before the command, and the result holds the exit code and both output
    // streams, so a test can also check runs that are meant to fail.
    qvtest::ToolRun Run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--unattended"};
        all.insert(all.end(), args.begin(), args.end());
        return qvtest::RunBinTool("qv-project", all, folders.tmp.win());
    }
    // Runs an editing command on the project and saves it in place.
    void Edit(std::vector<std::string> args) {
        // The command name has to be the first argument, as the project path is put right after
        // it: {"add-ref", "1.0", dir} becomes add-ref p.qv2 1.0 dir --save p.qv2. A failed run
        // ends this method but not the test that called it.
        args.insert(args.begin() + 1, project);
        args.push_back("--save");
        args.push_back(project);
        const qvtest::ToolRun r = Run(args);
        ASSERT_EQ(r.exitCode, 0u) << r.err;
    }
    // Gives back the host path, the form the tool's arguments take; expected listings need Win()
    // for the same file.
    std::string Make(const std::string& rel, const std::string& bytes = "x") {
        EXPECT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath(rel), bytes));
        return folders.tmp.hostPath(rel);
    }
    std::string Host(const std::string& rel) const { return folders.tmp.hostPath(rel); }
    std::string Win(const std::string& rel) const { return folders.tmp.winPath(rel); }

    // The listing of a version with the named columns, header first.
    std::string List(const std::string& version, const std::vector<std::string>& columns,
                     const std::vector<std::string>& extra = {}) {
        // The column names go into the XML unescaped, so they must hold no markup characters. The
        // file is written anew by each call, which lets one test list with different columns.
        std::string xml = "<Columns>";
        for (const std::string& c : columns) xml += "<ColumnData><Text>" + c + "</Text></ColumnData>";
        xml += "</Columns>";
        EXPECT_TRUE(qvtest::WriteHostFile(Host("columns.xml"), xml));
        std::vector<std::string> args{"list-files", project, version, "--columns", Host("columns.xml")};
        args.insert(args.end(), extra.begin(), extra.end());
        const qvtest::ToolRun r = Run(args);
        EXPECT_EQ(r.exitCode, 0u) << r.err;
        return r.out;
    }
    std::string Saved() const { return qvtest::ReadHostFile(project); }

    // The program folder is the build's bin folder here, because the tool needs the shipped data
    // files to make a project.
    DocumentFolders folders{true};
    std::string project;
};

} // namespace

TEST_F(FileListTool, TreesInEachModeAndBesideAnotherBaseFolder) {
    Make("tree/b.txt");
    Make("tree/A.txt");
    Make("tree/.dotfile");
    Make("tree/sub/c.txt");
    Make("tree/.svn/entries");
    Make("base/one.txt");

    // Mode 1 takes the files directly in the folder, mode 2 also those of its subfolders, and mode
    // 0 the files named. Version 1.2 gets a file from another folder first, so that the tree
    // arrives when a base folder is already set.
    Edit({"add-files", "1.0", "--mode", "1", Host("tree")});
    Edit({"add-files", "1.1", "--mode", "2", Host("tree")});
    Edit({"add-files", "1.2", "--mode", "0", Host("base/one.txt")});
    Edit({"add-files", "1.2", "--mode", "2", Host("tree")});

    const std::vector<std::string> cols{"Filename", "Source", "Destination"};
    const std::string t = Win("tree");
    EXPECT_EQ(List("1.0", cols), "Filename\tSource\tDestination\n"
                                 ".dotfile\t" + t + "\t%AppFolder%\n"
                                 "A.txt\t" + t + "\t%AppFolder%\n"
                                 "b.txt\t" + t + "\t%AppFolder%\n");
    // The files were made in the order b, A, .dotfile, so this order comes from sorting by name,
    // with the subfolder's file after those of its parent. Versions 1.1 and 1.2 share these rows:
    // a tree outside the existing base folder still gets its destinations from its own top folder.
    const std::string tree = ".dotfile\t" + t + "\t%AppFolder%\n"
                             "A.txt\t" + t + "\t%AppFolder%\n"
                             "b.txt\t" + t + "\t%AppFolder%\n"
                             "c.txt\t" + t + "\\sub\t%AppFolder%\\sub\n";
    EXPECT_EQ(List("1.1", cols), "Filename\tSource\tDestination\n" + tree);
    EXPECT_EQ(List("1.2", cols),
              "Filename\tSource\tDestination\none.txt\t" + Win("base") + "\t%AppFolder%\n" + tree);

    const std::string saved = Saved();
    EXPECT_NE(saved.find("<BaseDir>" + t + "</BaseDir>"), std::string::npos);
    EXPECT_NE(saved.find("<BaseDir>" + Win("base") + "</BaseDir>"), std::string::npos);
    // The name of the one file in .svn must not occur anywhere in the project: that folder is
    // skipped, although .dotfile beside it is taken.
    EXPECT_EQ(saved.find("entries"), std::string::npos);
    EXPECT_NE(saved.find("<RTSource>Archive</RTSource>"), std::string::npos);
}

TEST_F(FileListTool, OneFileTwiceAlsoInAnotherCase) {
    const std::string file = Make("dup/Setup.exe");
    Edit({"add-files", "1.0", "--mode", "0", file, file});
    // No file of this spelling was made. The command must still succeed, and the row keeps the
    // spelling it was first added with.
    Edit({"add-files", "1.0", "--mode", "0", Host("dup/SETUP.EXE")});
    EXPECT_EQ(List("1.0", {"Filename"}), "Filename\nSetup.exe\n");
}

TEST_F(FileListTool, FolderReferencesBelowOutsideAndInsideTheSystemFolder) {
    // Maps drive C to a folder of the test, so that the tool sees c/Windows/System32/drivers as
    // C:\Windows\System32\drivers and can recognise the system folder.
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("C=" + Host("c")).c_str());
    Make("c/Windows/System32/drivers/x.sys");
    Make("proj/bin/a.dll");
    Make("elsewhere/b.dll");
    Edit({"add-files", "1.0", "--mode", "0", Host("proj/a.txt")});  // missing: nothing
    // This reference has to come before the next ones: proj is the base folder they are measured
    // against. proj/bin lies below it and goes to %AppFolder%\bin, elsewhere lies outside and goes
    // to %AppFolder% itself, and the drivers folder goes by the system folder instead.
    Edit({"add-ref", "1.0", Host("proj")});
    Edit({"add-ref", "1.0", Host("proj/bin")});
    Edit({"add-ref", "1.0", Host("elsewhere")});
    Edit({"add-ref", "1.0", Host("c/Windows/System32/drivers")});
    EXPECT_EQ(List("1.0", {"Filename", "Source", "Destination", "Size"}),
              "Filename\tSource\tDestination\tSize\n"
              "*.*\t" + Win("proj") + "\t%AppFolder%\t\n"
              "*.*\t" + Win("proj/bin") + "\t%AppFolder%\\bin\t\n"
              "*.*\t" + Win("elsewhere") + "\t%AppFolder%\t\n"
              "*.*\tC:\\Windows\\System32\\drivers\t%SystemFolder%\\drivers\t\n");
    EXPECT_NE(Saved().find("<BaseDir>" + Win("proj") + "</BaseDir>"), std::string::npos);
}

TEST_F(FileListTool, CopyPasteTwiceIntoAnotherVersionAndIntoTheSameOne) {
    Edit({"add-files", "1.0", "--mode", "0", Make("cp/setup.exe"), Make("cp/read.me")});
    Edit({"add-ref", "1.0", Host("cp")});
    // The arguments after the version are file names as listed, so "*.*" picks the folder
    // reference and not every row; read.me stays out of the copy.
    const qvtest::ToolRun copied = Run({"copy-files", project, "1.0", "setup.exe", "*.*"});
    ASSERT_EQ(copied.exitCode, 0u) << copied.err;
    ASSERT_EQ(copied.out.rfind("<KLN7_CB_FILES>", 0), 0u);
    ASSERT_TRUE(qvtest::WriteHostFile(Host("clip.xml"), copied.out));

    Edit({"paste-files", "1.1", Host("clip.xml")});
    Edit({"paste-files", "1.1", Host("clip.xml")});
    Edit({"paste-files", "1.0", Host("clip.xml")});
    // A name already in the version gets the next free number: the second paste into 1.1 gives
    // setup.exe[1]. In 1.0 the originals are there from the start, so its first paste is numbered
    // at once.
    EXPECT_EQ(List("1.1", {"Filename"}), "Filename\nsetup.exe\n*.*\nsetup.exe[1]\n*.*[1]\n");
    EXPECT_EQ(List("1.0", {"Filename"}), "Filename\nsetup.exe\nread.me\n*.*\nsetup.exe[1]\n*.*[1]\n");

    // Nothing of that name; a text that is no copy.
    EXPECT_EQ(Run({"copy-files", project, "1.0", "nothing"}).exitCode, 1u);
    // The root is right but its elements are not closed, so this counts as a broken copy and fails
    // with 1. The project must stay byte for byte the same even though --save was given.
    ASSERT_TRUE(qvtest::WriteHostFile(Host("bad.xml"), "<KLN7_CB_FILES><FileData>"));
    const std::string before = Saved();
    EXPECT_EQ(Run({"paste-files", project, "1.0", Host("bad.xml"), "--save", project}).exitCode, 1u);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Run({"paste-files", project, "9.9", Host("clip.xml"), "--save", project}).exitCode, 1u);

    // The root test of the window's Paste: the root must start within the
    // first 72 characters. Past them, or in a text of no copied files,
    // nothing is pasted and nothing fails.
    const std::string late = std::string(49, ' ') + "<!-- -->" + copied.out;   // the tag's last character is the 72nd
    const std::string later = std::string(50, ' ') + "<!-- -->" + copied.out;  // one character later
    ASSERT_TRUE(qvtest::WriteHostFile(Host("late.xml"), late));
    ASSERT_TRUE(qvtest::WriteHostFile(Host("later.xml"), later));
    ASSERT_TRUE(qvtest::WriteHostFile(Host("none.txt"), "just some text\n"));
    const std::string rows = List("1.0", {"Filename"});
    for (const char* file : {"later.xml", "none.txt"}) {
        // Not run through Edit, because the message on standard output is checked too. Exit code 0
        // sets these texts apart from the broken copy above.
        const qvtest::ToolRun r = Run({"paste-files", project, "1.0", Host(file), "--save", project});
        EXPECT_EQ(r.exitCode, 0u) << file << r.err;
        EXPECT_EQ(r.out, "nothing pasted: the text holds no copied files\n") << file;
        EXPECT_EQ(List("1.0", {"Filename"}), rows) << file;
    }
    Edit({"paste-files", "1.0", Host("late.xml")});
    EXPECT_EQ(List("1.0", {"Filename"}),
              "Filename\nsetup.exe\nread.me\n*.*\nsetup.exe[1]\n*.*[1]\nsetup.exe[2]\n*.*[2]\n");
    // The clip is a good one, so the 64 comes from the absent --save: a wrong command line gives
    // 64, a command that fails at its work gives 1.
    EXPECT_EQ(Run({"paste-files", project, "1.0", Host("clip.xml")}).exitCode, 64u);
}

TEST_F(FileListTool, TheLastEntryDeletedThenAFolderAdded) {
    Edit({"add-files", "1.0", "--mode", "0", Make("first/a.txt")});
    Edit({"delete-files", "1.0", "a.txt"});
    // Searched without the closing tag, so that a base folder below "first" would be found as
    // well. Removing the last entry must also drop the version's base folder.
    EXPECT_EQ(Saved().find("<BaseDir>" + Win("first")), std::string::npos) << Saved();
    Make("second/sub/b.txt");
    Edit({"add-files", "1.0", "--mode", "2", Host("second")});
    EXPECT_EQ(List("1.0", {"Filename", "Destination"}), "Filename\tDestination\nb.txt\t%AppFolder%\\sub\n");
    EXPECT_NE(Saved().find("<BaseDir>" + Win("second") + "</BaseDir>"), std::string::npos);
}

TEST_F(FileListTool, EveryColumnsTextFiltersAndRepeatedSorts) {
    // Sparse files of 5 and 2 GiB (1 GiB and 2 GiB in 32 bits), a built PE,
    // a file that goes missing, a "NOT" reference.
    auto sparse = [this](const std::string& rel, long long size) {
        // The file is made empty and then extended, so it has its full length without gigabytes
        // being written. The lambda returns a string, which rules out ASSERT in it.
        Make(rel, "");
        const int fd = open(Host(rel).c_str(), O_WRONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        return Host(rel);
    };
    std::vector<std::string> files{sparse("cols/big.bin", 5ll << 30), sparse("cols/mid.bin", 2ll << 30),
                                   Make("cols/gone.txt", "12345")};
    bool havePe = false;
#ifdef QV_PE_FIXTURES
    const std::string pe = std::string(QV_PE_FIXTURES) + "/app64.exe";
    havePe = qvtest::HostExists(pe);
    if (havePe) {
        ASSERT_TRUE(qvtest::WriteHostFile(Host("cols/app.exe"), qvtest::ReadHostFile(pe)));
        files.push_back(Host("cols/app.exe"));
    }
#endif
    std::vector<std::string> add{"add-files", "1.0", "--mode", "0"};
    add.insert(add.end(), files.begin(), files.end());
    Edit(add);
    // Deleted after it was added: the row keeps the recorded size of 5 while its status becomes
    // Missing.
    ASSERT_EQ(unlink(Host("cols/gone.txt").c_str()), 0);
    // Pasted because add-ref has no argument here for such a reference. MatchMode 1 is what lists
    // it as NOT(*.tmp), and its own build configuration shows as Default where the added files
    // show All.
    ASSERT_TRUE(qvtest::WriteHostFile(
        Host("not.xml"), "<KLN7_CB_FILES><FileData><FldRef>1</FldRef><FileName>*.tmp</FileName><Ext>tmp</Ext><Source>" +
                             Win("cols") + "</Source><MatchMode>1</MatchMode><Dest>%AppFolder%</Dest><BuildConfigs><Cfg>Default"
                             "</Cfg></BuildConfigs><RTCond>x</RTCond><ForceInstall>1</ForceInstall>"
                             "</FileData></KLN7_CB_FILES>"));
    Edit({"paste-files", "1.0", Host("not.xml")});

    // "Mystery" is no column the list knows: its heading is still printed and its cells stay
    // empty.
    const std::vector<std::string> every{"Filename",   "Size",         "Product Ver",      "File Ver",
                                         "Status",     "Keyfile",      "Extension",        "Force Install",
                                         "Script Condition", "Build Configurations", "Destination", "Mystery"};
    std::string expected = "Filename\tSize\tProduct Ver\tFile Ver\tStatus\tKeyfile\tExtension\tForce Install\t"
                           "Script Condition\tBuild Configurations\tDestination\tMystery\n"
                           "big.bin\t5,368,709,120\t\t\tOK\t\tbin\t\t\tAll\t%AppFolder%\t\n"
                           "mid.bin\t2,147,483,648\t\t\tOK\t\tbin\t\t\tAll\t%AppFolder%\t\n"
                           "gone.txt\t5\t\t\tMissing\t\ttxt\t\t\tAll\t%AppFolder%\t\n";
    std::string commas;
    if (havePe) {
        const std::string peSize = std::to_string(qvtest::ReadHostFile(Host("cols/app.exe")).size());
        for (size_t i = 0; i < peSize.size(); ++i) {
            // A comma goes before a digit when the digits left are a multiple of three: 12345 gets
            // it at i = 2, giving 12,345. The test on i keeps 123456 from starting with one.
            if (i && (peSize.size() - i) % 3 == 0) commas += ',';
            commas += peSize[i];
        }
        expected += "app.exe\t" + commas + "\t3.1.0.7\t2.0.15.300\tOK\t\texe\t\t\tAll\t%AppFolder%\t\n";
    }
    expected += "NOT(*.tmp)\t\t\t\tOK\t\ttmp\tTRUE\tx\tDefault\t%AppFolder%\t\n";
    EXPECT_EQ(List("1.0", every), expected);

    // The date and OS columns have texts for every row.
    const std::string dated = List("1.0", {"Date", "OS Condition"});
    EXPECT_EQ(dated.rfind("Date\tOS Condition\n", 0), 0u);
    // The files are made during the run, so the exact date is unknown; a hyphen followed by the
    // start of the year is enough.
    EXPECT_NE(dated.find("-20"), std::string::npos) << dated;

    // Filters of the user's list; each --sort is one click.
    ASSERT_TRUE(qvtest::WriteHostFile(
        folders.UserDataHost("_filters.xml"),
        "<KLNListFilters><Filter><Name>Missing Files</Name><Property>13</Property><Rule>1</Rule>"
        "<Criteria>Missing</Criteria></Filter><Filter><Name>Files</Name><Property>4</Property><Rule>9</Rule>"
        "<Criteria>tmp</Criteria></Filter></KLNListFilters>"));
    const std::string before = Saved();
    EXPECT_EQ(List("1.0", {"Filename"}, {"--filter", "Missing Files"}), "Filename\ngone.txt\n");
    // An unknown filter name is no error and leaves all the rows listed.
    EXPECT_EQ(List("1.0", {"Filename"}, {"--filter", "No such filter"}).size(),
              List("1.0", {"Filename"}).size());
    const std::string app = havePe ? "app.exe\t" + commas + "\n" : "";
    // The filter takes out the *.tmp reference. The sizes must be compared in full: cut to 32
    // bits, big.bin would count as 1 GiB and land before mid.bin with its 2 GiB.
    EXPECT_EQ(List("1.0", {"Filename", "Size"}, {"--filter", "Files", "--sort", "Size"}),
              "Filename\tSize\ngone.txt\t5\n" + app + "mid.bin\t2,147,483,648\nbig.bin\t5,368,709,120\n");
    EXPECT_EQ(List("1.0", {"Filename", "Size"}, {"--filter", "Files", "--sort", "Size", "--sort", "Size"}),
              "Filename\tSize\nbig.bin\t5,368,709,120\nmid.bin\t2,147,483,648\n" + app + "gone.txt\t5\n");
    // Equal rows keep their order: by extension, the two .bin files stay
    // as listed whichever way.
    EXPECT_EQ(List("1.0", {"Extension", "Filename"}, {"--sort", "Extension"}),
              "Extension\tFilename\nbin\tbig.bin\nbin\tmid.bin\n" + std::string(havePe ? "exe\tapp.exe\n" : "") +
                  "tmp\tNOT(*.tmp)\ntxt\tgone.txt\n");
    // The second click turns the order of the extensions round but not that of equal rows, so
    // reversing the sorted list would not do: it would put mid.bin before big.bin.
    EXPECT_EQ(List("1.0", {"Extension", "Filename"}, {"--sort", "Extension", "--sort", "Extension"}),
              "Extension\tFilename\ntxt\tgone.txt\ntmp\tNOT(*.tmp)\n" + std::string(havePe ? "exe\tapp.exe\n" : "") +
                  "bin\tbig.bin\nbin\tmid.bin\n");
    EXPECT_EQ(Run({"list-files", project, "1.0", "--sort", "Nothing"}).exitCode, 1u);
    EXPECT_EQ(Run({"list-files", project, "1.0", "--columns"}).exitCode, 64u);
    EXPECT_EQ(Saved(), before);  // list-files writes nothing
}

TEST_F(FileListTool, SettingsFromThePreviousVersionUnderBothOrders) {
    const std::string app = Make("new/app.exe");
    auto clip = [this](const std::string& name, const std::string& flags) {
        const std::string path = Host(name);
        EXPECT_TRUE(qvtest::WriteHostFile(path, "<KLN7_CB_FILES><FileData><FileName>app.exe</FileName><Source>" +
                                                    Win("old") + "</Source><Dest>%AppFolder%</Dest>" + flags +
                                                    "</FileData></KLN7_CB_FILES>"));
        return path;
    };
    // The two flags tell the neighbours apart: Keyfile can reach 1.1 from 1.0 alone, Force Install
    // from 1.2 alone. Both clips name the folder "old", while the file added later lies in "new".
    const std::string keyed = clip("keyed.xml", "<Key>1</Key>"), forced = clip("forced.xml", "<ForceInstall>1</ForceInstall>");
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        // The user's preferences put the newest version first or last.
        const std::string prefs = folders.UserDataHost("Preferences.xml");
        std::string text = qvtest::ReadHostFile(prefs);
        // Whichever value the file holds, it ends up as order. With order 1, a 0 becomes 1 in the
        // first pass and the second pass replaces that 1 with itself. The check after the loop
        // fails if the element was not there at all.
        for (const char* from : {"<VersionOrder>0</VersionOrder>", "<VersionOrder>1</VersionOrder>"}) {
            const size_t at = text.find(from);
            if (at != std::string::npos)
                text.replace(at, std::string(from).size(),
                             "<VersionOrder>" + std::to_string(order) + "</VersionOrder>");
        }
        ASSERT_NE(text.find("<VersionOrder>" + std::to_string(order) + "</VersionOrder>"), std::string::npos);
        ASSERT_TRUE(qvtest::WriteHostFile(prefs, text));

        // Made again after the preferences are written, since the order of the versions is settled
        // when the project is created. It also replaces the project of the round before, with its
        // entries.
        ASSERT_EQ(Run({"new", project}).exitCode, 0u);
        Edit({"paste-files", "1.0", keyed});
        Edit({"paste-files", "1.2", forced});
        Edit({"add-files", "1.1", "--mode", "0", app});
        // Either way the project lists its versions so that 1.0 comes
        // before 1.1: the settings are 1.0's, never 1.2's.
        EXPECT_EQ(List("1.1", {"Filename", "Keyfile", "Force Install", "Source"}),
                  "Filename\tKeyfile\tForce Install\tSource\napp.exe\tTRUE\t\t" + Win("new") + "\n");
        const std::string saved = Saved();
        // Shows that the preference took effect: 1.0 is saved before 1.2 with order 0, and after
        // it with order 1.
        EXPECT_LT(saved.find(order ? "<VersionName>1.2" : "<VersionName>1.0"),
                  saved.find(order ? "<VersionName>1.0" : "<VersionName>1.2"));
    }
}
