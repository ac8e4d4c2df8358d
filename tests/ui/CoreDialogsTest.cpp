// The warning list, the file-or-folder choice and the file tool.
#include "tests/ui/UiTestSupport.h"

#include "controls/WindowPlacementText.h"
#include "core/SettingsStore.h"
#include "core/ui/CalCRCDlg.h"
#include "core/ui/FileReferenceDlg.h"
#include "core/ui/WarningListDlg.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace qv::platform;
using namespace qvtest;

namespace {

wxPoint ToPoint(const wxSize& s) { return wxPoint(s.x, s.y); }

// Members are built in the order they stand and destroyed in reverse. config_ needs the path from
// dir_, and scope_ needs the address of rec_, so neither pair may swap places. The settings folder
// points into dir_, which keeps what these dialogs store out of the user's own configuration.
class CoreDialogsTest : public UiTest {
protected:
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    RecordingServices rec_;
    ScopedServices scope_{&rec_};
};

TEST_F(CoreDialogsTest, WarningListShowsCaptionMessageAndOneItemALine) {
    CWarningListDlg dlg;
    dlg.m_strCaption = "Missing Files";
    dlg.m_strMessage = "These files could not be found:";
    dlg.m_items = {"C:\\a.exe", "D:\\b c\\d.dll"};
    int shown = 0;
    // The expectation answers ShowModal with wxID_OK, so no user is needed. The dialog object
    // outlives the call, and its controls can be read afterwards.
    wxTEST_DIALOG(shown = dlg.ShowModal(), wxExpectDismissableModal<CWarningListDlg>(wxID_OK));
    EXPECT_EQ(shown, wxID_OK);
    EXPECT_EQ(dlg.GetTitle(), "Missing Files");
    EXPECT_EQ(dlg.GetMessageControl()->GetLabel(), "These files could not be found:");
    // Each item ends with a line break, the last one too, so two items give two breaks.
    EXPECT_EQ(dlg.GetListControl()->GetValue(), "C:\\a.exe\nD:\\b c\\d.dll\n");
    EXPECT_FALSE(dlg.GetListControl()->IsEditable());
    auto* ok = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "Ok");
    // The list grows with the dialog; OK keeps to the bottom-right corner.
    const wxSize list = dlg.GetListControl()->GetSize();
    // This is the distance from the button's top-left corner to the client area's bottom-right
    // one. With a client area of 400 by 300 and the button at (310, 260) it is (90, 40). After
    // growing by (120, 80) it stays so only if the button moved by the same amount.
    const wxPoint okFromCorner = ToPoint(dlg.GetClientSize()) - ok->GetPosition();
    dlg.SetSize(dlg.GetSize() + wxSize(120, 80));
    // Runs the sizers at once, so the sizes read next don't depend on a size event having arrived.
    dlg.Layout();
    EXPECT_EQ(dlg.GetListControl()->GetSize(), list + wxSize(120, 80));
    EXPECT_EQ(ToPoint(dlg.GetClientSize()) - ok->GetPosition(), okFromCorner);
}

TEST_F(CoreDialogsTest, FileReferenceChoiceTravelsBothWays) {
    for (int choice : {0, 1}) {
        CFileReferenceDlg dlg;
        EXPECT_EQ(dlg.m_nSelection, 0);
        EXPECT_EQ(dlg.GetTitle(), "File or Folder Reference");
        // Starts from the opposite choice, so both directions are tested by a real change. For
        // choice 0 the member is 1, the folder button must show as set, and picking the file
        // button must bring the member back to 0.
        dlg.m_nSelection = 1 - choice;
        wxTEST_DIALOG(dlg.ShowModal(), wxExpectDismissableModal<CFileReferenceDlg>(wxID_OK));
        auto* file = dynamic_cast<wxRadioButton*>(dlg.FindWindow(CFileReferenceDlg::IDC_FILE));
        auto* folder = dynamic_cast<wxRadioButton*>(dlg.FindWindow(CFileReferenceDlg::IDC_FOLDER));
        ASSERT_TRUE(file && folder);
        EXPECT_EQ(file->GetLabel(), "File properties");
        EXPECT_EQ(folder->GetLabel(), "Folder reference properties");
        EXPECT_EQ(folder->GetValue(), choice == 0);  // shown as set
        (choice == 1 ? folder : file)->SetValue(true);
        // The dialog was answered without a click on OK, so the transfer from the buttons to
        // m_nSelection is called by hand.
        dlg.TransferDataFromWindow();
        EXPECT_EQ(dlg.m_nSelection, choice);
    }
}

