// The progress dialog of long operations, and the Project File Properties
// sheet.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/ui/BuildProgressDialog.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "settings/ui/ProjectFilePropsSheet.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qvtest;

namespace {

using List = std::vector<std::string>;

// A missing control, or one that is not a wxTextCtrl, is recorded as a failure and read as empty
// text, so the caller's remaining checks still run.
std::string TextOf(wxWindow* top, int id) {
    auto* edit = dynamic_cast<wxTextCtrl*>(top->FindWindow(id));
    EXPECT_TRUE(edit) << id;
    return edit ? FromWx(edit->GetValue()) : std::string();
}

} // namespace

// ---------------------------------------------------------------- progress

TEST(BuildProgressPercent, TruncatesWrapsAndKeepsTheTextForAnEmptyRange) {
    struct Case {
        int32_t pos, lower, upper;
        const char* text;  // null: no new text
    };
    // The percentage is cut, not rounded: 2 of 7 is 28.57 and shows 28%. It counts from the lower
    // bound, so 15 in 10..20 is 5 of 10, or 50%. The upper bound itself gives 100%, while 150 of
    // 100 wraps to 50%. In the last case the position times 100 does not fit in 32 bits, so the
    // arithmetic has to be wider.
    const Case cases[] = {
        {50, 0, 100, "50%"},   {100, 0, 100, "100%"}, {150, 0, 100, "50%"},  {1, 0, 7, "14%"},
        {2, 0, 7, "28%"},      {3, 0, 7, "42%"},      {7, 0, 7, "100%"},     {15, 10, 20, "50%"},
        {5, 5, 5, nullptr},    {2000000000, 0, 2100000000, "95%"},
    };
    for (const Case& c : cases) {
        const auto text = BuildProgressPercentText(c.pos, c.lower, c.upper);
        if (c.text) {
            // The text is dereferenced on the next line, so a missing one has to end the test
            // here.
            ASSERT_TRUE(text) << c.pos;
            EXPECT_EQ(*text, c.text) << c.pos << " of " << c.lower << ".." << c.upper;
        } else {
            EXPECT_FALSE(text);
        }
    }
}

class ProgressDialogTest : public UiTest {};

// Follows one dialog through its range, steps and cancellation, then a second one over an owner
// that is disabled beforehand. The checks depend on each other's order, since each position
// continues from the last.
TEST_F(ProgressDialogTest, StepsCancelOnceAndTheOwnerIsReEnabled) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(40, 40), wxSize(300, 200));
    frame->Show();
    auto* dlg = new BuildProgressDialog();
    ASSERT_EQ(dlg->Create(frame), 1);
    EXPECT_EQ(FromWx(dlg->GetTitle()), "Operation Status");
    EXPECT_FALSE(frame->IsEnabled());
    // The text before any position is set has its own form, with spaces, unlike the "14%" of the
    // later steps.
    EXPECT_EQ(dlg->GetPercentText(), " 0 %");
    dlg->SetStatus("Importing versions...");
    dlg->SetDetail("Version 1");
    EXPECT_EQ(dlg->GetStatusText(), "Importing versions...");
    dlg->SetRange(0, 7);
    dlg->SetStep(1);
    List shown;
    for (int i = 0; i < 3; ++i) {
        // StepIt returns the position before the step: 0, 1, 2. The dialog then stands at 1, 2, 3
        // of 7, which gives the three texts expected below.
        EXPECT_EQ(dlg->StepIt(), i);
        shown.push_back(dlg->GetPercentText());
    }
    EXPECT_EQ(shown, (List{"14%", "28%", "42%"}));
    // Also returns the old position, 3; the new one is 3 + 4 = 7, the top of the range.
    EXPECT_EQ(dlg->OffsetPos(4), 3);
    EXPECT_EQ(dlg->GetPercentText(), "100%");
    // An empty range leaves the text.
    dlg->SetRange(5, 5);
    dlg->SetPos(5);
    EXPECT_EQ(dlg->GetPercentText(), "100%");

    // Cancel twice, then Esc: one cancellation per read.
    int32_t ownerFlag = 0;
    dlg->SetCancelFlag(&ownerFlag);
    // Two presses before a read count as one: the flag is 1, not 2, and the first CheckCancelled
    // takes the request away, so the second finds none.
    Press(dlg, wxID_CANCEL);
    Press(dlg, wxID_CANCEL);
    EXPECT_EQ(ownerFlag, 1);
    EXPECT_TRUE(dlg->CheckCancelled());
    EXPECT_FALSE(dlg->CheckCancelled());
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    esc.SetEventObject(dlg);
    // Esc only asks for the cancellation, as the button does; the dialog stays up until its owner
    // destroys it.
    dlg->ProcessWindowEvent(esc);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(dlg->CheckCancelled());
    dlg->Destroy();
    EXPECT_TRUE(frame->IsEnabled());

    // An owner disabled already stays disabled.
    frame->Disable();
    // The dialog remembers an owner only if it disabled it itself. Here there is none to remember,
    // so destroying the dialog must not enable the frame.
    auto* second = new BuildProgressDialog();
    ASSERT_EQ(second->Create(frame), 1);
    EXPECT_EQ(second->GetDisabledOwner(), nullptr);
    second->Destroy();
    EXPECT_FALSE(frame->IsEnabled());
    frame->Destroy();
    PumpUi();
}

