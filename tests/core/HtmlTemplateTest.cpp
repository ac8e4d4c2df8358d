/*
 * Takes an HTML template through its whole course: load it, fill the fields, insert rows, save the
 * page and hand it to the desktop for opening or printing. The page text lives in the
 * CHtmlTemplate object, and each step works on what the step before left there. Files are written
 * through host paths and passed to the code as Windows paths in the same temporary folder.
 * Recording services take the place of the desktop, so the tests can count what was handed over.
 */
#include "core/HtmlTemplate.h"
#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {
// The title marker appears in two spellings to test matching without case, and Missing is never
// filled. The line break before the closing *--> belongs to the row text, so each inserted row
// ends its own line.
const char kPage[] =
    "<html><title><!--*title*--></title>\r\n"
    "<h1><!--*Title*--></h1><p><!--*Missing*--></p>\r\n"
    "<table>\r\n"
    "<!--*REPEAT:Files=<tr><td>*Name*</td><td>*size*</td><td>*Date*</td></tr>\r\n*-->\r\n"
    "</table></html>\r\n";
} // namespace

TEST(HtmlTemplate, FillsFieldsAndRowsAndSaves) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("report.htm"), kPage));
    CHtmlTemplate h;
    h.m_templatePath = t.winPath("report.htm");
    ASSERT_TRUE(h.LoadTemplate());
    EXPECT_EQ(h.GetText(), kPage);

    // Both spellings of the marker are replaced. The value holds the marker itself, so the search
    // has to go on behind the inserted text; scanning it again would never end.
    h.ReplaceField("TITLE", "Report <!--*TITLE*-->");  // the value is inserted once
    const std::string row = h.GetRepeatBlock("Files");
    EXPECT_EQ(row, "<tr><td>*Name*</td><td>*size*</td><td>*Date*</td></tr>\r\n");
    // Block names are compared with case, unlike field and cell names; an unknown name gives an
    // empty string.
    EXPECT_EQ(h.GetRepeatBlock("FILES"), "");
    EXPECT_EQ(h.GetRepeatBlock("Other"), "");

    h.InsertRepeat(row, {{"name", "a.exe"}, {"Size", "10"}}, "Files");
    // Name turns the first cell into *size*, then Size replaces both occurrences in the row,
    // giving 20 twice.
    h.InsertRepeat(row, {{"Name", "*size*"}, {"Size", "20"}}, "Files");
    // Inserted before the marker in call order; the block stays; a
    // placeholder no cell fills is kept. Cells apply in list order, so a
    // later placeholder also matches what an earlier value brought in.
    const std::string expected =
        "<html><title>Report <!--*TITLE*--></title>\r\n"
        "<h1>Report <!--*TITLE*--></h1><p><!--*Missing*--></p>\r\n"
        "<table>\r\n"
        "<tr><td>a.exe</td><td>10</td><td>*Date*</td></tr>\r\n"
        "<tr><td>20</td><td>20</td><td>*Date*</td></tr>\r\n"
        "<!--*REPEAT:Files=<tr><td>*Name*</td><td>*size*</td><td>*Date*</td></tr>\r\n*-->\r\n"
        "</table></html>\r\n";
    EXPECT_EQ(h.GetText(), expected);

    h.m_outputPath = t.winPath("out.htm");
    ASSERT_TRUE(h.Save());
    EXPECT_EQ(ReadHostFile(t.hostPath("out.htm")), expected);
}

// Without a REPEAT marker of that name the row is put at the very start of the text. A block that
// is never closed counts as no block.
TEST(HtmlTemplate, RowWithoutMarkerGoesFirst) {
    CHtmlTemplate h;
    h.SetText("<p>body</p>");
    h.InsertRepeat("<i>*k*</i>", {{"K", "v"}}, "Rows");
    EXPECT_EQ(h.GetText(), "<i>v</i><p>body</p>");
    h.SetText("<!--*REPEAT:Rows=no end");
    EXPECT_EQ(h.GetRepeatBlock("Rows"), "");
}

TEST(HtmlTemplate, ReplaceFirstNoCase) {
    std::string s = "aXbxc";
    EXPECT_TRUE(CHtmlTemplate::ReplaceFirstNoCase(s, "x", "--"));
    EXPECT_EQ(s, "a--bxc");
    // The last argument is the index to start from: in "a--bxc" the x stands at 4, so a search
    // from 3 finds it.
    EXPECT_TRUE(CHtmlTemplate::ReplaceFirstNoCase(s, "X", "+", 3));
    EXPECT_EQ(s, "a--b+c");
    EXPECT_FALSE(CHtmlTemplate::ReplaceFirstNoCase(s, "x", "+"));
    // An empty search text matches nothing, and a start beyond the end returns false instead of
    // throwing.
    EXPECT_FALSE(CHtmlTemplate::ReplaceFirstNoCase(s, "", "+"));
    EXPECT_FALSE(CHtmlTemplate::ReplaceFirstNoCase(s, "c", "+", 99));
    EXPECT_EQ(s, "a--b+c");
}

