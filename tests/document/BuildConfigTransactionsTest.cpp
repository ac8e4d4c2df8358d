/*
 * Checks the log of build configuration renames and deletions, first on its own and then through
 * the document functions that use it. One helper gives a document four sets of configuration names
 * and keeps pointers to them, so each test can fill the sets, make its changes and compare them by
 * position. Direct tests add entries to the log and then commit or clear it. The last test goes
 * through the document, where a refused request must leave no trace and an accepted one also moves
 * the selection, the modified flag and the undo count.
 */
#include "DocumentTestSupport.h"

#include "document/BuildConfigTransactions.h"
#include "document/DesignDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using Set = std::vector<std::string>;

// Every configuration set of the project, in visiting order: the entries
// of two versions, a primer file and a global include script.
struct ProjectSets {
    // The pointers in sets lead into heap objects that the document owns through unique_ptr, so
    // they survive growth of its lists. They dangle once an entry is removed or the document goes,
    // so the helper must not outlive it.
    explicit ProjectSets(CDesignDoc& doc) {
        for (const char* name : {"1.0", "1.1"}) {
            auto version = std::make_unique<CPatchVersion>();
            version->VersionName = name;
            version->Files.push_back(std::make_unique<CSetupFileData>());
            version->Files.push_back(nullptr);  // passed over
            sets.push_back(&version->Files[0]->BuildConfigs);
            doc.Versions.push_back(std::move(version));
        }
        doc.ProjectData.PrimerFiles.push_back(std::make_unique<CPrimerFile>());
        // The null comes after the real primer file, so a walk has to step over it and still reach
        // the global include script.
        doc.ProjectData.PrimerFiles.push_back(nullptr);
        sets.push_back(&doc.ProjectData.PrimerFiles[0]->BuildConfigs);
        doc.GlobalIncludes.Files.push_back(std::make_unique<CGlobalIncludeLuaFile>());
        sets.push_back(&doc.GlobalIncludes.Files[0]->BuildConfigs);
    }
    // The values repeat when there are fewer than four: with three, set 3 gets values[0] again,
    // and with one, all four sets are equal. An empty list would divide by zero.
    void Assign(const std::vector<Set>& values) {
        for (size_t i = 0; i < sets.size(); ++i) *sets[i] = values[i % values.size()];
    }
    std::vector<Set*> sets;
};

} // namespace