TEST_F(CoreDialogsTest, FileToolTextsHelpAndValuesPerMode) {
    // These nine bytes are the usual check input for CRC-32. The result is 0xCBF43926, which is
    // the decimal 3421780262 expected for mode 0.
    ASSERT_TRUE(WriteHostFile(dir_.hostPath("nine.txt"), "123456789"));
    ScopedHelpTopics topics({"CALCULATE_FILE_CRC", "CALCULATE_MD5", "GET_FILE_VERSION"});
    struct {
        int mode;
        const char *caption, *label, *tip, *topic, *value;
    } cases[] = {
        {0, "Calculate File CRC", "CRC &value:", "Copy CRC value to clipboard", "CALCULATE_FILE_CRC", "3421780262"},
        {1, "Calculate File MD5", "MD5 value:", "Copy MD5 value to clipboard", "CALCULATE_MD5",
         "25f9e794323b453885f5181f1b624d0b"},
        {2, "Get File Version", "File version:", "Copy file version to clipboard", "GET_FILE_VERSION",
         "The selected file does not contain version information."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new dialog for each mode, so no text or value is left from the one before. Mode and
        // file name are set before ShowModal, as the checks read what the dialog made of them.
        CCalCRCDlg dlg;
        dlg.m_nMode = c.mode;
        dlg.m_strFileName = dir_.winPath("nine.txt");
        wxTEST_DIALOG(dlg.ShowModal(), wxExpectDismissableModal<CCalCRCDlg>(wxID_CANCEL));
        EXPECT_EQ(dlg.GetTitle(), c.caption);
        EXPECT_EQ(dlg.GetValueLabel()->GetLabel(), c.label);
        EXPECT_EQ(dlg.GetCopyButton()->GetToolTipText(), c.tip);
        EXPECT_EQ(dlg.GetBrowseButton()->GetToolTipText(), "Browse for a file");
        EXPECT_EQ(dlg.GetPathControl()->GetValue().utf8_string(), dir_.winPath("nine.txt"));
        EXPECT_EQ(dlg.GetValueControl()->GetValue(), c.value);
        EXPECT_TRUE(dlg.IsEnabled());
        // rec_ serves all three modes. Without clearing, the count of two below would hold for the
        // first mode only.
        rec_.helpRequests.clear();
        wxCommandEvent help(wxEVT_BUTTON, CCalCRCDlg::IDC_HELP);
        dlg.GetEventHandler()->ProcessEvent(help);
        // F1 goes in as a char hook event, the form in which a dialog sees keys before its
        // controls do. Button and key must each leave one request, both for the mode's own topic.
        wxKeyEvent f1(wxEVT_CHAR_HOOK);
        f1.m_keyCode = WXK_F1;
        dlg.GetEventHandler()->ProcessEvent(f1);
        ASSERT_EQ(rec_.helpRequests.size(), 2u);
        for (const auto& r : rec_.helpRequests) EXPECT_EQ(r.displayText, ScopedHelpTopics::DisplayTextOf(c.topic));
    }
}

TEST_F(CoreDialogsTest, FileToolWithoutAFileThenBrowseAndCopy) {
    ASSERT_TRUE(WriteHostFile(dir_.hostPath("empty.bin"), ""));
    CCalCRCDlg dlg;
    // No such file was written. The dialog must open with both fields blank instead of showing a
    // path it can't read.
    dlg.m_strFileName = dir_.winPath("vanished.bin");
    wxTEST_DIALOG(dlg.ShowModal(), wxExpectDismissableModal<CCalCRCDlg>(wxID_CANCEL));
    EXPECT_EQ(dlg.GetPathControl()->GetValue(), "");
    EXPECT_EQ(dlg.GetValueControl()->GetValue(), "");

    // Cancel changes nothing; OK shows the chosen file's value.
    dlg.OnBrowse();
    // No answer is queued yet, so this first call stands for a cancelled picker. The request
    // itself is still recorded and can be checked.
    ASSERT_EQ(rec_.pickers.size(), 1u);
    EXPECT_EQ(rec_.pickers[0].kind, PickerKind::Open);
    EXPECT_EQ(rec_.pickers[0].initialName, "*.*");
    EXPECT_EQ(rec_.pickers[0].filter, "All Files (*.*)|*.*||");
    EXPECT_TRUE(rec_.pickers[0].mustExist);
    EXPECT_EQ(dlg.GetValueControl()->GetValue(), "");
    rec_.pickerAnswers = {PickerAnswer{false, dir_.winPath("empty.bin")}};
    dlg.OnBrowse();
    EXPECT_EQ(dlg.GetPathControl()->GetValue().utf8_string(), dir_.winPath("empty.bin"));
    // The mode is left at its default, the CRC. No bytes give a CRC-32 of 0, so an empty file
    // shows "0" while no file shows a blank field.
    EXPECT_EQ(dlg.GetValueControl()->GetValue(), "0");
    EXPECT_EQ(dlg.m_strFileName, dir_.winPath("vanished.bin"));  // the member stays
    EXPECT_TRUE(dlg.IsEnabled());
    // One on and one off for the whole test: neither the vanished file nor the cancelled picker
    // may have touched the wait cursor.
    EXPECT_EQ(rec_.waitCursor, (std::vector<bool>{true, false}));

    dlg.OnCopy();
    // The clipboard has to be open while it is read, and closed again so that others can use it.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "0");
    long from = -1, to = -1;
    dlg.GetValueControl()->GetSelection(&from, &to);
    // Equal ends mean that no text is selected, so copying must not leave the value marked.
    EXPECT_EQ(from, to);
}

TEST_F(CoreDialogsTest, FileToolWidensItsFieldsAndKeepsItsPlacement) {
    {
        CCalCRCDlg dlg;
        wxTEST_DIALOG(dlg.ShowModal(), wxExpectDismissableModal<CCalCRCDlg>(wxID_CANCEL));
        const wxSize path = dlg.GetPathControl()->GetSize();
        const wxSize value = dlg.GetValueControl()->GetSize();
        // Measured from the right edge, this stays constant only if the button moves with it. Only
        // the width grows below, so the copy button's height must not change.
        const int browseFromRight = dlg.GetClientSize().x - dlg.GetBrowseButton()->GetPosition().x;
        const int copyY = dlg.GetCopyButton()->GetPosition().y;
        dlg.SetSize(dlg.GetSize() + wxSize(150, 0));
        dlg.Layout();
        EXPECT_EQ(dlg.GetPathControl()->GetSize(), path + wxSize(150, 0));
        EXPECT_EQ(dlg.GetValueControl()->GetSize(), value + wxSize(150, 0));
        EXPECT_EQ(dlg.GetClientSize().x - dlg.GetBrowseButton()->GetPosition().x, browseFromRight);
        EXPECT_EQ(dlg.GetCopyButton()->GetPosition().y, copyY);
        // Moves the dialog and keeps its widened size. The closing brace then destroys it, and
        // only after that is the stored placement read.
        dlg.SetSize(40, 50, dlg.GetSize().x, dlg.GetSize().y);
    }
    const auto stored =
        ParseWindowPlacement(GetSettingsStore().GetProfileString(kWindowPlacementsSection, "CalCRCDlg"));
    ASSERT_TRUE(stored);
    CCalCRCDlg again;
    wxTEST_DIALOG(again.ShowModal(), wxExpectDismissableModal<CCalCRCDlg>(wxID_CANCEL));
    // The stored width includes the extra 150, so a dialog that opened at its default width would
    // fail here.
    EXPECT_EQ(again.GetSize().x, stored->width);
}

} // namespace
