/*
 * Tests the language data behind the screens: matching by primary and secondary identifiers,
 * message lookup, and the XML, map file and archive forms. Most tests build objects with MakeFile
 * or MakeEntry, run one operation and compare fields. The message store is given a pointer to a
 * list that the test owns, then needs SelectLanguage before lookups return stored texts. XML
 * readers and writers work at the document's current position, so a test first moves to the right
 * element. The pairs of read and write tests show which values survive and which are dropped on
 * the way.
 */
#include "screens/KLNLanguageFile.h"
#include "screens/LanguageMapList.h"
#include "screens/MessageStore.h"

#include "ScreenTestSupport.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace screentest;

namespace {

// Messages keep the order given, and nothing is checked here, so tests can pass duplicate or
// invalid IDs on purpose. RTL, MsgFile and HasMsgFile stay at their constructor values.
std::unique_ptr<CKLNLanguageFile> MakeFile(const std::string& name, int32_t primary, std::vector<uint8_t> secondary,
                                           int32_t isDefault = 0,
                                           std::vector<std::pair<std::string, std::string>> messages = {}) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = name;
    f->Language.Primary = primary;
    f->Language.Secondary = std::move(secondary);
    f->Language.Default = isDefault;
    for (auto& [id, text] : messages) f->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
    return f;
}

std::unique_ptr<CKLNLanguageMap> MakeEntry(const std::string& name, int32_t primary, std::vector<uint8_t> secondary) {
    auto e = std::make_unique<CKLNLanguageMap>();
    e->Name = name;
    e->Primary = primary;
    e->Secondary = std::move(secondary);
    return e;
}

// Silences warnings for the life of a test and keeps them.
struct WarningCatcher {
    // The member order matters: scope takes the address of services, and seen refers to its
    // warnings, so services must be built first. Destruction runs in reverse, which ends the scope
    // while services still exists.
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
    std::vector<std::string>& seen = services.warnings;
};

} // namespace

// ---------------------------------------------------------------- identity

TEST(LanguageIdentity, StoreMapAndSameLanguageRulesDiffer) {
    // A file without secondary identifiers matches any request of its primary.
    CKLNLanguageFileList files;
    // Plain stands first on purpose. The request 9 with {1} has its exact counterpart in US at
    // index 1, yet the store returns index 0, so the first acceptable file wins rather than the
    // closest one.
    files.push_back(MakeFile("Plain", 9, {}));
    files.push_back(MakeFile("US", 9, {1}));
    MessageStore store;
    store.SetLanguageList(&files);
    EXPECT_EQ(store.FindLanguage(9, {1}), files[0].get());
    EXPECT_EQ(store.FindLanguage(9, {}), files[0].get());
    EXPECT_EQ(store.FindLanguage(7, {}), nullptr);

    // The map rule: an entry without secondary identifiers only for an empty request.
    LanguageMapList map;
    map.Entries.push_back(MakeEntry("Plain", 9, {}));
    map.Entries.push_back(MakeEntry("US", 9, {1}));
    // The same request that the store answers with Plain gets US here, because a map entry without
    // secondary identifiers is no wildcard.
    EXPECT_EQ(map.FindLanguage(9, {1}), map.Entries[1].get());
    EXPECT_EQ(map.FindLanguage(9, {}), map.Entries[0].get());
    // US has only 1 of the requested {1, 2}, and Plain does not step in as a fallback, so nothing
    // is found.
    EXPECT_EQ(map.FindLanguage(9, {1, 2}), nullptr);

    // The rule is not symmetric. An empty set on the left accepts any right side with the same
    // primary, while {1} against an empty right side fails. Otherwise each left identifier must
    // occur on the right, whatever the order or repetition: {2, 1} fits {1, 2} and {1, 1} fits
    // {1}, but {1, 3} fails on 3.
    struct Case {
        int32_t pa;
        std::vector<uint8_t> sa;
        int32_t pb;
        std::vector<uint8_t> sb;
        bool same;
    } cases[] = {
        {9, {}, 9, {}, true},     {9, {}, 9, {1, 2}, true},    {9, {1}, 9, {}, false},
        {9, {2, 1}, 9, {1, 2}, true}, {9, {1, 1}, 9, {1}, true}, {9, {1, 3}, 9, {1, 2}, false},
        {9, {}, 7, {}, false},
    };
    for (const auto& c : cases) {
        auto a = MakeEntry("a", c.pa, c.sa), b = MakeEntry("b", c.pb, c.sb);
        EXPECT_EQ(IsSameLanguage(a.get(), b.get()), c.same) << c.pa << " " << c.sa.size() << " " << c.sb.size();
    }
    // Objects of another class and null pointers are accepted as arguments and compare as not the
    // same.
    CKLNMessageID notALanguage;
    EXPECT_FALSE(IsSameLanguage(map.Entries[0].get(), &notALanguage));
    EXPECT_FALSE(IsSameLanguage(nullptr, map.Entries[0].get()));
}

