// The drive combo box lists the drive map's letters once.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/DriveComboBox.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <wx/frame.h>

using namespace qvtest;

namespace {

class DriveComboTest : public UiTest {};

TEST_F(DriveComboTest, ListsTheMappedLettersOnce) {
    // Declared first and so destroyed last: the drive map is read again after the scoped variable
    // and the temporary folder are gone, and later tests don't see this mapping.
    struct Reload {
        ~Reload() { qv::platform::ReloadDriveMap(); }
    } reloadAfter;
    TempDir dir;
    ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host()).c_str());
    qv::platform::ReloadDriveMap();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drives");
    auto* combo = new CDriveComboBox(frame, wxID_ANY);
    frame->Show();
    const int n = combo->FillDrives();
    ASSERT_GE(n, 2);
    EXPECT_EQ(static_cast<int>(combo->GetCount()), n);
    int c = combo->FindString("C: (" + ToWxHost(dir.host()) + ")");
    ASSERT_NE(c, wxNOT_FOUND);
    EXPECT_EQ(combo->GetRootPath(c), "C:\\");
    EXPECT_EQ(combo->GetRootPath(n), "");
    // Filling a second time is refused with -1 and adds no entries; just above, an index one past
    // the end gives an empty path.
    EXPECT_EQ(combo->FillDrives(), -1);
    EXPECT_EQ(static_cast<int>(combo->GetCount()), n);
    frame->Destroy();
    PumpUi();
}

} // namespace