// The limit of 2000000 bytes is inclusive. Codes are 0 for success, 1 for a missing file, 2 for a
// folder, 3 for a file that is too big.
TEST(HtmlTemplate, LoadLimitsAndFailures) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("max.htm"), std::string(2000000, 'a')));
    ASSERT_TRUE(WriteHostFile(t.hostPath("big.htm"), std::string(2000001, 'a')));
    std::string text = "kept";
    EXPECT_EQ(CHtmlTemplate::LoadTextFile(t.winPath("big.htm"), text), 3);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(CHtmlTemplate::LoadTextFile(t.winPath("none.htm"), text), 1);
    EXPECT_EQ(CHtmlTemplate::LoadTextFile(t.win(), text), 2);
    EXPECT_EQ(CHtmlTemplate::LoadTextFile(t.winPath("max.htm"), text), 0);
    EXPECT_EQ(text.size(), 2000000u);

    CHtmlTemplate h;
    h.SetText("before");
    h.m_templatePath = t.winPath("big.htm");
    // A failed load leaves the text the object already had.
    EXPECT_FALSE(h.LoadTemplate());
    EXPECT_EQ(h.GetText(), "before");
}

TEST(HtmlTemplate, TemplateIsReadAsText) {
    // UTF-16 with its zero bytes, and a zero byte in an 8-bit template.
    TempDir t;
    // The length is given because a plain literal would end at the first zero byte: 2 bytes of
    // byte order mark and 8 characters of 2 bytes make 18.
    ASSERT_TRUE(WriteHostFile(t.hostPath("u16.htm"),
                              std::string("\xFF\xFE<\0b\0>\0\xE9\0<\0/\0b\0>\0", 18)));
    ASSERT_TRUE(WriteHostFile(t.hostPath("zero.htm"), std::string("a\0<!--*x*-->", 12)));
    CHtmlTemplate h;
    h.m_templatePath = t.winPath("u16.htm");
    ASSERT_TRUE(h.LoadTemplate());
    EXPECT_EQ(h.GetText(), "<b>\xC3\xA9</b>");
    h.m_templatePath = t.winPath("zero.htm");
    ASSERT_TRUE(h.LoadTemplate());
    // The marker lies behind the zero byte, so the replacement must work by length and not stop at
    // the zero.
    h.ReplaceField("X", "v");
    EXPECT_EQ(h.GetText(), std::string("a\0v", 3));
}

TEST(HtmlTemplate, SaveAndOpenOrPrintHandsThePageOver) {
    TempDir t;
    CHtmlTemplate h;
    h.SetText("<p/>");
    h.m_outputPath = t.winPath("page.htm");
    qv::platform::RecordingServices shell;
    // The recorder has to be in place before the first hand-over and is declared first, so it
    // outlives the scope that refers to it.
    qv::platform::ScopedServices scope(&shell);
    EXPECT_TRUE(h.SaveAndOpen());
    EXPECT_TRUE(h.SaveAndPrint());
    ASSERT_EQ(shell.shellOpens.size(), 1u);
    EXPECT_EQ(shell.shellOpens[0], (std::pair<std::string, std::string>{"open", h.m_outputPath}));
    EXPECT_EQ(shell.printed, std::vector<std::string>{h.m_outputPath});

    // The desktop refuses: false, and the page is still written.
    shell.shellOpenResult = qv::platform::kShellNoAssociation;
    shell.printResult = false;
    // A fresh path makes sure the page read below was written by these refused calls and not by
    // the earlier ones.
    h.m_outputPath = t.winPath("again.htm");
    EXPECT_FALSE(h.SaveAndOpen());
    EXPECT_FALSE(h.SaveAndPrint());
    EXPECT_EQ(ReadHostFile(t.hostPath("again.htm")), "<p/>");
    // Refused requests are recorded too, so each count rises from 1 to 2.
    EXPECT_EQ(shell.shellOpens.size(), 2u);
    EXPECT_EQ(shell.printed.size(), 2u);

    // A failed save hands nothing over.
    h.m_outputPath = t.winPath("no\\dir\\page.htm");
    EXPECT_FALSE(h.SaveAndOpen());
    EXPECT_FALSE(h.SaveAndPrint());
    EXPECT_EQ(shell.shellOpens.size(), 2u);
    EXPECT_EQ(shell.printed.size(), 2u);
}

TEST(HtmlTemplate, WriteTextFileCodes) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("old.htm"), "old"));
    EXPECT_EQ(CHtmlTemplate::WriteTextFile(t.winPath("old.htm"), "new"), 0);
    EXPECT_EQ(ReadHostFile(t.hostPath("old.htm")), "new");
    // A missing folder is not created; the write reports 1.
    EXPECT_EQ(CHtmlTemplate::WriteTextFile(t.winPath("missing\\x.htm"), "new"), 1);
}
