/*
 * Checks the popup model behind an auto-completing text control, without a window. Entries come
 * from a given list or from a folder scan, a text change or Filter narrows them to the shown rows,
 * and HandleKey moves the selection and returns the text to put into the control. The model keeps
 * its mode, entries and selection between calls, so many expectations here depend on the steps
 * before them.
 */
#include "controls/AutoCompleteModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;

TEST(AutoCompleteModel, Filtering) {
    CAutoCompleteModel m;
    m.SetCompletionStrings({"beta", "Alpha", "alphabet", "gamma", "ALPS"});
    // The entries come back sorted without regard to case; the start index in the cases below
    // counts in this order, so 0 is "Alpha".
    EXPECT_EQ(m.Entries(), (V{"Alpha", "alphabet", "ALPS", "beta", "gamma"}));
    // The return code does not tell whether the popup is up: "ph" in mode 1 gives 1 with no match.
    // -1 comes for an empty text and for start 9, which lies beyond the five entries. Mode 1
    // matches beginnings; 0x21 also finds "ph" inside "Alpha".
    struct { int32_t mode; int start; const char* text; int rc; V shown; } cases[] = {
        {1, -1, "al", 1, {"Alpha", "alphabet", "ALPS"}},
        {1, 0, "al", 1, {"alphabet", "ALPS"}},  // entries after the start index
        {1, -1, "ph", 1, {}},
        {0x21, -1, "ph", 1, {"Alpha", "alphabet"}},
        {1, -1, "", -1, {}},
        {1, 9, "a", -1, {}},
    };
    for (const auto& c : cases) {
        m.SetMode(c.mode);
        EXPECT_EQ(m.Filter(c.start, c.text), c.rc) << c.text;
        EXPECT_EQ(m.IsShown(), !c.shown.empty()) << c.text;
        if (!c.shown.empty()) { EXPECT_EQ(m.Shown(), c.shown) << c.text; }
    }
    m.SetMode(0x10);
    // Bit 0x01 reads back as set although the call passed 0x10 alone.
    EXPECT_EQ(m.Mode(), 0x11);
}

TEST(AutoCompleteModel, KeysCompleteWithWrap) {
    CAutoCompleteModel m;
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("item" + std::string(1, static_cast<char>('a' + i)));
    m.SetCompletionStrings(many);
    m.OnTextChanged("it", 2, true);
    ASSERT_TRUE(m.IsShown());
    EXPECT_EQ(m.VisibleRows(), 8);
    // The steps form one chain, each starting from the row the last one chose. Down and Up wrap
    // between "itema" and "iteml", while PageUp stops at the first row. PageDown moves by the 8
    // visible rows: index 0 to 8, "itemi".
    struct { AcKey key; const char* want; } steps[] = {
        {AcKey::Down, "itema"}, {AcKey::Up, "iteml"}, {AcKey::Down, "itema"}, {AcKey::PageDown, "itemi"},
        {AcKey::End, "iteml"}, {AcKey::Down, "itema"}, {AcKey::PageUp, "itema"}, {AcKey::Home, "itema"},
    };
    for (const auto& s : steps) {
        const auto r = m.HandleKey(s.key, false, "it", 2);
        EXPECT_TRUE(r.handled && r.textSet && r.notifyCompleted);
        EXPECT_EQ(r.text, s.want);
        EXPECT_EQ(r.selStart, static_cast<int64_t>(r.text.size()));
    }
    m.HandleKey(AcKey::End, false, "it", 2);
    // End selects index 11, and with 8 rows visible the first one is 11 - 8 + 1 = 4.
    EXPECT_EQ(m.FirstRow(), 4);
    // Left is passed on and leaves the popup open, which is why Enter is still handled on the next
    // line and closes it.
    EXPECT_FALSE(m.HandleKey(AcKey::Left, false, "it", 2).handled);
    EXPECT_TRUE(m.HandleKey(AcKey::Enter, false, "it", 2).handled);
    EXPECT_FALSE(m.IsShown());
    EXPECT_FALSE(m.HandleKey(AcKey::Down, false, "it", 2).handled);

    // 0x10: a navigation key in an empty control shows everything.
    m.SetMode(0x10);
    EXPECT_TRUE(m.HandleKey(AcKey::Down, false, "", 0).handled);
    EXPECT_EQ(m.Shown().size(), 12u);
    // The program setting the text hides the popup.
    m.OnTextChanged("x", 1, false);
    EXPECT_FALSE(m.IsShown());
}