TEST(LanguageIdentity, CopyKeepsTheTargetsHasMsgFile) {
    CKLNLanguageMap src, dst;
    src.Name = "French";
    src.Primary = 12;
    src.Secondary = {1, 2};
    src.RTL = 1;
    src.MsgFile = "C:\\fr.xml";
    src.Default = 1;
    src.HasMsgFile = 1;
    // The target starts with more identifiers than the source, so leftovers would show if the copy
    // overwrote elements without shrinking the vector.
    dst.Secondary = {9, 9, 9};
    ASSERT_TRUE(CopyLanguageMap(&src, &dst));
    EXPECT_EQ(dst.Name, "French");
    EXPECT_EQ(dst.Primary, 12);
    EXPECT_EQ(dst.Secondary, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(dst.RTL, 1);
    EXPECT_EQ(dst.MsgFile, "C:\\fr.xml");
    EXPECT_EQ(dst.Default, 1);
    // The path is copied but the flag is not: the source holds 1 and the target keeps its own 0.
    // Code that needs the flag must set it after copying.
    EXPECT_EQ(dst.HasMsgFile, 0);
    // The copy constructor follows the same rule, so a new copy starts with the flag at 0 even
    // when its source has 1.
    CKLNLanguageMap copy(src);
    EXPECT_EQ(copy.HasMsgFile, 0);
    EXPECT_EQ(copy.Name, "French");
    CKLNMessageID other;
    EXPECT_FALSE(CopyLanguageMap(&src, &other));
}

// ---------------------------------------------------------------- store

TEST(MessageStore, SelectionFallsBackToTheDefaultLanguageAndElseReports) {
    CKLNLanguageFileList files;
    files.push_back(MakeFile("German", 7, {1}, 0, {{"IDS_A", "Hallo"}}));
    files.push_back(MakeFile("English", 9, {1}, 1, {{"IDS_A", "Hello"}}));
    MessageStore store;
    store.SetLanguageList(&files);
    qv::platform::RecordingServices prompt;
    // From here on prompts are recorded in the prompt object, where the test can count them and
    // read their text.
    qv::platform::ScopedServices scoped(&prompt);

    EXPECT_TRUE(store.SelectLanguage(7, {1}));
    EXPECT_EQ(store.GetMessage("IDS_A"), "Hallo");
    EXPECT_TRUE(store.SelectLanguage(12, {}));  // unknown: the default
    EXPECT_EQ(store.GetCurrentLanguage(), files[1].get());
    EXPECT_TRUE(prompt.prompts.empty());

    // With no default left, success can only come from a real match. German has {1} and is still
    // found by an empty request, so in the store an empty request accepts a file that has
    // secondary identifiers.
    files[1]->Language.Default = 0;
    EXPECT_TRUE(store.SelectLanguage(7, {}));
    EXPECT_FALSE(store.SelectLanguage(12, {}));
    ASSERT_EQ(prompt.prompts.size(), 1u);
    EXPECT_EQ(prompt.prompts[0].text, "Error finding language.");
    EXPECT_EQ(prompt.prompts[0].buttons, qv::platform::PromptButtons::Ok);
    EXPECT_EQ(store.GetCurrentLanguage(), files[0].get());  // unchanged
    // Passing false as the third argument still reports failure through the result but raises no
    // prompt, so the count stays at 1.
    EXPECT_FALSE(store.SelectLanguage(12, {}, false));
    EXPECT_EQ(prompt.prompts.size(), 1u);
}

TEST(MessageStore, LookupAndSettingRules) {
    CKLNLanguageFileList files;
    // The repeated ID shows which of two equal entries is read and changed.
    files.push_back(MakeFile("English", 9, {}, 1,
                             {{"IDS_WINDOW_TITLE", "first"}, {"IDS_WINDOW_TITLE", "second"}, {"IDS_RTL", "x"}}));
    // A nonzero value lets the later checks tell the file's own setting from the 0 reported while
    // no language is current.
    files[0]->Language.RTL = 1;
    MessageStore store;
    // No list, no current language: the ID itself, and setting adds nothing.
    EXPECT_EQ(store.GetMessage("IDS_WINDOW_TITLE"), "IDS_WINDOW_TITLE");
    store.SetLanguageList(&files);
    // Attaching a list selects nothing, so lookups go on returning the ID until SelectLanguage
    // succeeds.
    EXPECT_EQ(store.GetMessage("IDS_WINDOW_TITLE"), "IDS_WINDOW_TITLE");
    store.SetMessage("IDS_NEW", "text");
    EXPECT_EQ(files[0]->Messages.size(), 3u);
    EXPECT_EQ(store.GetCurrentRTL(), 0);

    ASSERT_TRUE(store.SelectLanguage(9, {}));
    EXPECT_EQ(store.GetCurrentRTL(), 1);
    EXPECT_EQ(store.GetMessage("IDS_WINDOW_TITLE"), "first");
    // IDs are case sensitive, and an ID that is not found comes back unchanged as the text.
    EXPECT_EQ(store.GetMessage("ids_window_title"), "ids_window_title");
    EXPECT_EQ(store.GetMessage("IDS_MISSING"), "IDS_MISSING");
    // Setting changes the first entry with that ID, the same one that lookup returns. The later
    // duplicate keeps its text.
    store.SetMessage("IDS_WINDOW_TITLE", "changed");
    EXPECT_EQ(files[0]->Messages[0]->Text, "changed");
    EXPECT_EQ(files[0]->Messages[1]->Text, "second");
    // An unknown ID is added at the end once a language is current, so the three entries become
    // four.
    store.SetMessage("IDS_NEW", "appended");
    ASSERT_EQ(files[0]->Messages.size(), 4u);
    EXPECT_EQ(files[0]->Messages[3]->ID, "IDS_NEW");
    EXPECT_EQ(files[0]->Messages[3]->Text, "appended");

    // A current file that left the list is no longer used.
    files.clear();
    // Clearing the list destroyed the selected file, so a pointer remembered from the selection
    // would dangle. The store has to answer by what the list holds now.
    EXPECT_EQ(store.GetCurrentLanguage(), nullptr);
    EXPECT_EQ(store.GetMessage("IDS_NEW"), "IDS_NEW");
    store.SetMessage("IDS_NEW", "x");
}

// ---------------------------------------------------------------- XML

TEST(LanguageXml, LanguageElementWriteAndRead) {
    CKLNLanguageMap lang;
    lang.Name = "Hebrew";
    lang.Primary = 13;
    lang.Secondary = {1};
    lang.MsgFile = "C:\\Languages\\Hebrew.xml";  // from a folder scan: not written
    CXmlDocument doc;
    doc.SetDocument("<Root/>");
    doc.FindElement("Root");
    // The new element goes under the current one, which is why Root is found first. RTL is left
    // out while it is 0, and MsgFile while HasMsgFile is 0, even though the path is filled.
    ASSERT_TRUE(lang.WriteXml(doc));
    std::string text = doc.GetDocument();
    EXPECT_EQ(text.find("<RTL>"), std::string::npos);
    EXPECT_EQ(text.find("<MsgFile>"), std::string::npos);
    // The order of the fields and the line breaks are part of the expected output, and Default is
    // written even when it is 0.
    EXPECT_NE(text.find("<Name>Hebrew</Name>\r\n<Default>0</Default>\r\n<Primary>13</Primary>\r\n<Secondary>\r\n<ID>1</ID>"),
              std::string::npos)
        << text;

    lang.RTL = 1;
    lang.HasMsgFile = 1;
    lang.Secondary.clear();
    CXmlDocument doc2;
    doc2.SetDocument("<Root/>");
    doc2.FindElement("Root");
    lang.WriteXml(doc2);
    text = doc2.GetDocument();
    EXPECT_NE(text.find("<MsgFile>C:\\Languages\\Hebrew.xml</MsgFile>"), std::string::npos);
    EXPECT_NE(text.find("<RTL>1</RTL>"), std::string::npos);
    // An empty identifier list still produces its element.
    EXPECT_NE(text.find("<Secondary/>"), std::string::npos);

    CKLNLanguageMap back;
    // The old identifier must disappear: an empty Secondary element clears the list.
    back.Secondary = {5};
    // Writing moved the document's position, so the search restarts from the beginning. Here
    // Language is the current child of Root, and ReadXml enters it by itself.
    doc2.SetPosition(0, 0, 0);
    doc2.FindElement("Root");
    doc2.FindChildElement("Language");
    ASSERT_TRUE(back.ReadXml(doc2));
    EXPECT_EQ(back.Name, "Hebrew");
    EXPECT_EQ(back.Primary, 13);
    EXPECT_EQ(back.RTL, 1);
    EXPECT_EQ(back.HasMsgFile, 1);
    EXPECT_TRUE(back.Secondary.empty());
    // The reader also steps out again, so a caller can go on to the next sibling.
    EXPECT_EQ(doc2.GetChildElementName(), "Language");  // left again
}

TEST(LanguageXml, ReaderRulesForFieldsOrderAndBytes) {
    CXmlDocument doc;
    // Fields may come in any order and the first of two equal names counts. Numbers are read up to
    // the first unsuitable character, so 7x gives 7 and abc gives 0.
    doc.SetDocument(
        "<Language><Primary>7x</Primary><Name>A</Name><Name>B</Name><Default>abc</Default>"
        "<Secondary><ID>300</ID><Other>5</Other><ID>-1</ID></Secondary><MsgFile/></Language>");
    doc.FindElement("Language");
    CKLNLanguageMap m;
    m.RTL = 4;
    ASSERT_TRUE(m.ReadXml(doc));  // read inside the element
    EXPECT_EQ(m.Name, "A");
    EXPECT_EQ(m.Primary, 7);
    EXPECT_EQ(m.Default, 0);
    EXPECT_EQ(m.RTL, 4);  // absent: kept
    // Identifiers are cut to one byte: 300 - 256 = 44, and -1 becomes 255. Children of Secondary
    // not named ID are skipped.
    EXPECT_EQ(m.Secondary, (std::vector<uint8_t>{44, 255}));
    EXPECT_EQ(m.HasMsgFile, 0);  // empty MsgFile

    // Name and Primary are both required, and the third document shows that the right fields under
    // another element name are refused too.
    for (const char* bad : {"<Language><Primary>9</Primary></Language>", "<Language><Name>x</Name></Language>",
                            "<Other><Name>x</Name><Primary>1</Primary></Other>"}) {
        CXmlDocument d;
        d.SetDocument(bad);
        d.FindElement();
        CKLNLanguageMap n;
        EXPECT_FALSE(n.ReadXml(d)) << bad;
    }
}

TEST(LanguageXml, MessagesElementRoundTripAndInvalidIds) {
    // Each message ID becomes an element name, so "bad id" with its space cannot be written. The
    // first text needs escaping, and the empty one must survive as an entry.
    auto f = MakeFile("English", 9, {1}, 1, {{"IDS_A", "a < b & \"c\""}, {"IDS_EMPTY", ""}, {"bad id", "x"}});
    f->Messages.push_back(nullptr);
    f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_B", "line1\r\nline2"));
    WarningCatcher warnings;
    CXmlDocument doc;
    ASSERT_TRUE(f->WriteXml(doc, true));
    EXPECT_EQ(doc.GetNodeName(), "KLN70Messages");
    // Unusable entries do not fail the write. The invalid ID and the null pointer together leave a
    // single warning.
    EXPECT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(doc.GetDocument().find("<IDS_EMPTY/>"), std::string::npos);

    CXmlDocument again;
    ASSERT_TRUE(again.SetDocument(doc.GetDocument()));
    ASSERT_TRUE(again.FindElement("KLN70Messages"));
    CKLNLanguageFile back;
    // Reading replaces the messages rather than adding to them, so this entry must be gone
    // afterwards.
    back.Messages.push_back(std::make_unique<CKLNMessageID>("OLD", "gone"));
    ASSERT_TRUE(back.ReadXml(again));
    EXPECT_EQ(back.Language.Name, "English");
    EXPECT_EQ(back.Language.Default, 1);
    // Five entries went in and three come back, in their original order.
    ASSERT_EQ(back.Messages.size(), 3u);
    EXPECT_EQ(back.Messages[0]->Text, "a < b & \"c\"");
    EXPECT_EQ(back.Messages[1]->ID, "IDS_EMPTY");
    EXPECT_EQ(back.Messages[1]->Text, "");
    EXPECT_EQ(back.Messages[2]->Text, "line1\r\nline2");

    // The Language and Messages children must both be present, under a root of the right name.
    for (const char* bad : {"<KLN70Messages><Messages/></KLN70Messages>",
                            "<KLN70Messages><Language><Name>x</Name><Primary>1</Primary></Language></KLN70Messages>",
                            "<Other/>"}) {
        CXmlDocument d;
        d.SetDocument(bad);
        d.FindElement();
        CKLNLanguageFile n;
        EXPECT_FALSE(n.ReadXml(d)) << bad;
    }
    // A message with children reads with an empty text.
    CXmlDocument d;
    // The empty Language element lacks both Name and Primary, yet the file is read: here only the
    // element's presence decides, unlike when a language is read on its own.
    d.SetDocument("<KLN70Messages><Language/><Messages><A><x>1</x></A></Messages></KLN70Messages>");
    d.FindElement();
    CKLNLanguageFile n;
    ASSERT_TRUE(n.ReadXml(d));
    ASSERT_EQ(n.Messages.size(), 1u);
    EXPECT_EQ(n.Messages[0]->Text, "");
}

TEST(LanguageXml, LanguagesBlock) {
    CKLNLanguageFileList list;
    list.push_back(MakeFile("English", 9, {1}, 1, {{"IDS_A", "Hello"}}));
    list.push_back(MakeFile("German", 7, {1}, 0, {{"IDS_A", "Hallo"}}));
    CXmlDocument doc;
    doc.SetDocument("<Screen><Name>x</Name></Screen>");
    doc.FindElement("Screen");
    // The block is added inside the current element, beside the Name that is already there.
    WriteLanguagesBlock(doc, list);

    CXmlDocument copy;
    copy.SetDocument(doc.GetDocument());
    copy.FindElement("Screen");
    CKLNLanguageFileList back;
    back.push_back(MakeFile("Kept", 1, {}));
    ReadLanguagesBlock(copy, back);
    ASSERT_EQ(back.size(), 3u);  // appended, not replaced
    EXPECT_EQ(back[1]->Language.Name, "English");
    EXPECT_EQ(back[2]->Messages[0]->Text, "Hallo");

    // Without a Languages child nothing changes; a failing element is dropped
    // and the ones behind it are still read.
    CXmlDocument none;
    none.SetDocument("<Screen><Name>x</Name></Screen>");
    none.FindElement("Screen");
    ReadLanguagesBlock(none, back);
    EXPECT_EQ(back.size(), 3u);
    CXmlDocument mixed;
    mixed.SetDocument(
        "<Root><Languages><KLN70Messages><Messages/></KLN70Messages>"
        "<KLN70Messages><Language><Name>B</Name><Primary>2</Primary></Language><Messages/></KLN70Messages>"
        "</Languages></Root>");
    mixed.FindElement("Root");
    CKLNLanguageFileList got;
    ReadLanguagesBlock(mixed, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Language.Name, "B");
}

// ---------------------------------------------------------------- map file and scan

TEST(LanguageMapFile, ReadErrorsKeepTheEntries) {
    qvtest::TempDir dir;
    LanguageMapList list;
    // This entry shows whether a failed read leaves the list alone. It must survive a missing
    // file, XML that is not closed and a wrong root, each with its own error text.
    list.Entries.push_back(MakeEntry("Old", 1, {}));
    EXPECT_FALSE(list.ReadLanguageMapFile(dir.winPath("missing.xml")));
    EXPECT_EQ(list.GetErrorText(), "File not found");
    qvtest::WriteHostFile(dir.hostPath("bad.xml"), "<KLN70LanguageMap><Language>");
    EXPECT_FALSE(list.ReadLanguageMapFile(dir.winPath("bad.xml")));
    EXPECT_EQ(list.GetErrorText(), "Invalid XML file");
    qvtest::WriteHostFile(dir.hostPath("other.xml"), "<Other/>");
    EXPECT_FALSE(list.ReadLanguageMapFile(dir.winPath("other.xml")));
    EXPECT_EQ(list.GetErrorText(), "Invalid language map file");
    ASSERT_EQ(list.Entries.size(), 1u);

    // The middle element has no Primary and is dropped without failing the file, so three elements
    // give two entries.
    qvtest::WriteHostFile(dir.hostPath("map.xml"),
                          "<KLN70LanguageMap>"
                          "<Language><Name>A</Name><Primary>1</Primary></Language>"
                          "<Language><Name>NoPrimary</Name></Language>"
                          "<Language><Name>C</Name><Primary>3</Primary><MsgFile>C:\\c.xml</MsgFile></Language>"
                          "</KLN70LanguageMap>");
    ASSERT_TRUE(list.ReadLanguageMapFile(dir.winPath("map.xml")));
    // A successful read also clears the error text left by the failure before it.
    EXPECT_EQ(list.GetErrorText(), "");
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0]->Name, "A");
    EXPECT_EQ(list.Entries[1]->Name, "C");
    EXPECT_EQ(list.Entries[1]->HasMsgFile, 1);

    // A map without languages is valid: it succeeds and empties the list, unlike the failures
    // above.
    qvtest::WriteHostFile(dir.hostPath("empty.xml"), "<KLN70LanguageMap/>");
    EXPECT_TRUE(list.ReadLanguageMapFile(dir.winPath("empty.xml")));
    EXPECT_TRUE(list.Entries.empty());
}

