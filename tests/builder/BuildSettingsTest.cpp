/*
 * Tests what lies behind the build settings sheet: a run that opens, commits or cancels, the
 * selector that adds, removes, renames and switches configurations, the pages' data exchange, and
 * the clearing of the cache folder. The run keeps the current configuration, each page's selector
 * takes it over on Activate and hands it back on Leave, and edits reach a configuration through
 * the Store hook. Renames and removals are collected as pairs of old and new names and reach the
 * document's configuration-name sets only with Ok. Cancel must bring back the list, the sets and
 * the project values. The helpers build a small document and a page with one text field, so no
 * window is needed.
 */
#include "../document/DocumentTestSupport.h"

#include "builder/BuildCacheCleaner.h"
#include "builder/BuildConfigSelector.h"
#include "builder/BuildSettingsPageData.h"
#include "builder/BuildSettingsRun.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using Names = std::vector<std::string>;

// Comparing the serialized bytes covers each stored value at once, so a field that was not copied
// shows up without being listed. The name is part of the bytes, so tests that compare two
// configurations give them the same name first. The data is read after Close, when the archive has
// finished writing.
std::string ConfigBytes(CBuildConfig& config) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    config.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// Does the same for the whole list, so the order of the configurations counts as well.
std::string ListBytes(CBuildConfigList& list) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    list.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// A document with configurations (in list order) and the three kinds of
// configuration-name sets: a file entry, a primer file and a global
// include script.
struct Project {
    explicit Project(const Names& configs) {
        // Each configuration gets an output folder made from its own name, such as C:\out\Beta, so
        // a test can tell from the field on a page which configuration was loaded.
        for (const std::string& name : configs) doc.BuildConfigs.AddConfig(name)->OutputFolder = "C:\\out\\" + name;
        auto version = std::make_unique<CPatchVersion>();
        version->VersionName = "1.0";
        version->Files.push_back(std::make_unique<CSetupFileData>());
        doc.Versions.push_back(std::move(version));
        doc.ProjectData.PrimerFiles.push_back(std::make_unique<CPrimerFile>());
        doc.GlobalIncludes.Files.push_back(std::make_unique<CGlobalIncludeLuaFile>());
        // Building the project must not count as an edit. With the history and the modified flag
        // reset last, the undo count and IsModified later show only what the run did.
        doc.ResetUndoHistory();
        doc.SetModifiedFlag(false);
        folders.services.prompts.clear();  // the data files' messages
    }
    // The pointers lead into the document itself, so assigning through them changes the project
    // and reading them shows what a commit did.
    std::vector<ConfigNameSet*> Sets() {
        return {&doc.Versions[0]->Files[0]->BuildConfigs, &doc.ProjectData.PrimerFiles[0]->BuildConfigs,
                &doc.GlobalIncludes.Files[0]->BuildConfigs};
    }
    void AssignSets(const Names& names) {
        for (ConfigNameSet* set : Sets()) *set = names;
    }
    Names ListNames() const {
        Names out;
        for (const auto& c : doc.BuildConfigs.Configs) out.push_back(c->Name);
        return out;
    }
    // Gives the list's own object, not a copy, and nullptr for a name that is not there; the
    // removal test relies on the latter.
    CBuildConfig* Config(const std::string& name) { return doc.BuildConfigs.FindByName(name); }

    // folders stands before doc so that it is built first and destroyed last, and its services are
    // in place for as long as the document lives.
    DocumentFolders folders{false};
    CDesignDoc doc;
};

// A page whose one "control" is the output folder text: the selector's
// hooks store it into and load it from a configuration.
struct FakePage {
    // The hooks capture this, so a page must stay where it was built: in a copied or moved page
    // they would still write to the old object. The selector works on the document's own list and
    // transactions, which means changes take effect there at once and Cancel has to undo them.
    FakePage(CBuildSettingsRun& run, CDesignDoc& doc)
        : selector(doc.BuildConfigs, doc.BuildConfigTransactions), run(run) {
        selector.Store = [this](CBuildConfig& c) {
            c.OutputFolder = field;
            stored.push_back(c.Name);
        };
        selector.Load = [this](CBuildConfig& c) {
            field = c.OutputFolder;
            loaded.push_back(c.Name);
        };
    }
    void Activate() { selector.Activate(run.Current); }
    // This is how pages pass on the selection: Leave returns the configuration shown, and the next
    // page's Activate starts from run.Current.
    void Leave() { run.Current = selector.Leave(); }
    // Gives the position among the sorted items, which can differ from the position in the
    // document's list. A name that is not shown gives -1.
    int IndexOf(const std::string& name) const {
        for (size_t i = 0; i < selector.Items().size(); ++i)
            if (selector.Items()[i].text == name) return static_cast<int>(i);
        return -1;
    }
    Names ItemTexts() const {
        Names out;
        for (const auto& item : selector.Items()) out.push_back(item.text);
        return out;
    }

    CBuildConfigSelector selector;
    CBuildSettingsRun& run;
    std::string field;
    // Names of the configurations in the order the hooks were called, so tests can check that a
    // store or a load happened, or that it did not.
    Names stored, loaded;
};

} // namespace

// ---- The sheet's run ------------------------------------------------------------

