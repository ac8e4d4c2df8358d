// The progress pages' models: the progress type, the nested sheet's
// Cancel, Change from a gallery template, Add to Gallery in progress-only
// mode; and the project theme given to screens that come from the gallery.

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "designer/ScreenProgressPageModel.h"
#include "designer/ScreensListModel.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNProgressScreenBase.h"
#include "settings/DuringInstallingScreenData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qv::platform::kIdCancel;
using qv::platform::kIdOk;

// Differs from both 0x123456 and 0x654321, the other colours these tests set, so a comparison
// shows whether a screen took the theme or kept its own look.
constexpr uint32_t kThemeColor = 0x00BB00;

// Builds a new document with three progress screens, a per-user gallery in a temporary folder and
// a project theme. Members are constructed in the order of declaration, so services exists before
// scope takes its address. They are destroyed in reverse, so doc goes first, while the folder and
// the services are still there.
struct ProgressFixture {
    ProgressFixture() : scope(&services) {
        doc.OnNewDocument();
        doc.Paths.SharedScreensFolder = dir.winPath("user");
        // A project theme of its own, so that its colour shows where it went.
        auto theme = std::make_unique<CKLNThemeData>();
        theme->Name = "Test Sky";
        theme->StyleData.Colors[kStyleTBBG] = kThemeColor;
        doc.Themes.Themes.push_back(std::move(theme));
        // The project refers to its theme by name, so this text must equal the Name set above.
        doc.ProjectData.ProjectTheme = "Test Sky";
        // Cleared so that the three names below are the entire list, whatever the new document
        // came with.
        doc.DuringScreens.Screens.clear();
        for (const char* name : {"First", "Second", "Third"}) {
            auto s = CreateScreenByType(kScreenProgressBars);
            s->Name = name;
            s->StyleData.Colors[kStyleTBBG] = 0x123456;
            doc.DuringScreens.Screens.push_back(std::move(s));
        }
    }
    // A gallery template of the type, written into the per-user gallery.
    std::string Template(const std::string& name, uint32_t type) {
        auto screen = CreateScreenByType(type);
        screen->Name = name;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(WriteGalleryTemplate(*screen, doc.Paths.SharedScreensFolder, name, "", kGalleryAll),
                  GalleryWriteResult::Written);
        // Drops whatever the write recorded, so that tests which count prompts start from zero.
        services.prompts.clear();
        // The gallery keeps each template in a folder of its own name: "Gallery Buttons" gives
        // user\Gallery Buttons\Gallery Buttons.dat.
        return doc.Paths.SharedScreensFolder + "\\" + name + "\\" + name + ".dat";
    }
    // Stores the whole progress data in memory, so that comparing two results covers everything
    // that is serialized, not just the screens' names.
    std::string DuringBytes() {
        CMemFile f;
        {
            // The inner block ends the archive before the data is read. Close is called by hand so
            // that a failed write shows up in the test.
            CArchive ar(f, CArchive::store);
            doc.DuringScreens.Serialize(ar);
            EXPECT_TRUE(ar.Close());
        }
        return f.GetData();
    }
    std::vector<std::string> DuringNames() const {
        std::vector<std::string> names;
        for (const auto& s : doc.DuringScreens.Screens) names.push_back(s->Name);
        return names;
    }

    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope;
    qvtest::TempDir dir;
    CDesignDoc doc;
};

} // namespace

