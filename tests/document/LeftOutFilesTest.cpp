// What Add Files leaves out of a version, told once the operation ended.

#include "DocumentTestSupport.h"

#include "document/DesignViewModel.h"
#include "document/LeftOutFiles.h"
#include "core/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;

size_t CountOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// A folder tree added with its subfolders holds a name with a line break,
// one with a backslash, a name of 255 bytes and a file whose path reaches
// 260 characters: the version takes the other files, and once Add Files
// ended each left-out file is a warning of the services (the Output pane
// in the windows) and the one message names each with why. Nothing is said
// while the files are added.
TEST(LeftOutFiles, AddFilesNamesEveryFileItLeftOutInOneMessage) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    doc.Versions.push_back(std::move(version));
    doc.ResetUndoHistory();
    auto& services = folders.services;
    services.prompts.clear();

    const std::string tree = folders.tmp.winPath("tree");
    const std::string deep = tree + "\\sub\\";
    const std::string tooLong = std::string(260 - deep.size() - 4, 'l') + ".txt";
    const std::string huge = std::string(251, 'h') + ".txt";
    struct LeftOut {
        std::string host;  // below tree
        std::string said;
    };
    const std::string unsafe = "\" is left out of the folder listing: a Windows path cannot hold its name";
    const LeftOut cases[] = {
        {"line\nbreak.txt", folders.tmp.hostPath("tree/line\\x0Abreak.txt") + unsafe},
        {"back\\slash.txt", folders.tmp.hostPath("tree/back\\slash.txt") + unsafe},
        {huge, tree + "\\" + huge + "\" is left out of the folder listing: its path has " +
                   std::to_string(tree.size() + 1 + huge.size()) + " characters, 259 at most are allowed"},
        {"sub/" + tooLong,
         deep + tooLong + "\" is left out of the folder listing: its path has 260 characters, 259 at most are allowed"},
    };
    for (const char* kept : {"a.txt", "sub/b.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath(std::string("tree/") + kept), "k"));
    for (const LeftOut& c : cases) ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath("tree/" + c.host), "x"));

    CDesignViewModel model(doc, "1.0");
    CLeftOutFiles leftOut;
    model.AddFilesFromDialog(2, {tree + "\\All Files in Tree"});
    std::vector<std::string> added;
    for (const auto& e : doc.FindVersion("1.0")->Files) added.push_back(e->FileName);
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(services.warnings.empty());
    EXPECT_TRUE(services.prompts.empty());

    leftOut.Tell("Files Left Out");
    ASSERT_EQ(services.warnings.size(), 4u);
    ASSERT_EQ(services.prompts.size(), 1u);
    const qv::platform::PromptRequest& message = services.prompts[0];
    EXPECT_EQ(message.caption, "Files Left Out");
    EXPECT_EQ(message.icon, qv::platform::PromptIcon::Warning);
    EXPECT_EQ(message.text.rfind("4 files were left out:\r\n\r\n", 0), 0u) << message.text;
    // The Output pane's lines are whole; a line of the message keeps the
    // start and the end of its path and the reason whole.
    for (const LeftOut& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string line = "\"" + c.said;
        EXPECT_EQ(std::count(services.warnings.begin(), services.warnings.end(), line), 1);
        const std::string end = line.substr(line.find("\" is left out") - 12);
        ASSERT_EQ(CountOf(message.text, end), 1u) << message.text;
        const size_t at = message.text.find(end);
        const size_t start = message.text.rfind("\r\n", at) + 2;
        EXPECT_EQ(message.text.substr(start, 12), line.substr(0, 12));
        EXPECT_EQ(message.text.find("\r\n", at), message.text.size() == at + end.size() ? std::string::npos
                                                                                      : at + end.size());
    }
    for (size_t at = 0, end; at < message.text.size(); at = end + 2) {
        end = std::min(message.text.find("\r\n", at), message.text.size());
        EXPECT_LE(end - at, CLeftOutFiles::kMessageLine) << message.text.substr(at, end - at);
    }

    leftOut.Tell("Files Left Out");  // told once
    EXPECT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.warnings.size(), 4u);
}

// Thousands of files left out make one message all the same: its first
// lines name the first ones, the rest are counted and named in the Output
// pane; an operation that left nothing out says nothing.
TEST(LeftOutFiles, OneMessageHowManyEverAndNoneForNothing) {
    std::vector<std::string> many;
    for (int i = 0; i < 2500; ++i) many.push_back("\"f" + std::to_string(i) + "\" is left out");
    const std::string text = CLeftOutFiles::MessageText(many);
    EXPECT_EQ(CountOf(text, " is left out"), CLeftOutFiles::kShownInMessage);
    EXPECT_NE(text.find("\r\n\"f9\" is left out\r\n\r\n... and 2490 more, each named in the Output pane."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.rfind("2500 files were left out:", 0), 0u);
    EXPECT_EQ(CLeftOutFiles::MessageText({"\"one\" is left out"}), "1 file was left out:\r\n\r\n\"one\" is left out");
    // A path of two-byte characters is cut between characters.
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "\xC3\xA9";
    for (const std::string& tail : {std::string(".txt"), std::string("x.txt")}) {
        SCOPED_TRACE(tail);
        const std::string shortened =
            CLeftOutFiles::MessageText({"\"Z:\\" + wide + tail + "\" is left out of the folder listing"});
        EXPECT_TRUE(qv::text::IsValidUtf8(shortened));
        EXPECT_LE(shortened.size() - shortened.find("\r\n\r\n") - 4, CLeftOutFiles::kMessageLine);
        EXPECT_NE(shortened.find("\r\n\"Z:\\\xC3\xA9"), std::string::npos) << shortened;
        EXPECT_NE(shortened.find("...\xC3\xA9"), std::string::npos) << shortened;
        EXPECT_NE(shortened.find("\xC3\xA9" + tail + "\" is left out of the folder listing"), std::string::npos);
    }

    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    {
        CLeftOutFiles nothing;
        nothing.Tell("Files Left Out");
    }
    {
        CLeftOutFiles thousands;
        for (const std::string& w : many) qv::platform::Warn(w);
        thousands.Tell("Files Left Out");
    }
    EXPECT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.warnings, many);
}

} // namespace