TEST(LanguageMapFile, ScanSetsMessagesFilesByLanguage) {
    qvtest::TempDir dir;
    auto messages = [](const std::string& primary, const std::string& secondary) {
        return "<KLN70Messages><Language><Name>x</Name><Primary>" + primary + "</Primary><Secondary>" + secondary +
               "</Secondary></Language><Messages/></KLN70Messages>";
    };
    qvtest::WriteHostFile(dir.hostPath("langs/a_german.xml"), messages("7", "<ID>1</ID>"));
    // This file offers {1, 2}, which covers the German entry's {1} just as a_german.xml does, so
    // two files compete for one entry.
    qvtest::WriteHostFile(dir.hostPath("langs/b_german.xml"), messages("7", "<ID>1</ID><ID>2</ID>"));
    qvtest::WriteHostFile(dir.hostPath("langs/english.XML"), messages("9", "<ID>1</ID>"));
    qvtest::WriteHostFile(dir.hostPath("langs/junk.xml"), "<Something/>");
    // The folder's own name ends in .xml, so the scan must neither read it as a file nor descend
    // into it. The file inside would otherwise fit AnyEnglish.
    qvtest::WriteHostFile(dir.hostPath("langs/sub.xml/inner.xml"), messages("9", ""));
    // The language fits the French entry but the extension does not, so that entry stays without a
    // path. The .XML file above is accepted, as case does not matter.
    qvtest::WriteHostFile(dir.hostPath("langs/french.txt"), messages("12", ""));

    LanguageMapList list;
    list.Entries.push_back(MakeEntry("German", 7, {1}));
    list.Entries.push_back(MakeEntry("English", 9, {1, 2}));  // the file lacks secondary 2
    list.Entries.push_back(MakeEntry("AnyEnglish", 9, {}));
    list.Entries.push_back(MakeEntry("French", 12, {}));
    // Two trailing backslashes are appended, and the resulting paths must still have a single
    // separator.
    list.ScanLanguageFiles(dir.winPath("langs") + "\\\\");
    EXPECT_EQ(list.Entries[0]->MsgFile, dir.winPath("langs\\b_german.xml"));  // later file wins
    // The scan fills in the path without setting the flag, so a path found this way is not written
    // out as XML later.
    EXPECT_EQ(list.Entries[0]->HasMsgFile, 0);
    EXPECT_EQ(list.Entries[1]->MsgFile, "");
    EXPECT_EQ(list.Entries[2]->MsgFile, dir.winPath("langs\\english.XML"));
    EXPECT_EQ(list.Entries[3]->MsgFile, "");
    list.ScanLanguageFiles(dir.winPath("nowhere"));  // no folder: nothing
}

