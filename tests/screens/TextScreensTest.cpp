// The browser logic of the scrolling text and the model step of the text
// screens' layout: texts from the messages, the file with its error texts,
// the licence buttons from Checked.

#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenScrollingText.h"
#include "screens/KLNScreenStaticText.h"

#include "FakePreviewHost.h"
#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace screentest;

namespace {

// A project context that knows one variable and turns %Product% into Demo. It works on the whole
// std::string, so zero bytes inside the text survive the expansion.
struct VarContext : IProjectContext {
    std::string ExpandSessionVars(const std::string& t) override {
        std::string s = t;
        // The search restarts at the front each time and still ends, because the replacement does
        // not contain the marker.
        for (size_t p; (p = s.find("%Product%")) != std::string::npos;) s.replace(p, 9, "Demo");
        return s;
    }
};

// Gives the screen one default language and selects it. The tests call this before they set
// messages, and the 9 in Primary must match the one passed to SelectLanguage. The screen owns the
// language file after the move.
void AddEnglish(CKLNScreenBase& s) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = "English";
    f->Language.Primary = 9;
    f->Language.Default = 1;
    s.Languages.push_back(std::move(f));
    s.MsgStore.SelectLanguage(9, {});
}

// "file:///Z:/..." for a Windows path.
std::string FileUrl(std::string winPath) {
    // Only the separators change and nothing is percent-encoded, so a caller that needs a blank in
    // the name passes %20 itself.
    for (char& c : winPath)
        if (c == '\\') c = '/';
    return "file:///" + winPath;
}

} // namespace

// ---------------------------------------------------------------- browser

