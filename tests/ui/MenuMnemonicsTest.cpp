// One key per item: in every context menu of the item lists, built by the
// code that builds it for the page, no two items of one menu (or submenu)
// share a mnemonic, since the toolkit then chooses only the first.
#include "tests/ui/UiTestSupport.h"

#include "controls/EditMenuModel.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/DragReorderListCtrl.h"
#include "controls/ui/ListContextMenu.h"
#include "designer/ui/ScreenProgressPages.h"
#include "designer/ui/ScreensManagerPage.h"
#include "document/DesignDoc.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/PrimerFilesPage.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

// The mnemonic of a menu label (lower case), 0 when it has none: the
// letter after the first single '&' ("&&" is an ampersand).
char MnemonicOf(const std::string& label) {
    const std::string text = label.substr(0, label.find('\t'));
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// "key: first label / second label" for each item whose mnemonic an earlier
// item of the same menu has; submenus are menus of their own.
void CollectClashes(const wxMenu& menu, const std::string& path, std::vector<std::string>& out) {
    std::map<char, std::string> taken;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string label = item->GetItemLabel().utf8_string();
        if (const char key = MnemonicOf(label)) {
            auto [at, fresh] = taken.emplace(key, label);
            if (!fresh) out.push_back(path + std::string(1, key) + ": " + at->second + " / " + label);
        }
        if (const wxMenu* sub = item->GetSubMenu())
            CollectClashes(*sub, path + item->GetItemLabelText().utf8_string() + " > ", out);
    }
}

std::vector<std::string> Clashes(const wxMenu& menu) {
    std::vector<std::string> out;
    CollectClashes(menu, "", out);
    return out;
}

class MenuMnemonicsTest : public UiTest {
protected:
    MenuMnemonicsTest() {
        auto screen = CreateScreenByType(100);
        for (const char* name : {"English", "German"}) {
            auto language = std::make_unique<CKLNLanguageFile>();
            language->Language.Name = name;
            screen->Languages.push_back(std::move(language));
        }
        doc.BeforeScreens.push_back(std::move(screen));
        doc.DuringScreens.Screens.push_back(CreateScreenByType(130));
        frame = new wxFrame(nullptr, wxID_ANY, "menus", wxPoint(40, 40), wxSize(640, 480));
    }
    void TearDown() override {
        frame->Destroy();
        PumpUi();
        UiTest::TearDown();
    }

    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
    wxFrame* frame = nullptr;
};

} // namespace

// The check itself: the clash the primer files' menu once had (R for Redo
// and for Properties) is found, in a submenu too; "&&" is no mnemonic.
TEST(MenuMnemonics, TheCheckFindsTwoItemsWithOneKey) {
    wxMenu menu;
    menu.Append(1, "&Redo\tCtrl+Y");
    menu.Append(2, "Save && Close");
    menu.AppendSeparator();
    menu.Append(3, "&Save");
    menu.Append(4, "P&roperties\tCtrl+P");
    auto* sub = new wxMenu;
    sub->Append(5, "&Alpha");
    sub->Append(6, "&alpha again");
    menu.AppendSubMenu(sub, "&More");
    EXPECT_EQ(Clashes(menu), (std::vector<std::string>{"r: &Redo\tCtrl+Y / P&roperties\tCtrl+P",
                                                       "More > a: &Alpha / &alpha again"}));
    EXPECT_EQ(MnemonicOf("Save && Close"), 0);
    EXPECT_EQ(MnemonicOf("Cu&t\tCtrl+X"), 't');
}

TEST_F(MenuMnemonicsTest, EveryListMenuGivesEachItemItsOwnKey) {
    auto* primer = new CPrimerFilesPage(frame, doc);
    auto* languages = new CLanguageManager(frame, doc);
    auto* screens = new CScreensManagerPage(frame, &doc.BeforeScreens, &doc, 1, "", -1);
    auto* during = new CScreensWhileInstallingPage(frame, &doc.DuringScreens, &doc);
    frame->Show();
    PumpUi();
    // One screen selected: the Advanced submenu holds the language menu.
    CDragReorderListCtrl* rows = screens->GetList();
    ASSERT_EQ(rows->GetItemCount(), 1);
    rows->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);

    const auto all = [](int) { return true; };
    const EditMenuState everyItem;  // spelling and every Insert item on
    const struct {
        const char* menu;
        std::function<std::unique_ptr<wxMenu>()> build;
        size_t items;  // a floor: the menu was built whole
    } cases[] = {
        {"list pages", [&] { return BuildListContextMenu(all); }, 12},
        {"list pages without moves", [&] { return BuildListContextMenu(all, false); }, 10},
        {"context-menu edit", [&] { return MakeWxMenu(BuildEditContextMenu(everyItem)); }, 8},
        {"plain edit", [&] { return MakeWxMenu(BuildGlx50EditMenu(everyItem)); }, 7},
        {"primer files", [&] { return MakeWxMenu(primer->MenuItems()); }, 10},
        {"languages", [&] { return MakeWxMenu(languages->Panel().MenuItems()); }, 7},
        {"screens manager", [&] { return screens->BuildContextMenu(); }, 14},
        {"screens manager's Advanced button", [&] { return screens->BuildAdvancedMenu(); }, 3},
        {"while patching's Advanced button", [&] { return during->BuildAdvancedMenu(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        std::unique_ptr<wxMenu> menu = c.build();
        ASSERT_TRUE(menu);
        size_t shown = 0;
        for (const wxMenuItem* item : menu->GetMenuItems()) shown += item->IsSeparator() ? 0 : 1;
        EXPECT_GE(shown, c.items);
        EXPECT_EQ(Clashes(*menu), std::vector<std::string>{});
    }
    // The language menu was there to be walked.
    std::unique_ptr<wxMenu> advanced = screens->BuildAdvancedMenu();
    const wxMenuItem* exportItem = advanced->FindItemByPosition(1);
    ASSERT_TRUE(exportItem->GetSubMenu());
    EXPECT_EQ(exportItem->GetSubMenu()->GetMenuItemCount(), 2u);
}