TEST(LanguageMapFile, ShippedMapAndEnglishMessages) {
    std::string bin = qv::platform::HostToWinPath(QV_BIN_DIR);
    LanguageMapList list;
    ASSERT_TRUE(list.ReadLanguageMapFile(bin + "\\Languages\\language_map.xml")) << list.GetErrorText();
    list.ScanLanguageFiles(bin + "\\Languages");
    CKLNLanguageMap* english = list.FindLanguage(9, {1});
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->Default, 1);
    ASSERT_FALSE(english->MsgFile.empty());
    CKLNLanguageFile file;
    ASSERT_TRUE(ReadMessagesFile(english->MsgFile, &file));
    CKLNLanguageFileList files;
    // The list owns its files, so the local object is moved into a new one. Afterwards the local
    // object serves only as the target of a read that is expected to fail.
    files.push_back(std::make_unique<CKLNLanguageFile>(std::move(file)));
    MessageStore store;
    store.SetLanguageList(&files);
    ASSERT_TRUE(store.SelectLanguage(9, {1}));
    // The placeholder comes back as stored, since lookup does not expand it.
    EXPECT_EQ(store.GetMessage("IDS_WINDOW_TITLE"), "%ProductName% Setup");
    EXPECT_EQ(store.GetMessage("IDS_HEADER_TEXT"), "Header");
    EXPECT_EQ(store.GetMessage("IDS_SUBHEADER_TEXT"), "Subheader");
    // The map is well-formed XML but has a different root, so it is refused as a messages file. A
    // null target is refused as well.
    EXPECT_FALSE(ReadMessagesFile(bin + "\\Languages\\language_map.xml", &file));
    EXPECT_FALSE(ReadMessagesFile(english->MsgFile, nullptr));
}