TEST(BrowserText, WhatIsAUrlAndWhichFileItNames) {
    // A scheme needs at least two characters, starts with a letter and may go on with digits,
    // plus, minus and dot, but no underscore. The two-character minimum keeps drive letters out:
    // C:\x.htm is a path. The scheme comes back in lower case. Only file URLs yield a path, with
    // the fragment cut off and valid percent codes decoded, while a broken one such as %zz stays
    // as written.
    const struct {
        const char* text;
        bool url;
        const char* scheme;
        const char* path;
    } cases[] = {
        {"C:\\x.htm", false, "", ""},          // a drive letter is no scheme
        {"a:b", false, "", ""},
        {"", false, "", ""},
        {"no colon here", false, "", ""},
        {"1ab:x", false, "", ""},
        {"a_b:x", false, "", ""},
        {"ab:c", true, "ab", ""},
        {"x+y-z.9:q", true, "x+y-z.9", ""},
        {"HTTP://example.com/a", true, "http", ""},
        {"about:blank", true, "about", ""},
        {"file:///C:/My%20Docs/a.htm", true, "file", "C:\\My Docs\\a.htm"},
        {"FILE://C:\\x.htm", true, "file", "C:\\x.htm"},
        {"file:/C:/x.htm", true, "file", "C:\\x.htm"},
        {"file:C:\\x.htm", true, "file", "C:\\x.htm"},
        {"file://localhost/C:/x.htm", true, "file", "C:\\x.htm"},
        {"file://server/share/a.htm", true, "file", "\\\\server\\share\\a.htm"},
        {"file:////server/share/a.htm", true, "file", "\\\\server\\share\\a.htm"},
        {"file:///C:/a.htm#part", true, "file", "C:\\a.htm"},
        {"file:///C:/100%25.htm", true, "file", "C:\\100%.htm"},
        {"file:///C:/bad%zz.htm", true, "file", "C:\\bad%zz.htm"},
    };
    for (const auto& c : cases) {
        // The dashes make sure that an empty result was really written: for "ab:c" the path must
        // change from "-" to "".
        std::string scheme = "-", path = "-";
        EXPECT_EQ(CKLNCtrlScrollingText::ParseUrl(c.text, scheme, path), c.url) << c.text;
        // What the two outputs hold for a text that is no URL is left open.
        if (!c.url) continue;
        EXPECT_EQ(scheme, c.scheme) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
}

TEST(BrowserText, TheBrowserGoesWhereTheControlSays) {
    ScopedFakeHost fake;
    qvtest::TempDir dir;
    // The file name holds a blank while its URL spells it %20, so the existence check succeeds
    // only if the path is decoded first.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("page one.htm"), "<html/>"));
    const std::string page = dir.winPath("page one.htm");
    const std::string pageUrl = FileUrl(dir.winPath("page%20one.htm"));
    const std::string missingUrl = FileUrl(dir.winPath("gone.htm"));
    CKLNScreenBase screen;
    int parent = 0;

    // With SpecifyType 1 the browser starts on a blank page and the text follows later. With 0 it
    // goes to FilePath, except that a file URL naming no existing file falls back to the blank
    // page; a web address is not checked this way. Design mode does not navigate to the file but
    // shows a line telling which one would appear.
    const struct {
        int32_t specifyType;
        int32_t designMode;
        std::string filePath;
        std::string navigated;
        std::string html;  // shown at creation
    } cases[] = {
        {1, 0, "", "about:blank", ""},
        {1, 1, "", "about:blank", ""},
        {0, 0, page, page, ""},                       // a path is taken as there
        {0, 0, pageUrl, pageUrl, ""},
        {0, 0, missingUrl, "about:blank", ""},
        {0, 0, "https://example.com/terms", "https://example.com/terms", ""},
        {0, 1, pageUrl, "about:blank", "Control will display: " + pageUrl},
    };
    for (const auto& c : cases) {
        CKLNCtrlScrollingText text;
        text.ID = 400;
        text.IsHTML = 1;
        text.SpecifyType = c.specifyType;
        text.DesignMode = c.designMode;
        text.FilePath = c.filePath;
        text.DisplayText = "<b>terms</b>";
        ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
        FakeWindow* w = fake.host.Last();
        EXPECT_EQ(w->navigated, c.navigated) << c.filePath;
        EXPECT_EQ(w->html, c.html) << c.filePath;
        // HtmlPending marks a specified text that still waits for the blank page to finish
        // loading.
        EXPECT_EQ(text.HtmlPending, c.specifyType == 1 ? 1 : 0);
        // In design mode the notice also replaces the control's own text, not just what the
        // browser shows.
        if (c.designMode && c.specifyType == 0) {
            EXPECT_EQ(text.DisplayText, c.html);
        }
    }

    // A specified text is shown once the blank page is complete.
    CKLNCtrlScrollingText text;
    // SpecifyType keeps its default here, which acts like 1.
    text.ID = 400;
    text.IsHTML = 1;
    text.DisplayText = "<b>terms</b>";
    ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
    FakeWindow* w = fake.host.Last();
    EXPECT_FALSE(w->shown);
    // Called by hand in place of the browser's event. It wraps the text in html tags, clears
    // HtmlPending and makes the window visible, which stayed hidden until now.
    text.OnDocumentComplete();
    EXPECT_EQ(text.HtmlPending, 0);
    EXPECT_EQ(w->html, "<html>\r\n<b>terms</b>\r\n</html>");
    EXPECT_TRUE(w->shown);
    // Emptied so that a second write would be noticed.
    w->html.clear();
    text.OnDocumentComplete();  // only once
    EXPECT_EQ(w->html, "");
}

TEST(BrowserText, SetTextOfAFileControlShowsOrNavigates) {
    ScopedFakeHost fake;
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.htm"), "<html/>"));
    const std::string url = FileUrl(dir.winPath("a.htm"));
    const std::string backslashUrl = "file://" + dir.winPath("a.htm");
    CKLNScreenBase screen;
    int parent = 0;

    // Text that is no URL goes to the browser as HTML, even if it is the path of an existing file.
    // A usable URL is navigated to and remembered in FilePath. A file URL that names no existing
    // file navigates to an empty address and leaves FilePath alone.
    const struct {
        std::string text;
        std::string html, navigated, filePath;  // "-": untouched
    } cases[] = {
        {"Some <i>words</i>", "Some <i>words</i>", "-", "old"},  // no URL: shown as it is
        {dir.winPath("a.htm"), dir.winPath("a.htm"), "-", "old"},
        {"https://example.com", "-", "https://example.com", "https://example.com"},
        {url, "-", url, url},
        {backslashUrl, "-", backslashUrl, backslashUrl},
        {FileUrl(dir.winPath("missing.htm")), "-", "", "old"},
        {url + "%00.txt", "-", "", "old"},  // a zero byte names no file
    };
    for (const auto& c : cases) {
        CKLNCtrlScrollingText text;
        text.ID = 400;
        text.IsHTML = 1;
        text.SpecifyType = 0;
        text.FilePath = "old";
        ASSERT_TRUE(text.CreateControlWindow(&parent, &screen, {}, {}));
        FakeWindow* w = fake.host.Last();
        // Creating the window has already filled both fields, so they are marked again before the
        // call under test. The dash tells untouched apart from an empty address.
        w->html = "-";
        w->navigated = "-";
        text.SetText(c.text);
        // The new text is kept in every case, even when the file it names is missing.
        EXPECT_EQ(text.DisplayText, c.text);
        EXPECT_EQ(w->html, c.html) << c.text;
        EXPECT_EQ(w->navigated, c.navigated) << c.text;
        EXPECT_EQ(text.FilePath, c.filePath) << c.text;
    }
}

// ---------------------------------------------------------------- text screens

namespace {

// The text file cases: what the file holds and what the body shows (with
// PATH standing for the path).
struct FileCase {
    // Serves as the file name in the temporary folder as well.
    const char* name;
    // Puts the file, folder or pipe in place at the given host path; the missing case creates
    // nothing.
    std::function<void(const std::string& host)> make;
    std::string expected;  // for the scrolling text screen; "*" expanded like the file
};

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// word is not expanded again. The searched text must not be empty, or the loop would never end.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
    return s;
}

std::vector<FileCase> FileCases() {
    // Exactly the largest size that is still read; the next case adds one byte and must be
    // refused. The lambdas capture the string by copy because they outlive this function.
    std::string limit(kTextFileMaxBytes, 'a');
    // The explicit lengths keep the zero byte inside the strings. Expansion shortens 15 bytes to
    // 10, as the 9 of %Product% become the 4 of Demo.
    return {
        {"small.txt", [](const std::string& h) { qvtest::WriteHostFile(h, std::string("For %Product%\0!", 15)); },
         std::string("For Demo\0!", 10)},
        {"limit.txt", [limit](const std::string& h) { qvtest::WriteHostFile(h, limit); }, limit},
        {"over.txt", [limit](const std::string& h) { qvtest::WriteHostFile(h, limit + "a"); },
         "Error: The specified file: 'PATH' is too large to read."},
        {"missing.txt", [](const std::string&) {}, "Error: The specified file: 'PATH' could not be found."},
        {"folder.txt", [](const std::string& h) { mkdir(h.c_str(), 0755); },
         "Error: The specified file: 'PATH' could not be opened."},
        // A pipe without a writer would block an open for ever.
        {"pipe.txt", [](const std::string& h) { mkfifo(h.c_str(), 0644); },
         "Error: The specified file: 'PATH' could not be opened."},
    };
}

} // namespace