// ---------------------------------------------------------------- file properties

class FilePropsTest : public UiTest {
protected:
    // Filling in the fields comes before the flag is cleared, so that a modified document later in
    // a test is the sheet's doing.
    FilePropsTest() {
        doc.ProjectData.ProjFileDesc = "Patch";
        doc.ProjectData.ProjFileAuthor = "A. Author";
        doc.ProjectData.ProjFileCompany = "Company";
        doc.ProjectData.ProjFileURL = "https://example.org/";
        doc.ProjectData.ProjFileEmail = "a@example.org";
        doc.ProjectData.ProjFileCreatedVer = "3.0.1.0";
        doc.ProjectData.ProjFileSavedVer = "3.0.2.0";
        doc.SetModifiedFlag(false);
    }
    // Declared before the document, so the folders are set up before it is constructed and outlast
    // its destruction.
    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
};

// Opens the sheet for a document without a path, one whose file does not exist and one with a real
// file, and cancels it each time. The document must still be unmodified after all three.
TEST_F(FilePropsTest, UnsavedDeletedAndSavedFiles) {
    TempDir dir;
    WriteHostFile(dir.hostPath("saved.qvp"), std::string(1234, 'x'));
    struct Case {
        std::string path;
        const char* name;
        const char* size;
        bool dates;  // real dates shown
        const char* dateText;
    };
    // A null name means the path itself is expected. A null dateText goes with real dates, whose
    // exact text depends on when the test runs.
    const Case cases[] = {
        {"", "Unsaved Document", "Unsaved Document", false, "Unsaved Document"},
        {dir.winPath("gone.qvp"), nullptr, "Unknown", false, "Unknown"},
        {dir.winPath("saved.qvp"), nullptr, "1234", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        doc.SetPathName(c.path);
        // The first function drives the sheet that the second one runs. An ASSERT that fails in it
        // leaves only that function, not the test.
        WhileModal([&] {
            auto* sheet = FindShown<CQXResizePropSheet>();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(FromWx(sheet->GetTitle()), "Project File Properties");
            // Passes both when the sheet has no Apply button and when it has a hidden one.
            EXPECT_FALSE(sheet->FindWindow(wxID_APPLY) && sheet->FindWindow(wxID_APPLY)->IsShown());
            EXPECT_EQ(TextOf(sheet, CProjFilePropsGeneral::IDC_FILENAME), c.name ? c.name : c.path);
            EXPECT_EQ(TextOf(sheet, CProjFilePropsGeneral::IDC_TITLE), "Patch");
            ASSERT_TRUE(sheet->SetActivePage(1));
            EXPECT_EQ(TextOf(sheet, CProjFilePropsStats::IDC_SIZE), c.size);
            for (int id : {CProjFilePropsStats::IDC_CREATED, CProjFilePropsStats::IDC_MODIFIED,
                           CProjFilePropsStats::IDC_ACCESSED}) {
                const std::string text = TextOf(sheet, id);
                if (c.dates) {
                    // A comma and a space occur in a written date, as in "September 27, 2023", but
                    // in neither of the two placeholder texts.
                    EXPECT_NE(text.find(", "), std::string::npos) << text;
                } else {
                    EXPECT_EQ(text, c.dateText);
                }
            }
            EXPECT_EQ(TextOf(sheet, CProjFilePropsStats::IDC_CREATED_VER), "3.0.1.0");
            EXPECT_EQ(TextOf(sheet, CProjFilePropsStats::IDC_SAVED_VER), "3.0.2.0");
            Press(sheet, wxID_CANCEL);
        }, [&] { return RunProjectFilePropertiesSheet(nullptr, doc); });
    }
    EXPECT_FALSE(doc.IsModified());
}

// The longest dates of the C locale's form (a Wednesday in September) show
// whole in the sheet's own size, as does every label.
TEST_F(FilePropsTest, TheLongestDatesShowWholeAtTheSheetsOwnSize) {
    TempDir dir;
    const std::string host = dir.hostPath("dated.qvp");
    WriteHostFile(host, "x");
    // tm counts years from 1900 and months from 0, so 8 is September. The -1 for tm_isdst lets
    // mktime find out whether summer time applies; a wrong fixed value could shift the hour shown.
    std::tm when{};
    when.tm_year = 2023 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 27;
    when.tm_hour = 23;
    when.tm_min = 58;
    when.tm_sec = 58;
    when.tm_isdst = -1;
    const timespec stamp{std::mktime(&when), 0};
    // The first entry is the access time and the second the modification time. The creation time
    // cannot be set this way, so the exact text is compared for the modified date only.
    const timespec times[2] = {stamp, stamp};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    doc.SetPathName(dir.winPath("dated.qvp"));
    WhileModal([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->SetActivePage(1));
        PumpUi();
        EXPECT_EQ(TextOf(sheet, CProjFilePropsStats::IDC_MODIFIED), "Wednesday, September 27, 2023 - 23:58:58");
        for (int id : {CProjFilePropsStats::IDC_CREATED, CProjFilePropsStats::IDC_MODIFIED,
                       CProjFilePropsStats::IDC_ACCESSED}) {
            auto* box = dynamic_cast<wxTextCtrl*>(sheet->FindWindow(id));
            ASSERT_TRUE(box);
            // The width of the text alone is not enough: GetSizeFromTextSize adds what the control
            // needs around it.
            const int needed = box->GetSizeFromTextSize(box->GetTextExtent(box->GetValue()).x).x;
            EXPECT_GE(box->GetSize().x, needed) << FromWx(box->GetValue());
        }
        wxWindow* page = sheet->GetBookCtrl()->GetCurrentPage();
        for (wxWindow* child : page->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                // A label narrower than its best size would have its text cut off.
                EXPECT_GE(label->GetSize().x, label->GetBestSize().x) << FromWx(label->GetLabel());
            }
        }
        Press(sheet, wxID_CANCEL);
    }, [&] { return RunProjectFilePropertiesSheet(nullptr, doc); });
}