TEST(AutoCompleteModel, WordCompletion) {
    CAutoCompleteModel m;
    m.SetMode(kAcWord);
    m.SetCompletionStrings({"%AppFolder%", "%AppDrive%", "%TempFolder%"});
    // separators are the owner's business; with none the whole text is a word
    m.OnTextChanged("%App", 4, true);
    EXPECT_EQ(m.Shown(), (V{"%AppDrive%", "%AppFolder%"}));
    m.SetMode(kAcWord | kAcPath);  // "\" separates words
    const std::string text = "C:\\x\\%Te\\tail";
    // The caret at 8 stands right behind "%Te", whose word starts at 5 after the second "\";
    // "\tail" behind the caret plays no part in the match.
    m.OnTextChanged(text, 8, true);
    ASSERT_EQ(m.Shown(), V{"%TempFolder%"});
    const auto r = m.HandleKey(AcKey::Down, true, text, 8);
    // the path mode takes precedence: whole text replaced, trailing "\" removed
    EXPECT_EQ(r.text, "%TempFolder%");
    m.SetMode(kAcWord);
    // A blank is no separator by itself, so the word around "cd" still starts at 0.
    EXPECT_EQ(m.FindWordStart("ab cd", 4), 0u);
}

TEST(AutoCompleteModel, FolderScan) {
    qvtest::TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("sub/one.txt"), "1");
    qvtest::WriteHostFile(dir.hostPath("sub/Two.dat"), "2");
    qvtest::WriteHostFile(dir.hostPath("sub/.hidden"), "h");
    qvtest::WriteHostFile(dir.hostPath("sub/inner/x"), "x");
    const std::string sub = dir.winPath("sub") + "\\";
    // ".hidden" is in none of the wanted lists. Folders carry a trailing "\", and kAcStartFolder
    // gives names without the folder in front.
    struct { int32_t mode; V want; } cases[] = {
        {kAcPath, {sub + "inner\\", sub + "one.txt", sub + "Two.dat"}},
        {kAcPath | kAcSkipFolders, {sub + "one.txt", sub + "Two.dat"}},
        {kAcPath | kAcSkipFiles, {sub + "inner\\"}},
        {kAcStartFolder, {"inner\\", "one.txt", "Two.dat"}},
    };
    for (const auto& c : cases) {
        CAutoCompleteModel m;
        m.SetMode(c.mode);
        m.ScanFolder(sub + "on");  // a name part: its folder is listed
        EXPECT_EQ(m.Entries(), c.want) << c.mode;
        EXPECT_EQ(m.LastFolder(), sub);
    }

    CAutoCompleteModel m;
    m.SetMode(kAcPath);
    m.OnTextChanged(sub, static_cast<int64_t>(sub.size()), true);
    EXPECT_EQ(m.Shown().size(), 3u);
    // The cached folder is not scanned again.
    qvtest::WriteHostFile(dir.hostPath("sub/three.txt"), "3");
    // "three.txt" would match "t" as well; its absence shows that the listing from before the file
    // was written is still in use.
    m.OnTextChanged(sub + "t", static_cast<int64_t>(sub.size()) + 1, true);
    EXPECT_EQ(m.Shown(), V{sub + "Two.dat"});
    // The key works on the rows already shown: the text passed here ends in "i", yet the match for
    // "t" is taken until OnTextChanged filters again.
    const auto r = m.HandleKey(AcKey::Down, false, sub + "i", static_cast<int64_t>(sub.size()) + 1);
    EXPECT_EQ(r.text, sub + "Two.dat");
    m.OnTextChanged(sub + "i", static_cast<int64_t>(sub.size()) + 1, true);
    EXPECT_EQ(m.HandleKey(AcKey::Down, false, sub + "i", 0).text, sub + "inner");  // no trailing "\"
    // Two characters show nothing; an unmapped drive lists nothing.
    m.OnTextChanged("Z:", 2, true);
    EXPECT_FALSE(m.IsShown());
    // A fresh model is needed, since m still holds the entries of the earlier folder.
    CAutoCompleteModel q;
    q.SetMode(kAcPath);
    q.OnTextChanged("Q:\\", 3, true);
    EXPECT_FALSE(q.IsShown());
    EXPECT_TRUE(q.Entries().empty());
}

} // namespace
