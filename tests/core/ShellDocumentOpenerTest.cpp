/*
 * Checks how a document is handed to the system shell and how failures reach the user. A recording
 * service plays both the shell and the message prompt, so each test sees which verbs were tried
 * and what was shown. A missing file is caught before the shell is asked; otherwise the open verb
 * is tried first and an empty verb after it fails. The error text stays available from the opener
 * whether or not a prompt appears.
 */
#include "core/ShellDocumentOpener.h"

#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::platform;

class ShellDocumentOpenerTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    // Declared ahead of installed, which holds its address and so has to be destroyed first.
    RecordingServices prompt;  // also the shell opener
    ScopedServices installed{&prompt};
    using Open = std::pair<std::string, std::string>;  // verb, path
};

TEST_F(ShellDocumentOpenerTest, AMissingFileIsReportedWithTheDefaultTitle) {
    CShellDocumentOpener o;
    std::string path = dir.winPath("Docs\\User's Guide.pdf");
    // The empty title is replaced by "PDF Document" in the prompt.
    EXPECT_FALSE(o.Open(path, ""));
    EXPECT_EQ(o.GetLastErrorText(), "File not found: " + path);
    ASSERT_EQ(prompt.prompts.size(), 1u);
    EXPECT_EQ(prompt.prompts[0].text, "Failed to open PDF Document:\r\n\r\nFile not found: " + path);
    EXPECT_EQ(prompt.prompts[0].caption, "Error");
    EXPECT_EQ(prompt.prompts[0].icon, PromptIcon::Warning);
    // The shell was never asked, so the message comes from the opener's own check for the file.
    EXPECT_TRUE(prompt.shellOpens.empty());
}

TEST_F(ShellDocumentOpenerTest, OpensAnExistingDocument) {
    qvtest::WriteHostFile(dir.hostPath("guide.pdf"), "%PDF");
    CShellDocumentOpener o;
    EXPECT_TRUE(o.Open(dir.winPath("guide.pdf"), "Quorvane User's Guide"));
    EXPECT_EQ(prompt.shellOpens, (std::vector<Open>{{"open", dir.winPath("guide.pdf")}}));
    EXPECT_TRUE(prompt.prompts.empty());
    EXPECT_EQ(o.GetLastErrorText(), "");
}

TEST_F(ShellDocumentOpenerTest, TriesTheDefaultVerbThenExplainsTheFailure) {
    // The file has to exist, or the opener would stop before reaching the shell.
    qvtest::WriteHostFile(dir.hostPath("guide.pdf"), "%PDF");
    prompt.shellOpenResult = kShellNoAssociation;
    CShellDocumentOpener o;
    // Passing false suppresses the prompt; the reason is then only available through
    // GetLastErrorText.
    EXPECT_FALSE(o.Open(dir.winPath("guide.pdf"), "Quorvane User's Guide", false));
    const std::string path = dir.winPath("guide.pdf");
    EXPECT_EQ(prompt.shellOpens, (std::vector<Open>{{"open", path}, {"", path}}));
    EXPECT_EQ(o.GetLastErrorText(), CShellDocumentOpener::ErrorTextForShellResult(31));
    EXPECT_TRUE(prompt.prompts.empty());

    // Without the third argument the same failure does prompt, with the given title in the first
    // line.
    EXPECT_FALSE(o.Open(dir.winPath("guide.pdf"), "Quorvane User's Guide"));
    ASSERT_EQ(prompt.prompts.size(), 1u);
    EXPECT_EQ(prompt.prompts[0].text, "Failed to open Quorvane User's Guide:\r\n\r\n" + o.GetLastErrorText());
}

TEST(ShellDocumentOpener, ErrorTexts) {
    // Codes with the same cause share a text, such as 0 and 8 or 2 and 3. Numbers without a text
    // of their own give "Unknown", on both sides of the range.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "The operating system is out of memory or resources."},
        {8, "The operating system is out of memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified file was not found."},
        {5, "You do not have access permission to open that file."},
        {11, "The .exe file is invalid (non-Win32\xC2\xAE .exe or error in .exe image)."},
        {26, "The document is already in use and is locked by another user."},
        {28, "DDE Error"},
        {30, "DDE Error"},
        {1, "Unknown"},
        {32, "Unknown"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(CShellDocumentOpener::ErrorTextForShellResult(code), text) << code;
    for (uint32_t code : {27u, 31u}) {
        std::string t = CShellDocumentOpener::ErrorTextForShellResult(code);
        // rfind with position 0 can match only at the start, so this checks the beginning of the
        // message and leaves the rest of the address open.
        EXPECT_EQ(t.rfind("Windows cannot find a PDF file viewer on your system.\r\n"
                          "You can download Adobe Acrobat Reader for free from:\r\nhttps://", 0),
                  0u);
    }
}