TEST(ProgressPages, TheRadioValueIsTheProgressTypeAtOnce) {
    ProgressFixture f;
    f.doc.DuringScreens.Progresstype = CDuringInstallingScreenData::kMinimal;
    CScreenProgressPageModel page(&f.doc.DuringScreens);
    // Before Initialize the page has no choice, although the data already says kMinimal.
    EXPECT_EQ(page.GetRadioValue(), -1);
    page.Initialize();
    EXPECT_EQ(page.GetRadioValue(), 1);
    EXPECT_FALSE(page.CanEditSettings());

    // The clicks run in order on one page, so 7 and -1 come after a click on 0 and must leave that
    // 0 stored. The settings open for 2 alone, and there is no save step between a click and the
    // stored value.
    const struct {
        int32_t click, stored;
        bool settings;
    } cases[] = {{2, 2, true}, {0, 0, false}, {7, 0, false}, {-1, 0, false}, {1, 1, false}, {2, 2, true}};
    for (const auto& c : cases) {
        page.SetRadioValue(c.click);
        EXPECT_EQ(f.doc.DuringScreens.Progresstype, c.stored) << c.click;
        EXPECT_EQ(page.CanEditSettings(), c.settings) << c.click;
    }
    // A page without data must survive both calls, and even a click on 2 leaves its settings
    // closed.
    CScreenProgressPageModel none(nullptr);
    none.Initialize();
    none.SetRadioValue(2);
    EXPECT_FALSE(none.CanEditSettings());
}

TEST(ProgressPages, ChangeLeavesOnlyTheTemplateAndTakesTheTheme) {
    ProgressFixture f;
    const std::string path = f.Template("Gallery Buttons", kScreenButtons);
    CScreensWhileInstallingModel page(&f.doc.DuringScreens, &f.doc);
    EXPECT_EQ(page.GetTypeText(), "First");

    // Declined: nothing changes and the thumbnail stays.
    f.services.answers = {kIdCancel, kIdOk};
    // Both answers were queued together: this call uses up the Cancel, and the OK is left for the
    // second Change below.
    EXPECT_FALSE(page.Change({path}));
    ASSERT_EQ(f.services.prompts.size(), 1u);
    EXPECT_EQ(f.services.prompts[0].caption, "Confirm");
    EXPECT_EQ(f.services.prompts[0].buttons, qv::platform::PromptButtons::OkCancel);
    EXPECT_EQ(f.DuringNames(), (std::vector<std::string>{"First", "Second", "Third"}));

    // The OK removes all three screens and puts the template in their place, hence the size of 1.
    EXPECT_TRUE(page.Change({path}));
    ASSERT_EQ(f.doc.DuringScreens.Screens.size(), 1u);
    const CKLNScreenBase& now = *f.doc.DuringScreens.Screens.front();
    EXPECT_EQ(now.Type, kScreenButtons);
    EXPECT_EQ(page.GetTypeText(), now.Name);
    // The template was written without this colour being set, so it was applied when Change took
    // the screen in.
    EXPECT_EQ(now.StyleData.Colors[kStyleTBBG], kThemeColor);

    // More or fewer than one template: nothing asked, the thumbnail renews.
    f.services.prompts.clear();
    // The result tells whether to renew the thumbnail, not whether a screen was replaced: it is
    // true here although the list stays as it was.
    EXPECT_TRUE(page.Change({}));
    EXPECT_TRUE(page.Change({path, path}));
    EXPECT_TRUE(f.services.prompts.empty());
    EXPECT_EQ(f.doc.DuringScreens.Screens.size(), 1u);
}

