// The Session Variables page's rules: rows, proposals, add, remove, rename
// and trimming, with the messages they show.
#include "scripting/SessionVariablesModel.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {

// Five variables cover the cases the model tells apart: a product variable, a built-in one, two
// custom ones and one of type 5. gtest builds a new fixture for each test, so the positions start
// out the same, from 0 for %ProductName% to 4 for %Odd%. Tests index the list by these numbers, so
// a variable inserted in the middle breaks them.
class SessionVariablesModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        vars.Add(std::make_unique<CSessionVar>("%ProductName%", "  Widget\t", CSessionVar::kTypeProduct));
        vars.Add(std::make_unique<CSessionVar>("%AppFolder%", "C:\\x", CSessionVar::kTypeBuiltin));
        vars.Add(std::make_unique<CSessionVar>("%Mine%", "one ", CSessionVar::kTypeCustom));
        vars.Add(std::make_unique<CSessionVar>("%Other%", "two", CSessionVar::kTypeCustom));
        // Type 5 is a bare number that the page treats as neither product nor custom: the tests
        // expect no row, no editing, no renaming and no removal for it.
        vars.Add(std::make_unique<CSessionVar>("%Odd%", "3", 5));
    }
    // Caption and text are joined into one string so that a test can compare the whole prompt
    // history, order included, in one check.
    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (const auto& p : rec.prompts) out.push_back(p.caption + ": " + p.text);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& v : vars.GetList()) out.push_back(v->Name);
        return out;
    }

    // Order matters here: model holds the address of vars and scope that of rec, so each target is
    // declared first and, since members are destroyed in reverse, outlives its user.
    CSessionVarManager vars;
    CSessionVariablesModel model{&vars};
    RecordingServices rec;
    ScopedServices scope{&rec};
};

TEST_F(SessionVariablesModelTest, RowsAreProductAndCustomVariablesWithTrimmedValues) {
    const auto rows = model.FillRows();
    // Five variables give three rows: the built-in %AppFolder% and %Odd% are left out.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Name, "%ProductName%");
    EXPECT_EQ(rows[0]->Value, "Widget");  // trimmed in the variable itself
    EXPECT_EQ(rows[1]->Name, "%Mine%");
    EXPECT_EQ(rows[1]->Value, "one");
    EXPECT_EQ(rows[2]->Name, "%Other%");
    // All six blank characters go from both ends, in whatever order; the blank between a and b
    // stays.
    EXPECT_EQ(CSessionVariablesModel::Trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(CSessionVariablesModel::Trim(" \t "), "");

    // Without a list the model still answers: no rows, no variable added, and the plain proposal
    // since no name is taken.
    CSessionVariablesModel none;
    EXPECT_TRUE(none.FillRows().empty());
    EXPECT_EQ(none.Add("%A%", "1"), nullptr);
    EXPECT_EQ(none.ProposeName(), "%CustomVar%");
}

TEST_F(SessionVariablesModelTest, ProposedNamesTakeTheFirstFreeNumber) {
    EXPECT_EQ(model.ProposeName(), "%CustomVar%");
    vars.Add(std::make_unique<CSessionVar>("%CustomVar%", "", CSessionVar::kTypeCustom));
    EXPECT_EQ(model.ProposeName(), "%CustomVar_1%");
    vars.Add(std::make_unique<CSessionVar>("%CustomVar_1%", "", CSessionVar::kTypeCustom));
    // Numbers 1 and 3 are now taken, so 2 must come back; going one past the highest number would
    // give 4.
    vars.Add(std::make_unique<CSessionVar>("%CustomVar_3%", "", CSessionVar::kTypeCustom));
    EXPECT_EQ(model.ProposeName(), "%CustomVar_2%");
}

TEST_F(SessionVariablesModelTest, ButtonsFollowTheSelectedRow) {
    struct Case {
        std::optional<std::string> caption;
        bool update;                     // UpdateButtons
        std::optional<bool> onSelection;  // the selection change; none leaves them
    };
    const Case cases[] = {
        {std::nullopt, false, std::nullopt},
        {"%Mine%", true, true},
        {"%ProductName%", false, false},
        {"%Odd%", false, false},
        {"Custom", false, std::nullopt},  // a category row
        {"Product Information", false, std::nullopt},
        {"%mine%", false, std::nullopt},  // names are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.value_or("(none)"));
        EXPECT_EQ(model.CanEditSelection(c.caption), c.update);
        // SelectionChangedState takes a plain string, so the case without a selection goes through
        // CanEditSelection alone.
        if (c.caption) {
            // Both sides are optionals: no value (leave the buttons alone) differs from false.
            // %Odd% gives false, the category Custom gives no value.
            EXPECT_EQ(model.SelectionChangedState(*c.caption), c.onSelection);
        }
    }
}

TEST_F(SessionVariablesModelTest, AddRefusesANameThatExistsOnceTrimmed) {
    // Entered with blanks around an existing name: the same variable.
    EXPECT_EQ(model.Add("  %ProductName% ", "x"), nullptr);
    EXPECT_EQ(model.Add("%Mine%", "x"), nullptr);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Cannot Add Item: That session variable already exists.",
                                                   "Cannot Add Item: That session variable already exists."}));
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
    EXPECT_EQ(vars.GetCount(), 5u);

    CSessionVar* added = model.Add(" %New%\t", "  value ");
    ASSERT_NE(added, nullptr);
    // The returned pointer is the list's own element, not a copy; the manager keeps ownership.
    EXPECT_EQ(added, vars.GetList().back().get());
    EXPECT_EQ(added->Name, "%New%");
    EXPECT_EQ(added->Value, "value");
    EXPECT_EQ(added->Type, CSessionVar::kTypeCustom);
    EXPECT_EQ(rec.prompts.size(), 2u);
    // Any free name is allowed, the empty one too.
    ASSERT_NE(model.Add("   ", ""), nullptr);
    // Three blanks trim to an empty name, which no variable has yet.
    EXPECT_EQ(vars.GetList().back()->Name, "");
}

