/*
 * Checks the model behind reordering a project's versions, first alone and then through the
 * document. Open takes the version list, a display direction and a name to select; moves change
 * only the model's own order, and Apply writes that order back into the list the caller owns. The
 * last test runs the same cycle through OpenOrganizeVersions and CommitOrganizeVersions, where a
 * commit must also refresh the host, mark the document modified and add one undo step.
 */
#include "DocumentTestSupport.h"

#include "document/DesignDoc.h"
#include "document/OrganizeVersionsModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using VersionList = std::vector<std::unique_ptr<CPatchVersion>>;

VersionList MakeVersions(std::vector<std::string> names) {
    VersionList list;
    for (const std::string& n : names) {
        auto v = std::make_unique<CPatchVersion>();
        v->VersionName = n;
        list.push_back(std::move(v));
    }
    return list;
}

std::vector<std::string> Names(const VersionList& list) {
    std::vector<std::string> out;
    for (const auto& v : list) out.push_back(v->VersionName);
    return out;
}

// Reads the rows in display order, which is the reverse of the project order when the model was
// opened newest first.
std::vector<std::string> Shown(const COrganizeVersionsModel& model) {
    std::vector<std::string> out;
    for (int i = 0; i < model.GetCount(); ++i) out.push_back(model.GetEntryText(i));
    return out;
}

} // namespace

// Up and down refer to the displayed rows, so under newest first the project order changes the
// other way. Moving "1.0" up in 3.0, 2.0, 1.0 shows 3.0, 1.0, 2.0, which Apply stores reversed as
// 2.0, 1.0, 3.0.
TEST(OrganizeVersions, ShownOrderAndProjectOrderAgreeUnderBothOrders) {
    struct Case {
        const char* name;
        bool newestFirst;
        const char* select;
        bool up;  // else down
        std::vector<std::string> shownBefore, shownAfter, projectAfter;
    };
    const Case cases[] = {
        {"oldest first, up", false, "3.0", true, {"1.0", "2.0", "3.0"}, {"1.0", "3.0", "2.0"}, {"1.0", "3.0", "2.0"}},
        {"oldest first, down", false, "1.0", false, {"1.0", "2.0", "3.0"}, {"2.0", "1.0", "3.0"},
         {"2.0", "1.0", "3.0"}},
        {"newest first, up", true, "1.0", true, {"3.0", "2.0", "1.0"}, {"3.0", "1.0", "2.0"}, {"2.0", "1.0", "3.0"}},
        {"newest first, down", true, "3.0", false, {"3.0", "2.0", "1.0"}, {"2.0", "3.0", "1.0"},
         {"1.0", "3.0", "2.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionList versions = MakeVersions({"1.0", "2.0", "3.0"});
        const CPatchVersion* moved = nullptr;
        // Keeps the address of the selected object, so later checks can tell the same object from
        // another one with an equal name.
        for (const auto& v : versions)
            if (v->VersionName == c.select) moved = v.get();
        COrganizeVersionsModel model;
        model.Open(versions, c.newestFirst, c.select);
        EXPECT_EQ(Shown(model), c.shownBefore);
        EXPECT_EQ(model.GetEntry(model.GetSelection()), moved);
        EXPECT_TRUE(c.up ? model.MoveUp() : model.MoveDown());
        EXPECT_EQ(Shown(model), c.shownAfter);
        EXPECT_EQ(model.GetEntry(model.GetSelection()), moved);  // stays selected
        EXPECT_TRUE(model.IsChanged());
        ASSERT_TRUE(model.Apply(versions));
        EXPECT_EQ(Names(versions), c.projectAfter);
        // The same objects, none lost.
        bool found = false;
        for (const auto& v : versions) found = found || v.get() == moved;
        EXPECT_TRUE(found);
    }
}

TEST(OrganizeVersions, SelectionAndMoveRules) {
    VersionList versions = MakeVersions({"1.0", "2.0", "3.0"});
    COrganizeVersionsModel model;
    // A name that matches no entry falls back to the first row. The trailing space in "2.0 " shows
    // that matching is exact.
    for (const char* name : {COrganizeVersionsModel::kNoSelection, "9.9", "2.0 "}) {
        model.Open(versions, false, name);
        EXPECT_EQ(model.GetSelection(), 0) << name;
    }
    EXPECT_FALSE(model.CanMoveUp());
    EXPECT_FALSE(model.MoveUp());
    EXPECT_TRUE(model.CanMoveDown());

    // Down on the last entry keeps the order but counts as a change.
    model.Open(versions, false, "3.0");
    EXPECT_FALSE(model.CanMoveDown());
    // MoveDown returns true here although CanMoveDown is false, whereas MoveUp on the first row
    // returns false. The two ends are not symmetrical.
    EXPECT_TRUE(model.MoveDown());
    EXPECT_EQ(Shown(model), (std::vector<std::string>{"1.0", "2.0", "3.0"}));
    EXPECT_TRUE(model.IsChanged());
    EXPECT_TRUE(model.Apply(versions));
    EXPECT_EQ(Names(versions), (std::vector<std::string>{"1.0", "2.0", "3.0"}));

    // Moves without OK leave the project alone; without moves OK does nothing.
    model.Open(versions, false, "2.0");
    model.MoveUp();
    EXPECT_EQ(Names(versions), (std::vector<std::string>{"1.0", "2.0", "3.0"}));
    model.Open(versions, false, "2.0");
    // Opening again discards the earlier MoveUp and its change mark, so Apply has nothing to write
    // and returns false.
    EXPECT_FALSE(model.Apply(versions));

    // No versions: nothing selected, nothing moves.
    VersionList none;
    model.Open(none, true, COrganizeVersionsModel::kNoSelection);
    // With an empty list the fallback to row 0 does not apply, and the selection is -1.
    EXPECT_EQ(model.GetSelection(), -1);
    EXPECT_FALSE(model.CanMoveUp());
    EXPECT_FALSE(model.CanMoveDown());
    EXPECT_FALSE(model.MoveUp());
    EXPECT_FALSE(model.MoveDown());
    EXPECT_FALSE(model.Apply(none));
}

TEST(OrganizeVersions, TheDocumentsRunRebuildsTheTabsAndCommits) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    doctest::RecordingHost host;
    doc.SetHost(&host);
    doc.Versions = MakeVersions({"1.0", "2.0", "3.0"});
    // The value 1 makes the document's run open the model newest first.
    doc.Preferences.VersionOrder = 1;
    doc.SetModifiedFlag(false);
    const size_t undoCount = doc.GetUndoCount();

    COrganizeVersionsModel model;
    OpenOrganizeVersions(model, doc, "");
    EXPECT_EQ(Shown(model), (std::vector<std::string>{"3.0", "2.0", "1.0"}));
    EXPECT_EQ(model.GetSelection(), 0);
    // A commit without moves returns false and must leave both the modified flag and the host
    // untouched.
    EXPECT_FALSE(CommitOrganizeVersions(doc, model));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(host.refreshes.empty());

    OpenOrganizeVersions(model, doc, "2.0");
    // The rows go from 3.0, 2.0, 1.0 to 2.0, 3.0, 1.0, so the project becomes 1.0, 3.0, 2.0.
    model.MoveUp();
    EXPECT_TRUE(CommitOrganizeVersions(doc, model));
    EXPECT_EQ(Names(doc.Versions), (std::vector<std::string>{"1.0", "3.0", "2.0"}));
    EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetUndoCount(), undoCount + 1);
    // The host is declared after the document and is therefore destroyed first, so it is detached
    // before the document could be left with a dangling pointer.
    doc.SetHost(nullptr);
}