TEST(ProgressPages, ChangeToATemplateThatDoesNotLoadKeepsTheOldScreen) {
    ProgressFixture f;
    // This file is well-formed and has a root and a type, but 9999 gives no screen. The other path
    // below names a file that does not exist, and both must end in the same way.
    ASSERT_TRUE(qvtest::WriteHostFile(f.dir.hostPath("user/Bad/Bad.dat"), "<KLN7ScreenData><Screen><Type>9999</Type></Screen></KLN7ScreenData>"));
    CScreensWhileInstallingModel page(&f.doc.DuringScreens, &f.doc);
    // The second path starts from what the first one left, a single screen, and must still keep
    // it.
    for (const std::string& path : {f.dir.winPath("user\\Bad\\Bad.dat"), f.dir.winPath("user\\none.dat")}) {
        f.services.prompts.clear();
        f.services.answers.push_back(kIdOk);
        EXPECT_TRUE(page.Change({path}));
        // Two prompts for one queued answer: the OK goes to the confirmation, and the second
        // prompt reports the failure.
        ASSERT_EQ(f.services.prompts.size(), 2u) << path;
        EXPECT_EQ(f.services.prompts[1].text, "Failed to add screen.");
        EXPECT_EQ(f.services.prompts[1].caption, "Error");
        // The other screens went before the template was tried; the old
        // progress screen is the only one.
        EXPECT_EQ(f.DuringNames(), std::vector<std::string>{"First"}) << path;
    }
    // Without a progress screen a failed Change leaves none.
    f.doc.DuringScreens.Screens.clear();
    f.services.answers.push_back(kIdOk);
    EXPECT_TRUE(page.Change({f.dir.winPath("user\\none.dat")}));
    EXPECT_TRUE(f.doc.DuringScreens.Screens.empty());
    // With an empty list the page falls back to a fixed text, as there is no front screen to take
    // a name from.
    EXPECT_EQ(page.GetTypeText(), "No screen has been configured");
}

TEST(ProgressPages, TheNestedSheetsCancelTakesBackAChangeByteForByte) {
    ProgressFixture f;
    const std::string path = f.Template("Gallery Buttons", kScreenButtons);
    const std::string before = f.DuringBytes();
    CScreensWhileInstallingModel page(&f.doc.DuringScreens, &f.doc);
    {
        // Begin has to come before the change, since End(false) brings back the state from that
        // moment.
        CProgressScreensSheetSession session(f.doc.DuringScreens);
        ASSERT_TRUE(session.Begin());
        f.services.answers.push_back(kIdOk);
        ASSERT_TRUE(page.Change({path}));
        // Changes a value outside the screen list as well, so that the rollback has to cover more
        // than the screens.
        f.doc.DuringScreens.Progresstype = 0;
        // Without a real difference at this point, the equality after End would prove nothing.
        ASSERT_NE(f.DuringBytes(), before);
        EXPECT_TRUE(session.End(false));
        EXPECT_EQ(f.DuringBytes(), before);
        EXPECT_EQ(f.DuringNames(), (std::vector<std::string>{"First", "Second", "Third"}));
    }
    {
        // Starts from the three screens just restored. End(true) keeps the change, so one screen
        // remains.
        CProgressScreensSheetSession session(f.doc.DuringScreens);
        ASSERT_TRUE(session.Begin());
        f.services.answers.push_back(kIdOk);
        ASSERT_TRUE(page.Change({path}));
        EXPECT_TRUE(session.End(true));
        EXPECT_EQ(f.doc.DuringScreens.Screens.size(), 1u);
    }
}