// ---------------------------------------------------------------- archive

TEST(LanguageArchive, GoldenBytesAndRoundTrip) {
    auto f = MakeFile("En", 9, {1}, 1, {{"A", "x"}, {"B", ""}});
    // The language record sits inside the file record without a class header, which is why storing
    // the language alone gives exactly these bytes. Its last two parts are the number of secondary
    // identifiers and then the identifiers.
    const std::string lang = D(1) + T("En") + T("") + D(0) + D(0) + D(1) + D(9) + W(1) + B(1);
    // The class name is stored only with the first message. The second one refers back to it
    // through 0x8001, so the order of the messages affects the bytes.
    const std::string golden = D(1) + lang + W(2) + NewClass("CKLNMessageID") + D(1) + T("A") + T("x") + W(0x8001) +
                               D(1) + T("B") + T("");
    EXPECT_EQ(Store(*f), golden);
    EXPECT_EQ(Store(f->Language), lang);

    CKLNLanguageFile back;
    // Old messages and identifiers are put in first to show that loading replaces both.
    back.Messages.push_back(std::make_unique<CKLNMessageID>("OLD", "gone"));
    back.Language.Secondary = {7, 7};
    ASSERT_TRUE(Load(back, golden));
    EXPECT_EQ(back.Language.Name, "En");
    EXPECT_EQ(back.Language.Secondary, (std::vector<uint8_t>{1}));
    ASSERT_EQ(back.Messages.size(), 2u);
    EXPECT_EQ(back.Messages[0]->ID, "A");
    EXPECT_EQ(back.Messages[1]->Text, "");

    CKLNLanguageMap withFile;
    withFile.Name = "N";
    withFile.MsgFile = "C:\\m.xml";
    withFile.HasMsgFile = 1;
    withFile.RTL = 1;
    CKLNLanguageMap mapBack;
    ASSERT_TRUE(Load(mapBack, Store(withFile)));
    EXPECT_EQ(mapBack.MsgFile, "C:\\m.xml");
    // Unlike copying, the archive keeps the flag.
    EXPECT_EQ(mapBack.HasMsgFile, 1);
    // Primary was never set, so this is the constructor's value after a round trip.
    EXPECT_EQ(mapBack.Primary, -1);
    EXPECT_EQ(mapBack.RTL, 1);

    CheckDamagedArchives([] { return std::make_unique<CKLNLanguageFile>(); }, golden);
    // A byte count far beyond the data fails without allocating it.
    CKLNLanguageMap huge;
    // A short list writes its count directly, as W(1) above does. Here 0xFFFF leads to a second,
    // wider count of 2147483647 with no data behind it, and after the failure the list must still
    // be empty.
    EXPECT_FALSE(Load(huge, D(1) + T("") + T("") + D(0) + D(0) + D(0) + D(9) + W(0xFFFF) + D(0x7FFFFFFF)));
    EXPECT_TRUE(huge.Secondary.empty());
}

