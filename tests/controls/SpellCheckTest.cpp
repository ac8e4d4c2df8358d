/*
 * Checks the spelling engine, and the state object that opens a user's dictionaries in it, with
 * small dictionaries written to a temporary folder. A .lex file is a short text naming an affix
 * file and a word file, while a custom dictionary is a plain word list. The engine tests open
 * these, look words up, run whole texts through a callback that decides on each unknown word, or
 * ask for the unknown ranges. The state tests put an in-memory store in place of the saved
 * preferences and a recorder in place of message boxes. They attach first, which loads the
 * settings and opens the dictionaries, then check or change options, and store last.
 */
#include "controls/SpellCheckState.h"
#include "controls/SpellEngine.h"

#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

using qvtest::TempDir;
using qvtest::WriteHostFile;
using qvtest::ReadHostFile;
namespace pf = qv::platform;

namespace {

// A small dictionary: two word files on one affix file, and a second affix
// file for the incompatible case.
struct SpellFixture {
    TempDir dir;
    SpellFixture() {
        WriteHostFile(dir.hostPath("a.aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
        // Differs from a.aff, which is what makes other.lex incompatible once main.lex is open.
        WriteHostFile(dir.hostPath("b.aff"), "SET UTF-8\n");
        WriteHostFile(dir.hostPath("a.dic"), "5\nthe\ncat\nsat\non\nmat\n");
        WriteHostFile(dir.hostPath("more.dic"), "2\nhat\nbat\n");
        WriteHostFile(dir.hostPath("main.lex"), "aff=a.aff\r\ndic=a.dic\r\n");
        // Names the same affix file as main.lex, but by its full path, so the two dictionaries can
        // be open together.
        WriteHostFile(dir.hostPath("more.lex"), "aff=" + dir.winPath("a.aff") + "\ndic=more.dic\n");
        WriteHostFile(dir.hostPath("other.lex"), "aff=b.aff\ndic=more.dic\n");
        WriteHostFile(dir.hostPath("bad.lex"), "just some text\n");
        // The .lex file exists but its word file does not. Opening it reports kSpellNotDictionary,
        // not a missing file.
        WriteHostFile(dir.hostPath("gone.lex"), "aff=a.aff\ndic=nothere.dic\n");
        WriteHostFile(dir.hostPath("words.dic"), "Quorvane\r\nzzyzx\r\n");
        // The length is given because the data holds a zero byte; without it the string would end
        // after "ab".
        WriteHostFile(dir.hostPath("binary.dic"), std::string("ab\0\xff", 4));
    }
    std::string p(const char* rel) const { return dir.winPath(rel); }
};

TEST(SpellEngine, OpenResultsCountsAndPaths) {
    SpellFixture f;
    CSpellEngine e;
    // The rows run in order on one engine, so earlier results matter: other.lex is refused because
    // a.aff is already loaded, and MAIN.LEX matches the open main.lex despite its case. That is
    // why the count stays at 2.
    struct { std::string path; int want; } mains[] = {
        {f.p("main.lex"), kSpellOk},       {f.p("missing.lex"), kSpellFileMissing},
        {f.p("bad.lex"), kSpellNotDictionary}, {f.p("gone.lex"), kSpellNotDictionary},
        {f.p("words.dic"), kSpellNotDictionary}, {f.p("more.lex"), kSpellOk},
        {f.p("other.lex"), kSpellIncompatible}, {f.p("MAIN.LEX"), kSpellOk},  // already open
    };
    for (const auto& c : mains) EXPECT_EQ(e.OpenDictionary(c.path), c.want) << c.path;
    EXPECT_EQ(e.GetDictionaryCount(), 2);
    std::string path;
    // Positions start at 1 and follow the order of opening, so 0 and count + 1 both give
    // kSpellNoPath.
    EXPECT_EQ(e.GetDictionaryPath(1, path), kSpellOk);
    EXPECT_EQ(path, f.p("main.lex"));
    EXPECT_EQ(e.GetDictionaryPath(2, path), kSpellOk);
    EXPECT_EQ(path, f.p("more.lex"));
    EXPECT_EQ(e.GetDictionaryPath(0, path), kSpellNoPath);
    EXPECT_EQ(e.GetDictionaryPath(3, path), kSpellNoPath);
    EXPECT_TRUE(e.IsKnown("hat"));
    // Closing takes away the words of that dictionary alone: hat came from more.lex, cat from
    // main.lex.
    e.CloseDictionary(f.p("more.lex"));
    EXPECT_FALSE(e.IsKnown("hat"));
    EXPECT_TRUE(e.IsKnown("cat"));

    // The words.dic refused above as a main dictionary is valid here, because a custom dictionary
    // needs no affix file.
    struct { std::string path; int want; } customs[] = {
        {f.p("words.dic"), kSpellOk}, {f.p("nothere.dic"), kSpellFileMissing},
        {f.p("binary.dic"), kSpellNotDictionary}, {f.p(""), kSpellFileMissing},
    };
    for (const auto& c : customs) EXPECT_EQ(e.OpenCustomDictionary(c.path), c.want) << c.path;
    EXPECT_EQ(e.GetCustomDictionaryCount(), 1);
    EXPECT_EQ(e.GetCustomDictionaryPath(1, path), kSpellOk);
    EXPECT_EQ(path, f.p("words.dic"));
    EXPECT_EQ(e.GetCustomDictionaryPath(2, path), kSpellNoPath);
    EXPECT_TRUE(e.IsKnown("Quorvane"));
    EXPECT_TRUE(e.IsKnown("zzyzx"));
    e.CloseCustomDictionary(f.p("words.dic"));
    EXPECT_FALSE(e.IsKnown("zzyzx"));
}

TEST(SpellEngine, OptionsDecideWhatIsChecked) {
    SpellFixture f;
    CSpellEngine e;
    ASSERT_EQ(e.OpenDictionary(f.p("main.lex")), kSpellOk);
    // The three flags are the expected answers with no option, with ignoreUppercase and with
    // ignoreWithNumbers. Digits do not stop DGO2 from counting as uppercase, and 1234 is accepted
    // even with both options off.
    struct { const char* word; bool plain, upper, numbers; } cases[] = {
        {"cat", true, true, true},   {"dgo", false, false, false}, {"DGO", false, true, false},
        {"dgo2", false, false, true}, {"DGO2", false, true, true},  {"1234", true, true, true},
    };
    for (const auto& c : cases) {
        // The engine is shared by all rows, so both options are reset before each word.
        e.ignoreUppercase = 0;
        e.ignoreWithNumbers = 0;
        EXPECT_EQ(e.IsKnown(c.word), c.plain) << c.word;
        e.ignoreUppercase = 1;
        EXPECT_EQ(e.IsKnown(c.word), c.upper) << c.word;
        e.ignoreUppercase = 0;
        e.ignoreWithNumbers = 1;
        EXPECT_EQ(e.IsKnown(c.word), c.numbers) << c.word;
    }
    e.ignoreWithNumbers = 0;

    // Addresses and paths are left alone only with their option.
    std::vector<std::string> asked;
    // Returns a default decision, which lets the check run on, so the list ends up with every word
    // that was queried.
    auto record = [&](const SpellQuery& q) { asked.push_back(q.word); return SpellDecision{}; };
    int32_t cancelled = 0;
    std::string out;
    e.CheckText("the cat http://xq.example/zz C:\\qq\\ww", cancelled, out, record);
    // Without the option the address and the path are split at their punctuation. The known words
    // the and cat are not asked about.
    EXPECT_EQ(asked, (std::vector<std::string>{"http", "xq", "example", "zz", "C", "qq", "ww"}));
    asked.clear();
    e.ignoreAddresses = 1;
    e.CheckText("the cat http://xq.example/zz C:\\qq\\ww", cancelled, out, record);
    EXPECT_TRUE(asked.empty());

    // Sentence starts are offered capitalised.
    e.capitalizeSentence = 1;
    std::vector<SpellQuery> queries;
    // Accepts the first suggestion for each query; at(0) throws if there is none, so a query
    // without suggestions cannot pass unnoticed.
    e.CheckText("the cat sat. on the mat", cancelled, out, [&](const SpellQuery& q) {
        queries.push_back(q);
        return SpellDecision{SpellAction::Change, q.suggestions.at(0)};
    });
    // Just the first the and the on after the full stop are queried. The second the is inside a
    // sentence and is left alone.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(out, "The cat sat. On the mat");

    // Custom words are suggested unless suggestions come from main
    // dictionaries only.
    ASSERT_EQ(e.OpenCustomDictionary(f.p("words.dic")), kSpellOk);
    auto has = [](const std::vector<std::string>& v, const char* w) {
        return std::find(v.begin(), v.end(), w) != v.end();
    };
    EXPECT_TRUE(has(e.Suggest("Quorvan"), "Quorvane"));
    e.suggestFromMainOnly = 1;
    EXPECT_FALSE(has(e.Suggest("Quorvan"), "Quorvane"));
    // With custom words shut out, suggestions from the main dictionary still arrive.
    EXPECT_TRUE(has(e.Suggest("cta"), "cat"));
}

TEST(SpellEngine, CheckTextAppliesEveryDecision) {
    SpellFixture f;
    CSpellEngine e;
    ASSERT_EQ(e.OpenDictionary(f.p("main.lex")), kSpellOk);
    ASSERT_EQ(e.OpenCustomDictionary(f.p("words.dic")), kSpellOk);
    // Add writes to the active custom dictionary, so one has to be chosen before the check below.
    e.SetActiveCustomDictionaryPath(f.p("words.dic"));

    // Holds one misspelling for each kind of decision. Looking a word up with at() throws for any
    // word not listed, so an unexpected query fails the test.
    std::map<std::string, SpellDecision> script = {
        {"kat", {SpellAction::ChangeAll, "caterpillar"}},  // longer than the word
        {"sta", {SpellAction::Change, "sat"}},
        {"zork", {SpellAction::IgnoreAll, ""}},
        {"blorp", {SpellAction::Add, ""}},
        {"meh", {SpellAction::Ignore, ""}},
    };
    std::vector<std::string> asked;
    auto corrector = [&](const SpellQuery& q) {
        asked.push_back(q.word);
        return script.at(q.word);
    };
    // Starts at a value the call would not produce, to show that a completed check sets it to 0.
    int32_t cancelled = 7;
    std::string out;
    EXPECT_EQ(e.CheckText("kat sta zork blorp meh, kat zork blorp meh!", cancelled, out, corrector), kSpellOk);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(out, "caterpillar sat zork blorp meh, caterpillar zork blorp meh!");
    // ChangeAll, IgnoreAll and Add settle a word for the rest of the text, so kat, zork and blorp
    // are asked once. Ignore covers one occurrence, so meh is asked twice.
    EXPECT_EQ(asked, (std::vector<std::string>{"kat", "sta", "zork", "blorp", "meh", "meh"}));
    // Only the added word reaches the file, on a line of its own; ignored and changed words leave
    // no trace there.
    EXPECT_EQ(ReadHostFile(f.dir.hostPath("words.dic")), "Quorvane\r\nzzyzx\r\nblorp\r\n");

    // Cancel leaves the text as it was.
    EXPECT_EQ(e.CheckText("the kat sta", cancelled, out,
                          [](const SpellQuery&) { return SpellDecision{SpellAction::Cancel, ""}; }),
              kSpellOk);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(out, "the kat sta");
}

TEST(SpellEngine, ShippedEnglishDictionary) {
    CSpellEngine e;
    // Needs the real dictionary under the build's output folder. The host path is converted
    // because the engine is given Windows paths.
    const std::string lex = pf::HostToWinPath(std::string(QV_BIN_DIR) + "/Data/SpellUS.lex");
    ASSERT_EQ(e.OpenDictionary(lex), kSpellOk);
    EXPECT_TRUE(e.IsKnown("dictionary"));
    EXPECT_TRUE(e.IsKnown("patches"));
    EXPECT_FALSE(e.IsKnown("dictionnary"));
    const auto s = e.Suggest("dictionnary");
    EXPECT_NE(std::find(s.begin(), s.end(), "dictionary"), s.end());
}

// Preferences held in memory, with the folders of a temporary tree.
struct MemoryStore : ISpellSettingsStore {
    SpellSettings saved;
    std::string program, user;
    int loads = 0, saves = 0;
    void Load(SpellSettings& s) override { ++loads; s = saved; }
    void Save(const SpellSettings& s) override { ++saves; saved = s; }
    std::string ProgramFolder() override { return program; }
    std::string UserDataFolder() override { return user; }
};

struct RoutineFixture : SpellFixture {
    MemoryStore store;
    pf::RecordingServices services;
    // Takes the address of services, so it has to be declared after it; members are built in this
    // order and destroyed in reverse.
    pf::ScopedServices scope{&services};
    RoutineFixture() {
        // The word files lie in another folder than this .lex file, so they are named by full
        // path.
        WriteHostFile(dir.hostPath("prog/Data/SpellUS.lex"), "aff=" + dir.winPath("a.aff") + "\ndic=" +
                                                                  dir.winPath("a.dic") + "\n");
        WriteHostFile(dir.hostPath("prog/Data/Custom.dic"), "");
        // Makes the user folder exist without a Custom.dic in it, so attaching has to create that
        // file.
        WriteHostFile(dir.hostPath("user/.keep"), "");
        store.program = dir.winPath("prog");
        store.user = dir.winPath("user");
    }
    // Pairs each message with its caption, since the warnings carry the path of the failing
    // dictionary as caption.
    std::vector<std::pair<std::string, std::string>> Prompts() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : services.prompts) out.emplace_back(r.text, r.caption);
        return out;
    }
};

TEST(SpellCheckState, AttachWithEmptyPreferencesUsesTheDefaults) {
    RoutineFixture f;
    CSpellCheckState s(f.store);
    // With no dictionaries in the preferences, attaching opens SpellUS.lex from the program's Data
    // folder, makes Custom.dic in the user folder and makes that copy the active one.
    s.AttachSpellChecker();
    EXPECT_EQ(s.spellChecking, 1);
    EXPECT_TRUE(f.services.prompts.empty());
    int count = 0;
    s.binding->GetDictionaryCount(&count);
    EXPECT_EQ(count, 1);
    const std::string userDic = f.p("user\\Custom.dic");
    EXPECT_TRUE(qvtest::HostExists(f.dir.hostPath("user/Custom.dic")));
    std::string active;
    s.binding->GetActiveCustomDictionaryPath(active);
    EXPECT_EQ(active, userDic);

    // Attach runs once per edit.
    const int loads = f.store.loads;
    // An unchanged load count shows that the second call returned without reading the preferences
    // again.
    s.AttachSpellChecker();
    EXPECT_EQ(f.store.loads, loads);

    s.StoreAll();
    // The defaults are written out as full paths, so the next edit finds them like any dictionary
    // the user picked.
    EXPECT_EQ(f.store.saved.Dictionary, std::vector<std::string>{f.p("prog\\Data\\SpellUS.lex")});
    EXPECT_EQ(f.store.saved.CustDictionary, std::vector<std::string>{userDic});
    EXPECT_EQ(f.store.saved.LastCustDict, userDic);
    s.binding->GetDictionaryCount(&count);
    EXPECT_EQ(count, 0);  // stored and closed

    // The user's copy is made once: a second edit keeps the edited copy.
    WriteHostFile(f.dir.hostPath("user/Custom.dic"), "mine\n");
    // With the list empty the second state falls back to the default custom dictionary again.
    // Otherwise it would open the stored path and the copy step would not be tested.
    f.store.saved.CustDictionary.clear();
    CSpellCheckState second(f.store);
    second.AttachSpellChecker();
    EXPECT_EQ(ReadHostFile(f.dir.hostPath("user/Custom.dic")), "mine\n");
}

TEST(SpellCheckState, FailingDictionariesWarnWithTheirPathAndAreDroppedOnStore) {
    RoutineFixture f;
    // other.lex comes after main.lex on purpose, because it is incompatible only once main.lex has
    // loaded its affix file.
    f.store.saved.Dictionary = {f.p("missing.lex"), f.p("bad.lex"), f.p("main.lex"), f.p("other.lex")};
    f.store.saved.CustDictionary = {f.p("nothere.dic"), f.p("binary.dic"), f.p("words.dic")};
    f.store.saved.LastCustDict = f.p("words.dic");
    CSpellCheckState s(f.store);
    s.AttachSpellChecker();
    using P = std::pair<std::string, std::string>;
    // Warnings come in list order, main dictionaries before custom ones. The two files that open,
    // main.lex and words.dic, cause none.
    const std::vector<P> want = {
        {"Specified dictionary file does not exist.", f.p("missing.lex")},
        {"Specified dictionary file is not a valid LEX dictionary.", f.p("bad.lex")},
        {"Language tables of the already opened dictionaries and the dictionary that is to be opened are not "
         "compatible.",
         f.p("other.lex")},
        {"Specified custom dictionary file does not exist.", f.p("nothere.dic")},
        {"Specified custom dictionary file is not a valid LEX dictionary.", f.p("binary.dic")},
    };
    EXPECT_EQ(f.Prompts(), want);
    for (const auto& r : f.services.prompts) EXPECT_EQ(r.icon, pf::PromptIcon::Warning);

    // What is stored is the set of dictionaries that are open, so a failing path warns in this
    // edit and is gone from the preferences afterwards.
    s.StoreAll();
    EXPECT_EQ(f.store.saved.Dictionary, std::vector<std::string>{f.p("main.lex")});
    EXPECT_EQ(f.store.saved.CustDictionary, std::vector<std::string>{f.p("words.dic")});
}

TEST(SpellCheckState, OptionsAreAppliedAndStored) {
    RoutineFixture f;
    f.store.saved.AlwaysSuggestCorrections = 1;
    f.store.saved.IgnoreWordsWithNumbers = 1;
    f.store.saved.CapitalizeSentences = 1;
    CSpellCheckState s(f.store);
    s.AttachSpellChecker();
    CSpellEngine* e = s.binding->Engine();
    ASSERT_NE(e, nullptr);
    // Both vectors list the options in the same fixed order; the three options set above are at
    // positions 1, 4 and 6.
    EXPECT_EQ(std::vector<int>({e->alwaysSuggest, e->suggestFromMainOnly, e->ignoreUppercase, e->ignoreWithNumbers,
                                e->ignoreAddresses, e->capitalizeSentence}),
              std::vector<int>({1, 0, 0, 1, 0, 1}));
    // These changes go to the engine, not to the preferences. StoreAll must read the engine's
    // present values to pick them up while the other four stay as loaded.
    s.binding->SetIgnoreWordsInUppercase(1);
    s.binding->SetCapitalizeSentence(0);
    s.StoreAll();
    const SpellSettings& o = f.store.saved;
    EXPECT_EQ(std::vector<int>({o.AlwaysSuggestCorrections, o.SuggestFromMainDictionariesOnly,
                                o.IgnoreWordsInUppercase, o.IgnoreWordsWithNumbers, o.IgnoreInternetAddresses,
                                o.CapitalizeSentences}),
              std::vector<int>({1, 0, 1, 1, 0, 0}));
}

TEST(SpellCheckState, ScriptedCheckLengthensTheTextOrCancels) {
    RoutineFixture f;
    CSpellCheckState s(f.store);
    s.AttachSpellChecker();
    // Takes the place of the user's answers. Just kat gets a new text, much longer than the word,
    // so the text has to grow.
    s.binding->SetCorrector([](const SpellQuery& q) {
        return SpellDecision{SpellAction::Change, q.word == "kat" ? "extraordinarily long cat" : q.word};
    });
    std::string text = "the kat sat";
    EXPECT_TRUE(s.OnCheckSpelling(text));
    EXPECT_EQ(text, "the extraordinarily long cat sat");
    ASSERT_EQ(f.services.prompts.size(), 1u);
    EXPECT_EQ(f.services.prompts[0].text, "The spelling check is complete.");
    EXPECT_EQ(f.services.prompts[0].caption, "Quorvane");
    EXPECT_EQ(f.services.prompts[0].icon, pf::PromptIcon::Information);

    s.binding->SetCorrector([](const SpellQuery&) { return SpellDecision{SpellAction::Cancel, ""}; });
    text = "the kat sat";
    // A cancelled check returns false, leaves the text alone and shows no completion message, so
    // the prompt count stays at 1.
    EXPECT_FALSE(s.OnCheckSpelling(text));
    EXPECT_EQ(text, "the kat sat");
    EXPECT_EQ(f.services.prompts.size(), 1u);
}

TEST(SpellCheckState, MissingLibraryTurnsSpellCheckingOff) {
    RoutineFixture f;
    // Opening this path would give a warning. The absence of prompts shows that no dictionary is
    // tried when the library is missing.
    f.store.saved.Dictionary = {f.p("missing.lex")};
    CSpellCheckState s(f.store, [] { return std::make_unique<CSpellCheckerLibrary>(nullptr); });
    s.AttachSpellChecker();
    EXPECT_EQ(s.spellChecking, 0);
    EXPECT_TRUE(f.services.prompts.empty());
    std::string text = "the kat";
    EXPECT_FALSE(s.OnCheckSpelling(text));
    s.StoreAll();
    // Saving here would replace the user's dictionary lists although none of them was opened.
    EXPECT_EQ(f.store.saves, 0);
    EXPECT_FALSE(qvtest::HostExists(f.dir.hostPath("user/Custom.dic")));

    // Every method of a missing library answers 0.
    CSpellCheckerLibrary missing(nullptr);
    // Starts at 5 to show that a failing call leaves the output as it was.
    int count = 5;
    std::string path = "x";
    EXPECT_EQ(missing.CreateSpellChecker(), 0);
    EXPECT_EQ(missing.OpenDictionary(f.p("missing.lex")), 0);
    EXPECT_EQ(missing.GetDictionaryCount(&count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(missing.GetDictionaryPath(1, path), 0);
}

} // namespace

namespace {

// What the typing edit underlines: the unknown words as byte ranges, with
// the options and the custom words applied, and nothing changed.
TEST(SpellEngine, UnknownWordRangesFollowTheCheck) {
    SpellFixture f;
    CSpellEngine e;
    ASSERT_EQ(e.OpenDictionary(f.p("main.lex")), kSpellOk);
    ASSERT_EQ(e.OpenCustomDictionary(f.p("words.dic")), kSpellOk);
    e.capitalizeSentence = 1;  // a lower-case known word is not unknown
    e.ignoreWithNumbers = 1;
    using R = std::vector<std::pair<size_t, size_t>>;
    // Each pair is a byte offset and a byte length. In the third row blorp starts at 15, x2 is
    // skipped for its digit, and the last word has three letters but five bytes, as two of them
    // take two bytes each in UTF-8.
    struct { const char* text; R want; } cases[] = {
        {"the cat sat", {}},
        {"the kat sat on Quorvane", {{4, 3}}},
        {"zork, the mat. blorp\r\nx2 \xc3\xa9t\xc3\xa9 cat", {{0, 4}, {15, 5}, {25, 5}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(e.FindUnknownWords(c.text), c.want) << c.text;
}

// The typing edit stores what is open and keeps it open.
TEST(SpellCheckState, StoringWithoutClosingKeepsTheDictionaries) {
    RoutineFixture f;
    f.store.saved.Dictionary = {f.p("main.lex"), f.p("more.lex")};
    f.store.saved.CustDictionary = {f.p("words.dic")};
    CSpellCheckState s(f.store);
    s.AttachSpellChecker();
    // The argument false stores without closing. Called without an argument, StoreAll closes the
    // dictionaries and the count drops to 0.
    s.StoreAll(false);
    EXPECT_EQ(f.store.saved.Dictionary, (std::vector<std::string>{f.p("main.lex"), f.p("more.lex")}));
    EXPECT_EQ(f.store.saved.CustDictionary, std::vector<std::string>{f.p("words.dic")});
    int count = 0;
    s.binding->GetDictionaryCount(&count);
    EXPECT_EQ(count, 2);
    s.binding->GetCustomDictionaryCount(&count);
    EXPECT_EQ(count, 1);
}

} // namespace
