// The main window's settings commands open their windows through the sheet
// table, and the Preferences command remembers its page.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "settings/ui/OrganizeVersionsDlg.h"
#include "settings/ui/PreferencesDialog.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"

using namespace qvtest;

namespace {

class SettingsSheetRowsTest : public DesignSessionTest {
protected:
    // Runs the command; the script sees the window it opened and closes it.
    template <typename T>
    bool Opens(int32_t command, std::function<void(T&)> script) {
        bool seen = false;
        FunctionTimer timer([&] {
            if (T* shown = FindShown<T>()) {
                seen = true;
                script(*shown);
            }
        });
        timer.StartOnce(150);
        ModalGuard guard([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 15000);
        frame->RunCommand(command);
        EXPECT_FALSE(guard.Fired());
        return seen;
    }
};

} // namespace

TEST_F(SettingsSheetRowsTest, EachCommandOpensItsWindow) {
    EXPECT_TRUE(Opens<CPreferencesDialog>(cmd::Preferences, [](CPreferencesDialog& dlg) {
        EXPECT_EQ(dlg.GetSelectedPage(), 0);
        dlg.SelectPage(5);
        dlg.TryOk();
    }));
    // The next Preferences opens on the page of the last OK.
    EXPECT_TRUE(Opens<CPreferencesDialog>(cmd::Preferences, [](CPreferencesDialog& dlg) {
        EXPECT_EQ(dlg.GetSelectedPage(), 5);
        dlg.EndModal(wxID_CANCEL);
    }));
    for (const auto& [command, caption] : std::vector<std::pair<int32_t, std::string>>{
             {cmd::Languages, "Languages"}, {cmd::ProjectFileProperties, "Project File Properties"}}) {
        EXPECT_TRUE(Opens<CQXResizePropSheet>(command, [&](CQXResizePropSheet& sheet) {
            EXPECT_EQ(FromWx(sheet.GetTitle()), caption);
            sheet.EndModal(wxID_CANCEL);
        })) << caption;
    }
    EXPECT_TRUE(Opens<COrganizeVersionsDlg>(cmd::OrganizeVersions, [](COrganizeVersionsDlg& dlg) {
        dlg.EndModal(wxID_CANCEL);
    }));
}