// Runs each file case through a new screen. The body message is set as well, so the result also
// shows that the file, not the typed text, is used when SpecifyType is 0.
TEST(TextScreens, ScrollingTextScreenReadsItsFileWithVariablesExpanded) {
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    qvtest::TempDir dir;
    for (const FileCase& c : FileCases()) {
        c.make(dir.hostPath(c.name));
        CKLNScreenScrollingText s;
        AddEnglish(s);
        s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_BODY", "Typed for %Product%");
        s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE", dir.winPath(c.name));
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(s.FindControlById(400));
        ASSERT_NE(text, nullptr);
        // Has to be set before LoadLayoutTexts, which picks the source of the text by it.
        text->SpecifyType = 0;
        s.LoadLayoutTexts();
        EXPECT_EQ(text->FilePath, dir.winPath(c.name));
        // Failures appear as the displayed text itself, and they name the Windows path from the
        // message, not the host path.
        EXPECT_EQ(text->DisplayText, Replace(c.expected, "PATH", dir.winPath(c.name))) << c.name;
    }

    // A typed text leaves the path alone.
    CKLNScreenScrollingText s;
    AddEnglish(s);
    s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_BODY", "Typed for %Product%");
    s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE", dir.winPath("small.txt"));
    auto* text = dynamic_cast<CKLNCtrlScrollingText*>(s.FindControlById(400));
    // A marker value: the file message is set too, and it must not be copied into FilePath while
    // the text is typed.
    text->FilePath = "kept";
    s.LoadLayoutTexts();
    EXPECT_EQ(text->DisplayText, "Typed for Demo");
    EXPECT_EQ(text->FilePath, "kept");
}

// Same files as for the scrolling text screen, but variables in a licence file are not expanded;
// the error texts are the same.
TEST(TextScreens, LicenceScreenShowsItsFileAsItIs) {
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    qvtest::TempDir dir;
    for (const FileCase& c : FileCases()) {
        c.make(dir.hostPath(c.name));
        CKLNScreenLicenseAgreement s;
        AddEnglish(s);
        s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE", dir.winPath(c.name));
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(s.FindControlById(400));
        text->SpecifyType = 0;
        s.LoadLayoutTexts();
        std::string expected = Replace(c.expected, "PATH", dir.winPath(c.name));
        // Only this case contains a variable, so only its expectation differs: all 15 bytes come
        // back unchanged, zero byte included.
        if (std::string(c.name) == "small.txt") expected = std::string("For %Product%\0!", 15);
        EXPECT_EQ(text->DisplayText, expected) << c.name;
    }

    // An empty file message is a file that cannot be found.
    CKLNScreenLicenseAgreement s;
    AddEnglish(s);
    s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE", "");
    auto* text = dynamic_cast<CKLNCtrlScrollingText*>(s.FindControlById(400));
    text->SpecifyType = 0;
    s.LoadLayoutTexts();
    EXPECT_EQ(text->DisplayText, "Error: The specified file: '' could not be found.");
}