TEST(LanguageXml, HostileDocumentsReadCleanly) {
    CKLNLanguageFileList list;
    list.push_back(MakeFile("English", 9, {1, 2}, 1, {{"IDS_A", "a & b"}, {"IDS_B", ""}}));
    list.push_back(MakeFile("German", 7, {}, 0, {{"IDS_A", "x"}}));
    CXmlDocument doc;
    doc.SetDocument("<Root/>");
    doc.FindElement("Root");
    WriteLanguagesBlock(doc, list);
    const std::string good = doc.GetDocument();
    // The fixed seed gives the same damaged documents on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        // Up to three characters are replaced, drawn from 11 that matter to XML markup or numbers.
        // The modulus matches the literal's length without its terminating zero.
        for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = "<>/&\"= x0-9"[rng() % 11];
        // Every fourth round, 75 of the 300, also cuts the text to a random shorter length, which
        // may be zero.
        if (round % 4 == 0) bad.resize(rng() % bad.size());
        CXmlDocument d;
        // The result is ignored on purpose, so the readers also run on documents that were
        // rejected. The test has no expectations: it passes if every call returns.
        d.SetDocument(bad);
        d.FindElement();
        CKLNLanguageFileList got;
        ReadLanguagesBlock(d, got);
        d.SetPosition(0, 0, 0);
        d.FindElement();
        // A null name accepts any child. The loop relies on ReadXml leaving the position at the
        // same child, whether it succeeds or fails, so that each search moves on and the walk
        // ends.
        while (d.FindChildElement(nullptr)) {
            CKLNLanguageMap m;
            m.ReadXml(d);
        }
    }
}