TEST(ProgressPages, AddToGalleryRenamesTheScreenAndOffersItWhilePatchingOnly) {
    ProgressFixture f;
    CScreensWhileInstallingModel page(&f.doc.DuringScreens, &f.doc);
    GalleryTemplateRequest seen;
    // Plays the dialog: it copies the request as first offered, then fills it in as a user would
    // and returns true to accept it.
    auto dialog = [&seen](GalleryTemplateRequest& r) {
        seen = r;
        r.Name = "Saved Progress";
        r.Before = r.While = r.After = true;  // the boxes the mode disables are not taken
        return true;
    };
    ASSERT_TRUE(page.SaveToGallery(dialog));
    EXPECT_EQ(seen.Name, "First");
    EXPECT_EQ(seen.Description, "First screen.");
    EXPECT_TRUE(seen.ProgressOnly);
    const CKLNScreenBase& screen = *f.doc.DuringScreens.Screens.front();
    EXPECT_EQ(screen.Name, "Saved Progress");
    EXPECT_EQ(screen.TemplateName, "Saved Progress");
    // The cast is to a reference, so a screen of another class throws and fails the test.
    EXPECT_EQ(dynamic_cast<const CKLNProgressScreenBase&>(screen).IsWhileInstallingMode, 1);
    const std::string file = qvtest::ReadHostFile(f.dir.hostPath("user/Saved Progress/Saved Progress.dat"));
    // The dialog ticked all three stages, yet only 16, the bit of the while stage, is stored. The
    // element name must be searched for in exactly this spelling.
    EXPECT_NE(file.find("<GalleryVisiblity>16</GalleryVisiblity>"), std::string::npos) << file;
    EXPECT_EQ(ScanGallery({f.doc.Paths.SharedScreensFolder}, kGalleryBefore, f.doc).size(), 0u);
    EXPECT_EQ(ScanGallery({f.doc.Paths.SharedScreensFolder}, kGalleryWhile, f.doc).size(), 1u);

    // Cancelled dialog, or no progress screen: nothing changes.
    EXPECT_FALSE(page.SaveToGallery([](GalleryTemplateRequest& r) { r.Name = "Other"; return false; }));
    EXPECT_EQ(screen.Name, "Saved Progress");
    // Ends the screen that the reference above names, so the checks below go through page only.
    f.doc.DuringScreens.Screens.clear();
    bool asked = false;
    // The assignment both records the call and accepts the dialog, so asked staying false shows
    // that the dialog was not opened.
    EXPECT_FALSE(page.SaveToGallery([&asked](GalleryTemplateRequest&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(page.GetExportLanguageNames().empty());
    EXPECT_EQ(page.ExportLanguage(0), LanguageExportResult::NoLanguage);
    EXPECT_EQ(page.ImportLanguage(), LanguageImportResult::NotOpened);
    // Without a screen, export and import give up before they ask for a file.
    EXPECT_TRUE(f.services.pickers.empty());
    // Only a declined import spares the refresh; a cancelled one asks for it just as a finished
    // one does.
    for (auto [result, refresh] : {std::pair{LanguageImportResult::Declined, false},
                                   {LanguageImportResult::Cancelled, true}, {LanguageImportResult::Imported, true},
                                   {LanguageImportResult::MissingLanguage, true}})
        EXPECT_EQ(CScreensWhileInstallingModel::ImportNeedsRefresh(result), refresh);
}

TEST(ProgressPages, ScreensFromTheGalleryTakeTheProjectTheme) {
    ProgressFixture f;
    const std::string path = f.Template("Gallery Buttons", kScreenButtons);

    // The gallery's own copies, for the thumbnails.
    const auto entries = ScanGallery({f.doc.Paths.SharedScreensFolder}, kGalleryBefore, f.doc);
    ASSERT_EQ(entries.size(), 1u);
    // The file does not carry this colour, so the scan applied the theme of the document passed to
    // it.
    EXPECT_EQ(entries[0].Screen->StyleData.Colors[kStyleTBBG], kThemeColor);

    // Added to the screens before patching: every screen of the project,
    // unless it keeps its own look.
    CKLNScreenList& list = f.doc.BeforeScreens;
    // The calls of front() below need a screen, and the new document has to supply it.
    ASSERT_FALSE(list.empty());
    list.front()->OverrideProjTheme = 1;
    list.front()->StyleData.Colors[kStyleTBBG] = 0x654321;
    CMemoryClipboard clip;
    CScreensListModel model(&list, &f.doc, &clip);
    model.Initialize(-1);
    ASSERT_EQ(model.AddFromFiles({path}), 1);
    EXPECT_EQ(list.back()->StyleData.Colors[kStyleTBBG], kThemeColor);
    EXPECT_EQ(list.front()->StyleData.Colors[kStyleTBBG], 0x654321u);
    // The progress screens are not in the list that the model edits, yet their 0x123456 is gone:
    // adding one gallery screen applies the theme throughout the project.
    EXPECT_EQ(f.doc.DuringScreens.Screens.front()->StyleData.Colors[kStyleTBBG], kThemeColor);
}