// Checked runs against intuition: 0 means that the agree button, 602, is selected, and 1 means
// disagree, 603.
TEST(TextScreens, LicenceButtonsShowTheirTextsAndChecked) {
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    ScopedFakeHost fake;
    for (int32_t checked : {0, 1}) {
        CKLNScreenLicenseAgreement s;
        AddEnglish(s);
        // The two button labels expected below come from these default messages.
        s.AddDefaultMessages(&s.Languages.front()->Messages);
        s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_BODY", "Terms of %Product%");
        s.MsgStore.SetMessage("IDS_CTRL_SCROLLTEXT_FILE", "C:\\terms.txt");
        s.Checked = checked;
        s.LoadLayoutTexts();
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(s.FindControlById(400));
        auto* agree = dynamic_cast<CKLNCtrlRadioButton*>(s.FindControlById(602));
        auto* disagree = dynamic_cast<CKLNCtrlRadioButton*>(s.FindControlById(603));
        EXPECT_EQ(text->DisplayText, "Terms of Demo");
        // Unlike the scrolling text screen, this one copies the file message into FilePath even
        // though the text is typed.
        EXPECT_EQ(text->FilePath, "C:\\terms.txt");
        EXPECT_EQ(agree->Label, "I agree to the terms of this license agreement");
        EXPECT_EQ(disagree->Label, "I do not agree to the terms of this license agreement");
        EXPECT_EQ(agree->CheckedState, checked == 0 ? 1 : 0);
        EXPECT_EQ(disagree->CheckedState, checked == 0 ? 0 : 1);

        // The choice made in the preview windows comes back to Checked.
        int parent = 0;
        s.CreateControlWindows(&parent, {}, {});
        EXPECT_EQ(fake.host.WindowOf(602)->checked, checked == 0);
        // Flips the agree window to the opposite state. Starting from Checked 0 it was on, goes
        // off, and Checked must end as 1.
        fake.host.WindowOf(602)->checked = checked != 0;
        // Closing the windows is the step that carries the choice back into Checked, so the check
        // has to come after it.
        s.DestroyControlWindows();
        EXPECT_EQ(s.Checked, checked == 0 ? 1 : 0);
    }

    // Without the agreement text nothing changes.
    CKLNScreenLicenseAgreement s;
    AddEnglish(s);
    // A label unlike the existing one, so that any update of the button would show.
    s.MsgStore.SetMessage("IDS_CTRL_RADIOBTN_AGREE", "Yes");
    // Relies on the order in which the screen adds its controls; the assertion after it confirms
    // that the right one is gone.
    s.Controls.erase(s.Controls.begin() + 4);  // the agreement text, after the four buttons
    ASSERT_EQ(s.FindControlById(400), nullptr);
    s.LoadLayoutTexts();
    EXPECT_NE(dynamic_cast<CKLNCtrlRadioButton*>(s.FindControlById(602))->Label, "Yes");
}

// Variables are expanded, but an ampersand stays an ordinary character. For that the screen turns
// UsePrefix off, as otherwise the mark would be taken as a mnemonic and not shown.
TEST(TextScreens, StaticTextScreenTakesItsTextsWithoutMnemonics) {
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    CKLNScreenStaticText s;
    AddEnglish(s);
    s.MsgStore.SetMessage("IDS_CTRL_STATICTEXT_BODY", "Welcome to &%Product%");
    s.MsgStore.SetMessage("IDS_CTRL_HEADINGTEXT_BODY", "&Title");
    auto* body = dynamic_cast<CKLNCtrlStaticText*>(s.FindControlById(200));
    auto* heading = dynamic_cast<CKLNCtrlStaticText*>(s.FindControlById(300));
    // Switched on beforehand so that the zeros checked below can only come from LoadLayoutTexts.
    body->UsePrefix = 1;
    heading->UsePrefix = 1;
    s.LoadLayoutTexts();
    EXPECT_EQ(body->DisplayText, "Welcome to &Demo");
    EXPECT_EQ(heading->DisplayText, "&Title");
    EXPECT_EQ(body->UsePrefix, 0);
    EXPECT_EQ(heading->UsePrefix, 0);
}
