// Several entries edited at once, and the filter texts of the Filters page.

#include "shell/FileListFilterTexts.h"
#include "shell/MultiItemProperties.h"

#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "project/FilesFilter.h"
#include "support/TestSupport.h"
#include "tests/shell/OneVersionDocFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The version's list model over the document; an entry added is listed
// and every row selected.
class MultiEdit : public shelltest::OneVersionDocTest {
protected:
    // The base class has already built doc when this body runs. Clearing the undo history keeps
    // the steps of that setup out of the tests.
    MultiEdit() {
        doc->ResetUndoHistory();
        model = std::make_unique<CDesignViewModel>(*doc, "1.0");
    }

    // The list does not see a new entry until it is reloaded. Selecting everything afterwards also
    // selects rows a test had deselected, so a narrower selection must be made after the last Add.
    // The reference returned is to the document's own entry, which tests then change directly.
    CSetupFileData& Add(const std::string& name, bool reference = false) {
        CSetupFileData& e = AddEntry("C:\\App", name, reference);
        model->ReloadList(false);
        model->SelectAll();
        return e;
    }

    std::unique_ptr<CDesignViewModel> model;
};

} // namespace

TEST_F(MultiEdit, ClassifiesTheSelection) {
    CMultiItemPropertiesModel editor(*model);
    EXPECT_EQ(editor.Classify(), MultiSelectionKind::None);
    Add("a.txt");
    EXPECT_EQ(editor.Classify(), MultiSelectionKind::Files);
    model->DeselectAll();
    Add("*.*", true);
    model->DeselectAll();
    // Row 1 is the "*.*" reference added second; selecting it alone leaves the file out of the
    // classification.
    model->Select(1, true);
    EXPECT_EQ(editor.Classify(), MultiSelectionKind::FolderReferences);
    model->SelectAll();
    EXPECT_EQ(editor.Classify(), MultiSelectionKind::Mixed);
}

TEST_F(MultiEdit, FilesOfTheSheetsKindChangeAndOneUndoBringsThemBack) {
    CSetupFileData& a = Add("a.txt");
    CSetupFileData& b = Add("b.txt");
    CSetupFileData& a2 = Add("a.txt");
    // Same name but another folder and flag: the file names collapse to two values, while the
    // folders and Key differ among the three files.
    a2.Source = "C:\\Other";
    a2.Key = 1;
    CSetupFileData& ref = Add("*.*", true);
    b.BuildConfigs = {"A", "B"};
    // The fields above were set directly on the entries. The checkpoint takes them in, so the
    // single undo further down reverts Apply and not this preparation.
    doc->Checkpoint();
    const size_t undo = doc->GetUndoCount();

    CMultiItemPropertiesModel editor(*model);
    // The argument picks the kind: false gathers the selected files, true the folder references.
    // The reference is selected too but contributes nothing here.
    MultiItemRecords files = editor.Collect(false);
    EXPECT_EQ(files.FileName.OriginalValues, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(files.LocalFolder.OriginalValues, (std::vector<std::string>{"C:\\App", "C:\\Other"}));
    EXPECT_EQ(files.Key.State, 2);
    EXPECT_EQ(files.ForceInstall.State, 0);
    EXPECT_EQ(files.BuildConfigs.Checked, ConfigNameSet{"A"});
    EXPECT_EQ(files.BuildConfigs.Mixed, ConfigNameSet{"B"});

    files.FileName.Mode = 2;
    files.FileName.Text = ".bak";
    files.ForceInstall.State = 1;
    // Apply writes to the kind these records were collected from, and all three files together
    // make one undo step.
    editor.Apply(files);
    EXPECT_EQ(a.FileName, "a.txt.bak");
    EXPECT_EQ(b.FileName, "b.txt.bak");
    // FullName is rebuilt from the entry's own folder and the new name.
    EXPECT_EQ(a2.FullName, "C:\\Other\\a.txt.bak");
    EXPECT_EQ(a.Key, 0);  // left indeterminate: each keeps its flag
    EXPECT_EQ(a2.Key, 1);
    EXPECT_EQ(a.ForceInstall, 1);
    // A is checked and B is mixed, so b keeps both. As these are all the configurations, the set
    // is stored as "All".
    EXPECT_EQ(b.BuildConfigs, ConfigNameSet{"All"});  // every configuration
    EXPECT_EQ(ref.FileName, "*.*");  // the other kind is untouched
    EXPECT_EQ(ref.ForceInstall, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);

    ASSERT_TRUE(doc->Undo());
    // The entries are fetched from the document again, so the checks do not rely on Undo keeping
    // the objects behind a, b and a2.
    const auto& restored = doc->Versions[0]->Files;
    EXPECT_EQ(restored[0]->FileName, "a.txt");
    EXPECT_EQ(restored[1]->FileName, "b.txt");
    EXPECT_EQ(restored[2]->ForceInstall, 0);
}

TEST_F(MultiEdit, FolderReferencesMatchModeIsTheFirstOrTwoOnceOneDiffers) {
    CSetupFileData& r1 = Add("*.dll", true);
    r1.MatchMode = 1;
    CSetupFileData& r2 = Add("*.exe", true);
    r2.MatchMode = 1;
    CMultiItemPropertiesModel editor(*model);
    EXPECT_EQ(editor.Collect(true).MatchMode, 1);
    // Collect reads the entries afresh, so a direct change shows up in the next records: 1 and 0
    // now combine to 2.
    r2.MatchMode = 0;
    MultiItemRecords refs = editor.Collect(true);
    EXPECT_EQ(refs.MatchMode, 2);
    // 2 means the modes differ, and applying it leaves each entry's own mode alone. A definite 0,
    // as set further down, overwrites the 1 in r1.
    editor.Apply(refs);
    EXPECT_EQ(r1.MatchMode, 1);
    EXPECT_EQ(r2.MatchMode, 0);
    refs.MatchMode = 0;
    editor.Apply(refs);
    EXPECT_EQ(r1.MatchMode, 0);
}

TEST_F(MultiEdit, BrowseStartsAtTheBaseFolderAndSetsInstallTo) {
    Add("app.exe");
    CMultiItemPropertiesModel editor(*model);
    MultiItemRecords files = editor.Collect(false);
    EXPECT_EQ(editor.BrowseStartFolder(files), "C:\\App");

    // A folder the list knows: its group's destination for the first name.
    CSetupFileData& lib = Add("x.dll");
    lib.Source = "C:\\Lib";
    lib.Dest = "%AppFolder%\\custom";
    model->Select(1, false);
    // Folder and destination were set directly on the entry, so the groups must be rebuilt before
    // C:\Lib can be found among them. Row 1 is deselected, yet its group still supplies the
    // destination for the selected app.exe.
    model->RebuildGroups();
    files = editor.Collect(false);
    editor.ApplyBrowsedFolder(files, "C:\\Lib");
    EXPECT_EQ(files.LocalFolder.Mode, 1);
    EXPECT_EQ(files.LocalFolder.Text, "C:\\Lib");
    // Once a folder has been browsed to, the next browse starts there instead of at the entry's
    // own folder.
    EXPECT_EQ(editor.BrowseStartFolder(files), "C:\\Lib");
    EXPECT_EQ(files.InstallTo.Mode, 1);
    EXPECT_EQ(files.InstallTo.Text, "%AppFolder%\\custom");

    struct Case {
        const char* folder;
        const char* dest;
    } cases[] = {
        {"C:\\App\\bin", "%AppFolder%\\bin"},
        {"D:\\Else", "%AppFolder%"},
        {"C:\\Windows\\System32\\x", "%SystemFolder%\\x"},
    };
    // These folders have no group in the list, so the destination comes from the path. Below the
    // base folder C:\App the remainder is kept, giving %AppFolder%\bin; a known system folder maps
    // to its own variable; anything else falls back to plain %AppFolder%. Each case collects new
    // records because ApplyBrowsedFolder changes the ones it is given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        MultiItemRecords r = editor.Collect(false);
        editor.ApplyBrowsedFolder(r, c.folder);
        EXPECT_EQ(r.LocalFolder.Text, c.folder);
        EXPECT_EQ(editor.BrowseStartFolder(r), c.folder);
        EXPECT_EQ(r.InstallTo.Text, c.dest);
    }

    // The destination lock keeps Install to as it was.
    CMultiItemPropertiesModel locked(*model, 1);
    MultiItemRecords r = locked.Collect(false);
    locked.ApplyBrowsedFolder(r, "C:\\App\\bin");
    EXPECT_EQ(r.LocalFolder.Mode, 1);
    EXPECT_EQ(r.InstallTo.Mode, 0);
}