TEST(BuildConfigTransactions, CommitReplaysEveryChangeInOrderOverEverySet) {
    struct Change {
        const char* oldName;
        const char* newName;  // empty: a deletion
    };
    struct Case {
        const char* what;
        std::vector<Change> log;
        std::vector<Set> before;  // one per set, in visiting order
        std::vector<Set> after;
    };
    // The order of replay decides the last case. From {"A", "New"}, deleting A leaves {"New"} and
    // the rename gives {"A"}; the other way round, the rename would come first and the deletion
    // would then take the new name too. The chain works the same way: A becomes B and then C,
    // while a reversed replay would stop at B. "All" is no configuration named in a log, so it
    // stays.
    const std::vector<Case> cases = {
        {"rename Default",
         {{"Default", "Main"}},
         {{"Default", "Beta"}, {"All"}, {"Beta"}, {}},
         {{"Beta", "Main"}, {"All"}, {"Beta"}, {}}},
        {"rename chain",
         {{"A", "B"}, {"B", "C"}},
         {{"A"}, {"X", "A"}, {"All"}, {"X"}},
         {{"C"}, {"X", "C"}, {"All"}, {"X"}}},
        {"rename then delete",
         {{"A", "B"}, {"B", ""}},
         {{"A", "X"}, {"A"}, {"All"}, {"X"}},
         {{"X"}, {}, {"All"}, {"X"}}},
        {"delete",
         {{"A", ""}},
         {{"A"}, {"X", "A", "Y"}, {"All"}, {}},
         {{}, {"X", "Y"}, {"All"}, {}}},
        {"delete, then a new configuration takes the name",
         {{"A", ""}, {"New", "A"}},
         {{"A", "New"}, {"New"}, {"A"}, {"All"}},
         {{"A"}, {"A"}, {}, {"All"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentFolders folders(false);
        CDesignDoc doc;
        ProjectSets project(doc);
        project.Assign(c.before);

        CBuildConfigTransactionManager& log = doc.BuildConfigTransactions;
        log.Clear();
        for (const Change& change : c.log) {
            if (*change.newName)
                log.AddRename(change.oldName, change.newName);
            else
                log.AddDelete(change.oldName);
        }
        // The two lists run in parallel, one pair per change. A chain such as A to B, B to C stays
        // two pairs and is not merged.
        ASSERT_EQ(log.OldNames.size(), c.log.size());
        ASSERT_EQ(log.NewNames.size(), c.log.size());

        // Commit also empties the log, so a second commit would have nothing to replay.
        log.Commit(doc);
        for (size_t i = 0; i < project.sets.size(); ++i) EXPECT_EQ(*project.sets[i], c.after[i]) << "set " << i;
        EXPECT_TRUE(log.OldNames.empty());
        EXPECT_TRUE(log.NewNames.empty());
    }
}

TEST(BuildConfigTransactions, UncommittedLogChangesNothingAndStaysUntilCleared) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    ProjectSets project(doc);
    project.Assign({{"Default", "Beta"}});

    CBuildConfigTransactionManager log;  // a log of its own works the same
    log.AddRename("Default", "Main");
    log.AddDelete("Beta");
    // The sheet was cancelled: nothing is committed.
    for (Set* set : project.sets) EXPECT_EQ(*set, (Set{"Default", "Beta"}));
    EXPECT_EQ(log.OldNames, (Set{"Default", "Beta"}));
    // The deletion of Beta is kept as an empty new name at the same index.
    EXPECT_EQ(log.NewNames, (Set{"Main", ""}));

    log.Clear();
    EXPECT_TRUE(log.OldNames.empty() && log.NewNames.empty());
    log.Commit(doc);
    for (Set* set : project.sets) EXPECT_EQ(*set, (Set{"Default", "Beta"}));

    // Registered for creation by name, never stored.
    const CRuntimeClass* cls = CRuntimeClass::FromName("CBuildConfigTransactionManager");
    // This has to be an ASSERT, because the next lines go through the pointer.
    ASSERT_NE(cls, nullptr);
    EXPECT_FALSE(cls->IsSerializable());
    EXPECT_NE(cls->CreateObject(), nullptr);
}

TEST(BuildConfigTransactions, DocumentRenamesAndDeletesConfigurations) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    ProjectSets project(doc);
    for (const char* name : {"Default", "Beta", "Trial"}) doc.BuildConfigs.AddConfig(name);
    // Three values over four sets: the global include script's set starts out like set 0.
    project.Assign({{"Default", "Beta"}, {"All"}, {"Trial"}});
    doc.SelectedBuildConfig = "Default";
    // Both resets come after the setup, so the undo history starts with one entry that holds it,
    // and later changes to the flag or the count come from the calls under test.
    doc.ResetUndoHistory();
    doc.SetModifiedFlag(false);

    auto names = [&] {
        Set out;
        for (const auto& config : doc.BuildConfigs.Configs) out.push_back(config->Name);
        return out;
    };

    // Refusals change nothing.
    struct Refusal {
        const char* oldName;
        const char* newName;
        const char* error;
    };
    for (const Refusal& r : {Refusal{"Nope", "X", "There is no build configuration named \"Nope\"."},
                             Refusal{"Beta", "", "The name cannot be empty."},
                             Refusal{"Beta", "Trial",
                                     "A build configuration with that name already exists. Choose a different name."}}) {
        std::string error;
        EXPECT_FALSE(doc.RenameBuildConfiguration(r.oldName, r.newName, &error)) << r.oldName;
        EXPECT_EQ(error, r.error);
    }
    // The check for a name in use must not count the configuration itself. Nothing changes, so no
    // undo step is added either.
    EXPECT_TRUE(doc.RenameBuildConfiguration("Beta", "Beta"));  // its own name is accepted
    EXPECT_EQ(names(), (Set{"Default", "Beta", "Trial"}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetUndoCount(), 1u);

    // A rename reaches every set; the selection follows; one undo step.
    ASSERT_TRUE(doc.RenameBuildConfiguration("Default", "Main"));
    EXPECT_EQ(names(), (Set{"Main", "Beta", "Trial"}));
    // The new name stands after Beta in the set, although the configuration keeps its first place
    // in the project's own list.
    EXPECT_EQ(*project.sets[0], (Set{"Beta", "Main"}));
    EXPECT_EQ(*project.sets[1], (Set{"All"}));
    EXPECT_EQ(*project.sets[2], (Set{"Trial"}));
    EXPECT_EQ(doc.SelectedBuildConfig, "Main");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetUndoCount(), 2u);
    EXPECT_TRUE(doc.BuildConfigTransactions.OldNames.empty());

    // Deleting the selected first configuration selects the new first one.
    std::string error;
    EXPECT_FALSE(doc.DeleteBuildConfiguration("Gone", &error));
    EXPECT_EQ(error, "There is no build configuration named \"Gone\".");
    ASSERT_TRUE(doc.DeleteBuildConfiguration("Main"));
    EXPECT_EQ(names(), (Set{"Beta", "Trial"}));
    EXPECT_EQ(*project.sets[0], (Set{"Beta"}));
    EXPECT_EQ(*project.sets[1], (Set{"All"}));
    EXPECT_EQ(doc.SelectedBuildConfig, "Beta");

    // A deleted selection further down gives way to the one above it.
    doc.SelectedBuildConfig = "Trial";
    ASSERT_TRUE(doc.DeleteBuildConfiguration("Trial"));
    // A set that held just the deleted name becomes empty; it does not turn into "All".
    EXPECT_EQ(*project.sets[2], Set{});
    EXPECT_EQ(doc.SelectedBuildConfig, "Beta");

    // The last configuration stays.
    EXPECT_FALSE(doc.DeleteBuildConfiguration("Beta", &error));
    EXPECT_EQ(error, "You must have at least one build configuration in your project");
    EXPECT_EQ(names(), (Set{"Beta"}));
    // One starting entry, one rename and two deletions make four; the refused calls add none.
    EXPECT_EQ(doc.GetUndoCount(), 4u);
}