TEST(BuildSettingsRun, OpeningPicksTheRememberedConfigurationAndClearsTheLog) {
    struct Case {
        const char* remembered;
        const char* current;
    };
    // The remembered name must match exactly: "beta" does not find Beta. Then, as with an empty or
    // unknown name, the first configuration of the list is taken.
    const Case cases[] = {{"Beta", "Beta"}, {"beta", "Main"}, {"", "Main"}, {"Gone", "Main"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        Project p({"Main", "Beta"});
        p.doc.SelectedBuildConfig = c.remembered;
        // A rename left over from an earlier run. Opening has to drop it, or the next Ok would
        // apply it to the sets.
        p.doc.BuildConfigTransactions.AddRename("Old", "New");
        CBuildSettingsRun run(p.doc);
        ASSERT_NE(run.Current, nullptr);
        EXPECT_EQ(run.Current->Name, c.current);
        EXPECT_TRUE(p.doc.BuildConfigTransactions.OldNames.empty());
    }
    // With no configurations at all there is nothing to fall back on, and Current is null.
    Project none({});
    CBuildSettingsRun run(none.doc);
    EXPECT_EQ(run.Current, nullptr);
}

TEST(BuildSettingsRun, OkWritesBackRemembersCommitsAndRefreshes) {
    Project p({"Main", "Beta"});
    doctest::RecordingHost host;
    p.doc.SetHost(&host);
    p.AssignSets({"Main"});
    p.doc.ProjectData.MPThreshold = 180;
    const size_t undo = p.doc.GetUndoCount();

    CBuildSettingsRun run(p.doc);
    // The run loads its own copy of the optimization values on opening. The edits below stay in
    // that copy until Ok writes them to the project data.
    EXPECT_EQ(run.Optimizations.MPThreshold, 180);
    run.Optimizations.MPThreshold = 60;
    run.Optimizations.CacheDiffFiles = 1;
    FakePage page(run, p.doc);
    page.Activate();
    page.selector.SelectIndex(page.IndexOf("Main"));
    // Main is renamed first and Beta selected afterwards, so the test covers two separate results
    // of Ok: the sets follow the rename to Release, while the remembered configuration is the one
    // on view at Leave.
    ASSERT_TRUE(page.selector.BeginRename());
    ASSERT_TRUE(page.selector.Rename("Release"));
    page.selector.SelectIndex(page.IndexOf("Beta"));
    page.Leave();
    run.Ok();

    EXPECT_EQ(p.doc.ProjectData.MPThreshold, 60u);
    EXPECT_EQ(p.doc.ProjectData.CacheDiffFiles, 1);
    EXPECT_EQ(p.doc.SelectedBuildConfig, "Beta");
    for (ConfigNameSet* set : p.Sets()) EXPECT_EQ(*set, Names{"Release"});
    EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The rename, the new selection and the changed values together make one undo step.
    EXPECT_EQ(p.doc.GetUndoCount(), undo + 1);
    EXPECT_TRUE(p.doc.IsModified());
    // host was declared after p and is destroyed before it, so the document has to let go of it
    // while it still exists.
    p.doc.SetHost(nullptr);
}

TEST(BuildSettingsRun, CancelAfterAddRemoveAndRenameLeavesEverythingAsItWas) {
    Project p({"Main", "Beta", "Gamma"});
    p.doc.SelectedBuildConfig = "Beta";
    p.doc.Versions[0]->Files[0]->BuildConfigs = {"Main", "Beta"};
    p.doc.ProjectData.PrimerFiles[0]->BuildConfigs = {"Gamma"};
    p.doc.GlobalIncludes.Files[0]->BuildConfigs = {"All"};
    p.doc.ProjectData.MPPasses = 2;
    // Taken before the run opens, as bytes, so that a restored list must agree in order and in
    // each stored value, not only in its names.
    const std::string before = ListBytes(p.doc.BuildConfigs);
    std::vector<ConfigNameSet> setsBefore;
    for (ConfigNameSet* set : p.Sets()) setsBefore.push_back(*set);

    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    // Add stores the fields into the configuration on view, so this edit reaches Main in the
    // document before Cancel is called and has to be taken back there.
    page.field = "C:\\edited";
    ASSERT_NE(page.selector.Add("Extra", 0), nullptr);
    page.selector.SelectIndex(page.IndexOf("Gamma"));
    ASSERT_TRUE(page.selector.Remove());
    page.selector.SelectIndex(page.IndexOf("Main"));
    page.selector.BeginRename();
    ASSERT_TRUE(page.selector.Rename("Renamed"));
    run.Optimizations.MPPasses = 9;
    // Leaving the page stores its fields once more, so Cancel also has to undo what this call
    // wrote.
    page.Leave();
    ASSERT_TRUE(run.Cancel());

    EXPECT_EQ(ListBytes(p.doc.BuildConfigs), before);
    EXPECT_EQ(p.ListNames(), (Names{"Main", "Beta", "Gamma"}));
    for (size_t i = 0; i < setsBefore.size(); ++i) EXPECT_EQ(*p.Sets()[i], setsBefore[i]) << "set " << i;
    EXPECT_EQ(p.doc.SelectedBuildConfig, "Beta");
    EXPECT_EQ(p.doc.ProjectData.MPPasses, 2u);
}

// ---- The selector -------------------------------------------------------------------

TEST(BuildConfigSelector, ItemsSortIgnoringCaseThenByBytes) {
    Project p({"beta", "Alpha", "Beta", "_x", "alpha2"});
    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    // Letters compare as capitals: the underscore, code 95, comes after B with 66, whereas in
    // small letters, from 97 on, it would come first. Beta and beta are then equal, and the bytes
    // decide: B with 66 stands before b with 98.
    EXPECT_EQ(page.ItemTexts(), (Names{"Alpha", "alpha2", "Beta", "beta", "_x"}));
    // The current configuration (the first of the list) is selected and
    // loaded.
    EXPECT_EQ(page.selector.GetSelectedConfig(), p.Config("beta"));
    EXPECT_EQ(page.loaded, Names{"beta"});
}

TEST(BuildConfigSelector, RemoveSelectsTheItemAboveOrTheSecond) {
    // Removing index 0 of a single item leaves nothing to select, which is answered with -1.
    EXPECT_EQ(CBuildConfigSelector::SelectionAfterRemoving(0, 1), -1);
    struct Case {
        const char* removed;
        const char* selected;  // afterwards, also loaded
    };
    // The items on view are A, B, C, whatever the list order. Removing A at index 0 selects B, the
    // old second item; removing B selects A and removing C selects B, in both cases the item
    // above.
    const Case cases[] = {{"A", "B"}, {"B", "A"}, {"C", "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Project p({"C", "A", "B"});
        CBuildSettingsRun run(p.doc);
        FakePage page(run, p.doc);
        page.Activate();
        page.selector.SelectIndex(page.IndexOf(c.removed));
        // The edit is made after the selection, so it belongs to the configuration about to be
        // removed. Clearing both records next keeps the stores and loads of the selection out of
        // the checks.
        page.field = "unsaved edit";
        page.loaded.clear();
        page.stored.clear();
        ASSERT_TRUE(page.selector.Remove());
        ASSERT_NE(page.selector.GetSelectedConfig(), nullptr);
        EXPECT_EQ(page.selector.GetSelectedConfig()->Name, c.selected);
        EXPECT_EQ(page.loaded, Names{c.selected});
        EXPECT_TRUE(page.stored.empty());  // the removed one's edits are dropped
        EXPECT_EQ(page.field, std::string("C:\\out\\") + c.selected);
        EXPECT_EQ(p.Config(c.removed), nullptr);
        EXPECT_EQ(page.ItemTexts().size(), 2u);
        EXPECT_EQ(p.doc.BuildConfigTransactions.OldNames, Names{c.removed});
        // A removal is recorded as a rename to the empty name, so both kinds of change share the
        // same pair of lists.
        EXPECT_EQ(p.doc.BuildConfigTransactions.NewNames, Names{""});
    }
    // The only one is refused with the message.
    Project p({"Only"});
    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    // The refusal leaves the list as it is and records nothing; a recorded removal would take the
    // name out of the sets on Ok.
    EXPECT_FALSE(page.selector.Remove());
    ASSERT_EQ(p.folders.services.prompts.size(), 1u);
    EXPECT_EQ(p.folders.services.prompts[0].text, "You must have at least one build configuration in your project");
    EXPECT_EQ(p.folders.services.prompts[0].caption, "Can't Remove Build Configuration");
    EXPECT_EQ(p.folders.services.prompts[0].icon, qv::platform::PromptIcon::Information);
    EXPECT_EQ(p.ListNames(), Names{"Only"});
    EXPECT_TRUE(p.doc.BuildConfigTransactions.OldNames.empty());
}

TEST(BuildConfigSelector, SwitchingStoresIntoTheConfigurationShownBeforeLoadingTheNext) {
    Project p({"A", "B", "C"});
    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    page.field = "C:\\typed for A";
    // The keyboard: a selection change without a drop-down.
    page.selector.SelectIndex(page.IndexOf("B"));
    EXPECT_EQ(p.Config("A")->OutputFolder, "C:\\typed for A");
    EXPECT_EQ(page.field, "C:\\out\\B");
    // The mouse: the list drops down first, then the selection changes.
    page.field = "C:\\typed for B";
    // Dropping the list down already stores the fields into B. The selection that follows must
    // leave that value in place and must not write B's text into C, which is why both folders are
    // checked afterwards.
    page.selector.DropDown();
    EXPECT_EQ(p.Config("B")->OutputFolder, "C:\\typed for B");
    page.selector.SelectIndex(page.IndexOf("C"));
    EXPECT_EQ(p.Config("B")->OutputFolder, "C:\\typed for B");
    EXPECT_EQ(p.Config("C")->OutputFolder, "C:\\out\\C");
    EXPECT_EQ(page.field, "C:\\out\\C");
}

TEST(BuildConfigSelector, EveryPageShowsTheConfigurationTheLastOneLeft) {
    Project p({"A", "B", "C"});
    CBuildSettingsRun run(p.doc);
    // The two pages have selectors and fields of their own and share only the run and the
    // document. What one shows after the other was left can have come only through those.
    FakePage output(run, p.doc), resources(run, p.doc);
    output.Activate();
    output.selector.SelectIndex(output.IndexOf("C"));
    output.field = "C:\\typed";
    output.Leave();
    EXPECT_EQ(run.Current, p.Config("C"));
    EXPECT_EQ(p.Config("C")->OutputFolder, "C:\\typed");
    resources.Activate();
    EXPECT_EQ(resources.selector.GetSelectedConfig(), p.Config("C"));
    EXPECT_EQ(resources.field, "C:\\typed");
    // Goes back the other way, to show that a page activated for the second time takes the run's
    // current configuration and not the one it had shown itself.
    resources.selector.SelectIndex(resources.IndexOf("A"));
    resources.Leave();
    output.Activate();
    EXPECT_EQ(output.selector.GetSelectedConfig(), p.Config("A"));
    EXPECT_EQ(output.loaded.back(), "A");
}

TEST(BuildConfigSelector, AddCopiesEveryValueAndIsNotRecorded) {
    Project p({"Main", "Beta"});
    // Gives the source values in fields of different kinds, text, numbers, version names and
    // constants, so that the byte comparison below has something to find if one is not copied.
    CBuildConfig& source = *p.Config("Beta");
    source.Filename = "beta.exe";
    source.EncryptArchiveData = 0;
    source.VersionsInBuild = {"1.0", "2.0"};
    source.SetConstant("#A#", "1", true);
    source.SetConstant("#B#", "2", true);
    source.PreBuildProg = "C:\\pre.exe";
    source.PostBuildWait = 1;
    source.CodeSignSetups = 1;
    source.CodeSigningTool = 1;
    source.CodeSignPVKFile = "C:\\k.pvk";
    source.UseCustomIcon = 1;
    source.CustomIconFile = "C:\\i.ico";
    source.StampResources = 1;
    source.ResourceSpecialBuild = "special";

    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    page.selector.SelectIndex(page.IndexOf("Beta"));
    page.field = "C:\\typed";
    EXPECT_EQ(page.selector.ConfigNamesInListOrder(), (Names{"Main", "Beta"}));
    // The second argument counts in list order, where 1 is Beta. Among the sorted items, Beta and
    // Main, index 1 would be Main, so mixing up the two orders copies the wrong configuration.
    CBuildConfig* copy = page.selector.Add("Copy", 1);
    ASSERT_NE(copy, nullptr);
    // The fields on view went into Beta before the copy was made.
    EXPECT_EQ(copy->OutputFolder, "C:\\typed");
    EXPECT_EQ(p.ListNames(), (Names{"Main", "Beta", "Copy"}));
    EXPECT_EQ(page.selector.GetSelectedConfig(), copy);
    EXPECT_EQ(page.loaded.back(), "Copy");
    EXPECT_EQ(copy->Name, "Copy");
    // The copy borrows the source's name for the comparison, because the name is part of the
    // bytes. It gets its own back right after, since the checks below need "COPY" to clash with
    // it.
    copy->Name = "Beta";
    EXPECT_EQ(ConfigBytes(*copy), ConfigBytes(source));
    copy->Name = "Copy";
    // Adding records nothing: no set can hold a name that did not exist before, so there is
    // nothing to carry over on Ok.
    EXPECT_TRUE(p.doc.BuildConfigTransactions.OldNames.empty());

    // Empty names, names taken (in any case) and unknown sources add nothing.
    for (auto [name, from] : {std::pair<const char*, int>{"", 0}, {"main", 0}, {"COPY", 1}, {"New", 5}, {"New", -1}})
        EXPECT_EQ(page.selector.Add(name, from), nullptr) << name << " " << from;
    EXPECT_EQ(p.ListNames().size(), 3u);
}

TEST(BuildConfigSelector, RenamesAreRecordedInOrderAndCommittedOntoEverySet) {
    Project p({"Main", "Beta"});
    p.AssignSets({"Beta", "Main"});
    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    page.field = "C:\\typed";
    ASSERT_EQ(page.selector.BeginRename(), p.Config("Main"));
    EXPECT_EQ(p.Config("Main")->OutputFolder, "C:\\typed");  // stored before the dialog
    ASSERT_TRUE(page.selector.Rename("Zed"));
    EXPECT_EQ(page.ItemTexts(), (Names{"Beta", "Zed"}));
    EXPECT_EQ(page.selector.GetSelectedConfig()->Name, "Zed");
    // The second rename makes a chain, Main to Zed and Zed to Final. The pairs must be applied in
    // the order recorded; the other way round Main would end as Zed.
    ASSERT_TRUE(page.selector.Rename("Final"));
    // Refused: empty and another's name (exact); the same name is accepted.
    EXPECT_FALSE(page.selector.Rename(""));
    EXPECT_FALSE(page.selector.Rename("Beta"));
    // The two refused names left no trace in the record.
    EXPECT_EQ(p.doc.BuildConfigTransactions.OldNames, (Names{"Main", "Zed"}));
    EXPECT_EQ(p.doc.BuildConfigTransactions.NewNames, (Names{"Zed", "Final"}));
    page.Leave();
    run.Ok();
    // Beta was not renamed and keeps its place in front; Main became Final where it stood.
    for (ConfigNameSet* set : p.Sets()) EXPECT_EQ(*set, (Names{"Beta", "Final"}));
    EXPECT_EQ(p.doc.SelectedBuildConfig, "Final");
}

TEST(BuildConfigSelector, AddThenRemoveLeavesOneDeletionThatChangesNoSet) {
    Project p({"Main", "Beta"});
    p.AssignSets({"Main", "Beta"});
    CBuildSettingsRun run(p.doc);
    FakePage page(run, p.doc);
    page.Activate();
    ASSERT_NE(page.selector.Add("Temp", 0), nullptr);
    // Add selects the new configuration, so Remove acts on Temp and not on Main.
    ASSERT_TRUE(page.selector.Remove());
    // The record does not cancel out: the removal of Temp stays in it. As no set contains Temp,
    // applying it on Ok changes nothing.
    EXPECT_EQ(p.doc.BuildConfigTransactions.OldNames, Names{"Temp"});
    EXPECT_EQ(p.doc.BuildConfigTransactions.NewNames, Names{""});
    page.Leave();
    run.Ok();
    EXPECT_EQ(p.ListNames(), (Names{"Main", "Beta"}));
    for (ConfigNameSet* set : p.Sets()) EXPECT_EQ(*set, (Names{"Main", "Beta"}));
}

// ---- The pages' exchange ---------------------------------------------------------------

TEST(BuildSettingsPages, OutputExchangeAndVersionsList) {
    Project p({"Main"});
    // The project already has version 1.0, so the order becomes 1.0, 2.0, 1.5. It is not sorted,
    // which lets the test tell project order from name order.
    for (const char* name : {"2.0", "1.5"}) {
        auto v = std::make_unique<CPatchVersion>();
        v->VersionName = name;
        p.doc.Versions.push_back(std::move(v));
    }
    CBuildConfig& c = *p.Config("Main");
    c.OutputFolder = " ";
    c.Filename = "p.exe";
    c.EncryptArchiveData = 0;
    // "Gone" is no version of the project and "1.0 " has a blank too many, so only 1.5 and 2.0
    // will be checked on the page.
    c.VersionsInBuild = {"1.5", "Gone", "1.0 ", "2.0"};

    CBuildOutputPageData page;
    page.FillVersions(p.doc.Versions);
    EXPECT_EQ(page.Versions, (Names{"1.0", "2.0", "1.5"}));  // project order
    // With false the page takes its values from the configuration; with true it writes them back.
    page.ExchangeConfigData(&c, false);
    EXPECT_EQ(page.OutputFolder, " ");
    EXPECT_EQ(page.Filename, "p.exe");
    EXPECT_EQ(page.Encrypt, 0);
    EXPECT_EQ(page.Checked, (std::vector<bool>{false, true, true}));  // exact names only
    EXPECT_TRUE(page.CheckOnLeave().ok);  // a blank is text

    page.Encrypt = 1;
    // Checked runs parallel to Versions, so these marks stand for 1.0 and 1.5.
    page.Checked = {true, false, true};
    page.ExchangeConfigData(&c, true);
    EXPECT_EQ(c.VersionsInBuild, (Names{"1.0", "1.5"}));  // list order; unknown names dropped
    EXPECT_EQ(c.EncryptArchiveData, 1u);
    page.Checked = {false, false, false};
    page.ExchangeConfigData(&c, true);
    EXPECT_TRUE(c.VersionsInBuild.empty());
    page.ExchangeConfigData(nullptr, true);  // nothing selected: nothing happens

    struct Case {
        const char* folder;
        const char* file;
        const char* text;  // empty: passes
        int field;
    };
    // With both texts empty only the folder is reported, so the folder is checked before the
    // filename. The field tells which control the message is about.
    const Case cases[] = {
        {"", "", "The output folder cannot be empty.", CBuildOutputPageData::kOutputFolderField},
        {"C:\\o", "", "The patch filename cannot be empty.", CBuildOutputPageData::kFilenameField},
        {"C:\\o", "a.exe", "", 0},
    };
    for (const Case& k : cases) {
        page.OutputFolder = k.folder;
        page.Filename = k.file;
        const BuildPageCheck check = page.CheckOnLeave();
        // The expression !*k.text is true for an empty string, so a case without a message expects
        // the check to pass.
        EXPECT_EQ(check.ok, !*k.text) << k.folder << "|" << k.file;
        EXPECT_EQ(check.text, k.text);
        EXPECT_EQ(check.field, k.field);
        if (!check.ok) {
            EXPECT_EQ(check.caption, "Notice");
            EXPECT_TRUE(check.warning);
        }
    }
}

TEST(BuildSettingsPages, SigningPrePostAndResourcesExchangeEveryField) {
    // The values go from A into the pages and from the pages into B, and the bytes of both must
    // then agree. A field that a page forgets in either direction keeps its default in B and shows
    // up as a difference.
    CBuildConfigList list;
    CBuildConfig& a = *list.AddConfig("A");
    a.CodeSignSetups = 1;
    a.CodeSigningTool = 7;  // no such tool: kept as it is
    a.CodeSignLocation = "C:\\signtool.exe";
    a.CodeSignSPCFile = "C:\\c.pfx";
    a.CodeSignPVKFile = "C:\\k.pvk";
    a.CodeSignTimeStampURL = "http://ts";
    a.CodeSignDescription = "desc";
    a.CodeSignDescriptionURL = "http://d";
    a.Arguments = "/v";
    a.PreBuildCmdLine = "-x";  // arguments without a program
    a.PreBuildWait = 1;
    a.PostBuildProg = "C:\\post.bat";
    a.PostBuildCmdLine = "y";
    a.PostBuildWait = 0;
    a.UseCustomIcon = 1;
    a.CustomIconFile = "C:\\i.ico";
    a.StampResources = 0;
    a.ResourceFileVersion = "1.2.3.4";
    a.ResourceProductVersion = "5";
    a.ResourceCompanyName = "Co";
    a.ResourceProductName = "Prod";
    a.ResourceInternalName = "int";
    a.ResourceFileDescription = "fd";
    a.ResourceCopyright = "(c)";
    a.ResourceTrademarks = "tm";
    a.ResourcePrivateBuild = "pb";
    // A text of 100000 characters shows that the exchange does not cut long values.
    a.ResourceSpecialBuild = std::string(100000, 's');

    CBuildCodeSigningPageData signing;
    CBuildPrePostPageData prePost;
    CBuildResourcesPageData resources;
    signing.ExchangeConfigData(&a, false);
    prePost.ExchangeConfigData(&a, false);
    resources.ExchangeConfigData(&a, false);
    EXPECT_EQ(signing.CodeSigningTool, 7);
    EXPECT_EQ(signing.CodeSignPVKFile, "C:\\k.pvk");
    EXPECT_EQ(signing.Arguments, "/v");
    EXPECT_EQ(prePost.PreBuildProg, "");
    EXPECT_EQ(prePost.PreBuildCmdLine, "-x");
    EXPECT_EQ(prePost.PreBuildWait, 1);
    EXPECT_EQ(resources.CustomIconFile, "C:\\i.ico");
    EXPECT_EQ(resources.ResourceSpecialBuild.size(), 100000u);

    // Loaded into a fresh configuration, the pages give back every value.
    CBuildConfig& b = *list.AddConfig("B");
    signing.ExchangeConfigData(&b, true);
    prePost.ExchangeConfigData(&b, true);
    resources.ExchangeConfigData(&b, true);
    // Without the same name the bytes would differ even if each value had come across.
    b.Name = "A";
    EXPECT_EQ(ConfigBytes(b), ConfigBytes(a));
}

TEST(BuildSettingsPages, EnablingRulesPerState) {
    struct Case {
        int signing, tool;
        bool signingOn, keyFileOn;
        const char* certificateFilter;
    };
    // The key file controls need signing switched on and tool 1. The certificate filter depends on
    // the tool alone: 1 asks for *.spc, and the other numbers tried, 2 and -1 among them, act like
    // 0 and ask for *.pfx.
    const Case cases[] = {
        {0, 0, false, false, "*.pfx"}, {1, 0, true, false, "*.pfx"}, {0, 1, false, false, "*.spc"},
        {1, 1, true, true, "*.spc"},   {1, 2, true, false, "*.pfx"}, {1, -1, true, false, "*.pfx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signing << "/" << c.tool);
        CBuildCodeSigningPageData page;
        page.CodeSignSetups = c.signing;
        page.CodeSigningTool = c.tool;
        EXPECT_EQ(page.SigningControlsEnabled(), c.signingOn);
        EXPECT_EQ(page.KeyFileControlsEnabled(), c.keyFileOn);
        EXPECT_NE(std::string(page.CertificateFilter()).find(c.certificateFilter), std::string::npos);
    }

    CBuildResourcesPageData resources;
    for (int stamp : {0, 1})
        for (int icon : {0, 1}) {
            resources.StampResources = stamp;
            resources.UseCustomIcon = icon;
            EXPECT_EQ(resources.VersionInfoControlsEnabled(), stamp == 1);
            EXPECT_EQ(resources.IconControlsEnabled(), icon == 1);
        }
    resources.UseCustomIcon = 1;
    resources.CustomIconFile = "";
    const BuildPageCheck notice = resources.CheckOnLeave();
    EXPECT_FALSE(notice.ok);
    EXPECT_EQ(notice.text, "To use the custom icon option, you must enter an icon file.");
    EXPECT_EQ(notice.caption, "Notice");
    // Unlike the notices of the output page, this one is not marked as a warning.
    EXPECT_FALSE(notice.warning);
    EXPECT_EQ(notice.field, 0);  // the focus stays where it is
    resources.CustomIconFile = "C:\\missing.ico";  // not checked for existence
    EXPECT_TRUE(resources.CheckOnLeave().ok);
    // Switched off, the option no longer needs a file, and the empty text passes.
    resources.UseCustomIcon = 0;
    resources.CustomIconFile = "";
    EXPECT_TRUE(resources.CheckOnLeave().ok);

    struct CacheCase {
        int diff, sizes;
        bool opening;
        bool enabled, asks;
    };
    // One cache option is enough to enable the controls. The question about clearing the cache
    // comes only when both are off and the page is not just being opened; otherwise opening a
    // project without a cache would ask each time.
    const CacheCase cacheCases[] = {
        {1, 0, false, true, false}, {0, 1, false, true, false}, {1, 1, false, true, false},
        {0, 0, false, false, true}, {0, 0, true, false, false},
    };
    CBuildOptimizationsPageData opt;
    for (const CacheCase& c : cacheCases) {
        opt.CacheDiffFiles = c.diff;
        opt.CacheCompFileSizes = c.sizes;
        EXPECT_EQ(opt.CacheControlsEnabled(), c.enabled) << c.diff << c.sizes;
        EXPECT_EQ(opt.AsksToClearCache(c.opening), c.asks) << c.diff << c.sizes << c.opening;
    }
    opt.MPEnabled = 0;
    EXPECT_FALSE(opt.MultipassControlsEnabled());
    opt.MPEnabled = 1;
    EXPECT_TRUE(opt.MultipassControlsEnabled());
}

TEST(BuildSettingsPages, OptimizationsValuesAndIntegerLimits) {
    CProjectData project;
    project.CacheDiffFiles = 1;
    project.CacheCompFileSizes = 0;
    project.CacheFolder = "C:\\cache";
    project.MPEnabled = 0;
    // The value is above 2147483647, the largest a signed 32-bit number can hold, and it must
    // still come back unchanged from the page.
    project.MPThreshold = 4000000000u;  // out of range in the file: kept unless edited
    project.MPPasses = 3;
    project.LMOptimization = 1;
    CBuildOptimizationsPageData page;
    page.LoadFrom(project);
    EXPECT_EQ(page.CacheFolder, "C:\\cache");
    EXPECT_EQ(page.LMOptimization, 1);
    // Storing goes into a second, new project, so a value that the page did not write cannot pass
    // because it was already there.
    CProjectData back;
    page.StoreInto(back);
    EXPECT_EQ(back.CacheDiffFiles, 1);
    EXPECT_EQ(back.CacheCompFileSizes, 0);
    EXPECT_EQ(back.CacheFolder, "C:\\cache");
    EXPECT_EQ(back.MPEnabled, 0u);
    EXPECT_EQ(back.MPThreshold, 4000000000u);
    EXPECT_EQ(back.MPPasses, 3u);
    EXPECT_EQ(back.LMOptimization, 1);

    const std::string notInteger = "Please enter an integer.";
    const std::string threshold = "Please enter an integer between 0 and 3600.";
    const std::string passes = "Please enter an integer between 1 and 10.";
    struct Case {
        const char* text;
        int low, high;
        std::string message;  // empty: accepted
        int value;
    };
    // Both limits belong to the range. Blanks around a number are accepted, but not inside it.
    // 99999999999 does not fit into 32 bits and gets the message for text that is no integer,
    // while 3601 and -1 get the one that names the range.
    const Case cases[] = {
        {"0", 0, 3600, "", 0},          {"3600", 0, 3600, "", 3600}, {"3601", 0, 3600, threshold, 0},
        {"-1", 0, 3600, threshold, 0},  {"1", 1, 10, "", 1},         {"10", 1, 10, "", 10},
        {"11", 1, 10, passes, 0},       {"0", 1, 10, passes, 0},     {" 7 ", 1, 10, "", 7},
        {"", 1, 10, notInteger, 0},     {"abc", 1, 10, notInteger, 0}, {"5x", 1, 10, notInteger, 0},
        {"1 0", 1, 10, notInteger, 0},  {"99999999999", 0, 3600, notInteger, 0}, {"-", 0, 3600, notInteger, 0},
    };
    for (const Case& c : cases) {
        // A start value outside both ranges, so an accepted text that left value untouched would
        // be noticed. After a refusal value is not checked.
        int value = -99;
        EXPECT_EQ(CBuildOptimizationsPageData::CheckInteger(c.text, c.low, c.high, &value), c.message)
            << '"' << c.text << '"';
        if (c.message.empty()) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// ---- Constants ----------------------------------------------------------------------

TEST(BuildSettingsConstants, AddRenameRemoveAcrossConfigurations) {
    CBuildConfigList list;
    CBuildConfig& a = *list.AddConfig("A");
    CBuildConfig& b = *list.AddConfig("B");
    CBuildConfig& c = *list.AddConfig("C");
    a.SetConstant("#X#", "ax", true);
    b.SetConstant("#X#", "bx", true);
    // Giving C a different constant lets the test show that renaming and removing pass over a
    // configuration without the name.
    c.SetConstant("#Y#", "cy", true);  // C lacks #X#

    CBuildConstantsPageData::AddToAll(list, "#NEW#", "Value");
    for (CBuildConfig* config : {&a, &b, &c}) {
        ASSERT_FALSE(config->Vars.empty());
        EXPECT_EQ(config->Vars.back()->Name, "#NEW#");
        EXPECT_EQ(config->Vars.back()->Value, "Value");
    }
    // Editing the value afterwards changes it for the configuration shown.
    CBuildConstantsPageData page;
    // A now has #X# and #NEW# in this order, so Rows[1] is the new constant. Adding works on all
    // configurations, editing a row only on the one handed to the exchange.
    page.ExchangeConfigData(&a, false);
    ASSERT_EQ(page.Rows.size(), 2u);
    page.Rows[1].value = "only A";
    page.ExchangeConfigData(&a, true);
    EXPECT_EQ(a.FindConstant("#NEW#")->Value, "only A");
    EXPECT_EQ(b.FindConstant("#NEW#")->Value, "Value");

    // Renaming gives every configuration the dialog's value.
    const std::string cBefore = ConfigBytes(c);
    // The values ax and bx are both replaced by "same", so what the configurations held apart
    // before is lost with a rename.
    CBuildConstantsPageData::RenameInAll(list, "#X#", "#Z#", "same");
    EXPECT_EQ(a.FindConstant("#Z#")->Value, "same");
    EXPECT_EQ(b.FindConstant("#Z#")->Value, "same");
    EXPECT_EQ(a.FindConstant("#X#"), nullptr);
    EXPECT_EQ(ConfigBytes(c), cBefore);

    CBuildConstantsPageData::RemoveFromAll(list, "#Z#");
    EXPECT_EQ(a.FindConstant("#Z#"), nullptr);
    EXPECT_EQ(b.FindConstant("#Z#"), nullptr);
    EXPECT_EQ(ConfigBytes(c), cBefore);
    // Only #NEW# is left in A: #X# became #Z#, and that was removed.
    EXPECT_EQ(a.Vars.size(), 1u);
}

TEST(BuildSettingsConstants, StoringKeepsEachRowWithItsOwnConstant) {
    // Two constants share the name #D#. Storing by looking up the name alone would put both rows
    // into the first one, so rows and constants have to be matched one by one.
    CBuildConfig config;
    config.Vars.push_back(std::make_unique<CBCVar>("#D#", "first"));
    config.Vars.push_back(std::make_unique<CBCVar>("#E#", "e"));
    config.Vars.push_back(std::make_unique<CBCVar>("#D#", "second"));
    CBuildConstantsPageData page;
    page.ExchangeConfigData(&config, false);
    ASSERT_EQ(page.Rows.size(), 3u);
    EXPECT_EQ(page.Rows[2].value, "second");

    // Stored unedited, nothing changes (equal names included).
    const std::string before = ConfigBytes(config);
    page.ExchangeConfigData(&config, true);
    EXPECT_EQ(ConfigBytes(config), before);

    page.Rows[2].value = "edited second";
    // A row can change a constant but cannot create one, so the count below stays at 3.
    page.Rows.push_back({"#GONE#", "ignored"});  // no such constant: nothing added
    page.ExchangeConfigData(&config, true);
    EXPECT_EQ(config.Vars[0]->Value, "first");
    EXPECT_EQ(config.Vars[2]->Value, "edited second");
    EXPECT_EQ(config.Vars.size(), 3u);
}

// ---- Clear Cache ------------------------------------------------------------------------

namespace {

// The stream is a temporary and closes at the end of the statement, so the file is complete when
// the function returns.
void Touch(const std::string& host) { std::ofstream(host) << "x"; }
bool Exists(const std::string& host) { return access(host.c_str(), F_OK) == 0; }

} // namespace

TEST(BuildCacheCleaner, DeletesOnlyTheCacheFilesOfTheFolderItself) {
    DocumentFolders folders(false);
    const std::string dir = folders.tmp.hostPath("cache");
    doctest::MakeHostDirs(dir + "/sub");
    // Capital letters are matched too, and so is a name with more text after pc_arch.dat. The
    // other list comes close without matching: the right beginning with the ending .txt, or the
    // right name one folder down.
    const Names cache = {"diff_000001.dif", "DIFF_000002.DIF", "pc_arch.dat", "pc_arch.dat.bad-1"};
    const Names others = {"pc_other.txt", "notes.txt", "diff_.txt", "sub/diff_000003.dif"};
    for (const auto& n : cache) Touch(dir + "/" + n);
    for (const auto& n : others) Touch(dir + "/" + n);
    // A read-only cache file must be deleted like the others.
    chmod((dir + "/pc_arch.dat").c_str(), 0444);
    const std::string win = qv::platform::HostToWinPath(dir);

    CBuildCacheCleaner cleaner;
    // The two backslashes at the end must not keep the folder from being found.
    cleaner.ClearAndReport(win + "\\\\");
    for (const auto& n : cache) EXPECT_FALSE(Exists(dir + "/" + n)) << n;
    for (const auto& n : others) EXPECT_TRUE(Exists(dir + "/" + n)) << n;
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, "Cache files deleted.");
    EXPECT_EQ(folders.services.prompts[0].caption, "Status");

    // Empty texts and texts naming no folder delete nothing.
    EXPECT_TRUE(cleaner.Clear("").empty());
    // The text names a file, not a folder. Nothing is deleted and the result, the list of files
    // left over, is empty.
    EXPECT_TRUE(cleaner.Clear(win + "\\notes.txt").empty());
    EXPECT_TRUE(Exists(dir + "/notes.txt"));
}

TEST(BuildCacheCleaner, ReportsFilesThatCouldNotBeDeleted) {
    DocumentFolders folders(false);
    const std::string dir = folders.tmp.hostPath("cache");
    doctest::MakeHostDirs(dir);
    Touch(dir + "/diff_000001.dif");
    Touch(dir + "/pc_arch.dat");
    const std::string win = qv::platform::HostToWinPath(dir);

    CBuildCacheCleaner cleaner;
    // Stands in for a file that is in use: it refuses pc_arch.dat and really deletes the rest. The
    // other file must still go, so one failure does not end the clearing.
    cleaner.RemoveFile = [](const std::string& path) {
        return path.find("pc_arch") == std::string::npos && qv::platform::RemoveFile(path);
    };
    cleaner.ClearAndReport(win);
    EXPECT_FALSE(Exists(dir + "/diff_000001.dif"));
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    // The message names the folder, not the single files, and has the warning icon; its caption is
    // the same as after success.
    EXPECT_EQ(folders.services.prompts[0].text, "Some cache files could not be deleted:\n" + win);
    EXPECT_EQ(folders.services.prompts[0].caption, "Status");
    EXPECT_EQ(folders.services.prompts[0].icon, qv::platform::PromptIcon::Warning);

    // A delete that answers done while the file stays (it is still open
    // elsewhere, say) is no delete: the file counts as left.
    Touch(dir + "/diff_000002.dif");
    CBuildCacheCleaner lying;
    lying.RemoveFile = [](const std::string&) { return true; };
    // pc_arch.dat is still there from the first half of the test, so two files count as left. They
    // are listed with their full paths, which shows that Clear looks at the folder and does not
    // rely on the answer of RemoveFile.
    EXPECT_EQ(lying.Clear(win), (Names{win + "\\diff_000002.dif", win + "\\pc_arch.dat"}));
}