TEST_F(SessionVariablesModelTest, RemoveAndRenameAcceptOnlyCustomVariables) {
    struct Case {
        const char* caption;
        const char* removeMessage;  // empty: removed
        const char* renameMessage;  // empty: may be renamed
    };
    const Case cases[] = {
        {"Custom", "Notice: Categories cannot be removed.", "Notice: Categories cannot be renamed."},
        {"%ProductName%", "Notice: Only custom session variables can be removed.",
         "Notice: Only custom session variables can be renamed."},
        {"%Odd%", "Notice: Only custom session variables can be removed.",
         "Notice: Only custom session variables can be renamed."},
        {"%Other%", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        rec.prompts.clear();
        const size_t before = vars.GetCount();
        // Rename is checked before removal because Remove deletes %Other%; the other way round the
        // caption would no longer name a variable. The order of the messages in want follows from
        // this.
        const bool renamable = model.CheckRename(c.caption);
        // An empty message marks success, and its first character is the terminating zero.
        EXPECT_EQ(renamable, *c.renameMessage == 0);
        const bool removed = model.Remove(c.caption);
        EXPECT_EQ(removed, *c.removeMessage == 0);
        EXPECT_EQ(vars.GetCount(), removed ? before - 1 : before);
        std::vector<std::string> want;
        if (*c.renameMessage) want.push_back(c.renameMessage);
        if (*c.removeMessage) want.push_back(c.removeMessage);
        EXPECT_EQ(Prompts(), want);
    }
    EXPECT_EQ(vars.Find("%Other%"), nullptr);
    EXPECT_NE(vars.Find("%Mine%"), nullptr);
}

TEST_F(SessionVariablesModelTest, RenameTrimsAndRefusesAnotherVariablesName) {
    // Its own name with blanks around it: accepted, stored trimmed.
    EXPECT_TRUE(model.Rename("%Mine%", "  %Mine% "));
    EXPECT_EQ(vars.GetList()[2]->Name, "%Mine%");
    // Another variable's name, also with blanks: refused, nothing changes.
    EXPECT_FALSE(model.Rename("%Mine%", " %Other%"));
    EXPECT_FALSE(model.Rename("%Mine%", "%ProductName%"));
    // Two prompts for three calls: the accepted rename to its own name shows none.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Cannot Add Item: That session variable already exists.",
                                                   "Cannot Add Item: That session variable already exists."}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"%ProductName%", "%AppFolder%", "%Mine%", "%Other%", "%Odd%"}));
    // A stored name with blanks renamed to the bare name.
    vars.GetList()[3]->Name = "%Other% ";
    // The old name is passed just as stored, trailing blank included. Trimmed it would equal the
    // new name, and the rename still goes through because no other variable has it.
    EXPECT_TRUE(model.Rename("%Other% ", "%Other%"));
    EXPECT_TRUE(model.Rename("%Other%", "%Renamed%"));
    EXPECT_EQ(vars.GetList()[3]->Name, "%Renamed%");
    EXPECT_FALSE(model.Rename("%Gone%", "%X%"));
}

// TrimAll also reaches the built-in variable at index 1, for which FillRows gives no row, and it
// trims names as well as values.
TEST_F(SessionVariablesModelTest, LeavingTrimsEveryNameAndValue) {
    vars.GetList()[2]->Name = " %Mine%\t";
    vars.GetList()[2]->Value = "   typed with blanks";
    vars.GetList()[1]->Value = "\r\nC:\\x ";
    model.TrimAll();
    EXPECT_EQ(vars.GetList()[2]->Name, "%Mine%");
    EXPECT_EQ(vars.GetList()[2]->Value, "typed with blanks");
    EXPECT_EQ(vars.GetList()[1]->Value, "C:\\x");
    CSessionVariablesModel().TrimAll();  // no list: nothing
}

} // namespace