TEST(FileListFilterTexts, TablesClampAndTheCriteriaRule) {
    struct Case {
        int32_t code;
        const char* property;
        const char* rule;
    } cases[] = {
        {-5, "Build Configurations", "Does Not Match Pattern"},
        {0, "Build Configurations", "Does Not Match Pattern"},
        {4, "File Extension", "Is Empty"},
        {9, "OS Condition", "Not Equal To"},
        {10, "Product Version", "Not Equal To"},
        {13, "Status", "Not Equal To"},
        {14, "Status", "Not Equal To"},
        {2147483647, "Status", "Not Equal To"},
    };
    // Negative codes give the first text and codes past the end give the last. The two tables
    // clamp separately: code 10 still has its own property, Product Version, while the rule is
    // already at its last text.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFilterPropertyText(c.code), c.property) << c.code;
        EXPECT_EQ(GetFilterRuleText(c.code), c.rule) << c.code;
    }
    // The two emptiness rules have nothing to compare with, so they take no criteria.
    EXPECT_FALSE(FilterRuleTakesCriteria("Is Empty"));
    EXPECT_FALSE(FilterRuleTakesCriteria("Is Not Empty"));
    EXPECT_TRUE(FilterRuleTakesCriteria("Matches Pattern"));

    CKLNFilesFilter filter;
    filter.Name = "Big";
    filter.Property = 99;
    filter.Rule = -1;
    filter.Criteria = "1000";
    EXPECT_EQ(GetFilterListItemText(filter, "Name"), "Big");
    // The list column clamps the same way, so 99 shows the last property and -1 the first rule.
    EXPECT_EQ(GetFilterListItemText(filter, "Property"), "Status");
    EXPECT_EQ(GetFilterListItemText(filter, "Rule"), "Does Not Match Pattern");
    EXPECT_EQ(GetFilterListItemText(filter, "Criteria"), "1000");
    // Column names must match in case; an unknown one gives an empty text.
    EXPECT_EQ(GetFilterListItemText(filter, "name"), "");
}

TEST_F(MultiEdit, TheFilterChoiceTakesOnlyANonEmptyText) {
    doc->CurrentFilter = "Old";
    EXPECT_FALSE(SelectCurrentFilter(*doc, ""));
    EXPECT_EQ(doc->CurrentFilter, "Old");
    EXPECT_TRUE(SelectCurrentFilter(*doc, "Missing files"));
    EXPECT_EQ(doc->CurrentFilter, "Missing files");
    // Choosing a filter only stores its name. Filtering itself stays off.
    EXPECT_EQ(doc->FilterOn, 0);
}