// Changes two fields and presses OK. The texts must reach the document, and the author, company,
// URL and e-mail must be stored as last values although none of them was edited.
TEST_F(FilePropsTest, OkWritesTheTextsAndTheLastValues) {
    CSettingsStore& store = GetSettingsStore();
    // A different author is stored first, so the check below proves that OK replaces an old value;
    // the document's own author must not be taken from it either.
    store.WriteProfileString("Preferences", "LastAuthor", "someone else");
    const bool ok = WhileModal([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        // ChangeValue sends no text event, so the new text can reach the document only if the
        // sheet reads the control itself.
        dynamic_cast<wxTextCtrl*>(sheet->FindWindow(CProjFilePropsGeneral::IDC_TITLE))->ChangeValue("New title");
        dynamic_cast<wxTextCtrl*>(sheet->FindWindow(CProjFilePropsGeneral::IDC_COMMENTS))
            ->ChangeValue("line 1\nline 2");
        Press(sheet, wxID_OK);
    }, [&] { return RunProjectFilePropertiesSheet(nullptr, doc); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(doc.ProjectData.ProjFileDesc, "New title");
    EXPECT_EQ(doc.ProjectData.ProjFileNotes, "line 1\nline 2");
    EXPECT_EQ(doc.ProjectData.ProjFileAuthor, "A. Author");
    EXPECT_TRUE(doc.IsModified());
    const std::pair<const char*, const char*> last[] = {
        {"LastAuthor", "A. Author"}, {"LastCompany", "Company"}, {"LastURL", "https://example.org/"},
        {"LastEmail", "a@example.org"}};
    for (const auto& [key, value] : last) EXPECT_EQ(store.GetProfileString("Preferences", key), value) << key;
    // Only the presence of a stored placement is checked, since its content depends on where the
    // sheet was shown.
    EXPECT_FALSE(store.GetProfileString("WindowPlacements", "ProjFileProps").empty());
}
