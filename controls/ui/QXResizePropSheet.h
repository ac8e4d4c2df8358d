#pragma once
// The resizable property sheet of the design environment: a maximizable
// frame whose placement is kept per caption, an initial size limited to
// the work area and centred, optional tab images and small icon, an Apply
// button without mnemonic, and an eyedropper that a page can switch on to
// pick a colour anywhere on the screen (sent to the active page as message
// 1216 with the colour).
//
// In wizard mode the sheet shows one page at a time without tabs, under the
// buttons Back, Next, Finish, Cancel and Help; the pages enable them with
// SetWizardButtons and their wizard hooks decide whether a step is taken.

#include <wx/propdlg.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

class CQVPage;
class wxImageList;

class CQXResizePropSheet : public wxPropertySheetDialog {
public:
    static constexpr int kEyedropperTimer = 0xEF00;
    static constexpr uint32_t kMsgEyedropperColour = 1216;
    static constexpr int kEyedropperCursor = 296;
    static constexpr int kSmallIcon = 128;
    // The Finish command: a page sends it to end the wizard as Finish does.
    static constexpr int kCmdWizardFinish = 12325;
    // SetWizardButtons flags.
    enum : int { kWizardBack = 1, kWizardNext = 2, kWizardFinish = 4 };

    CQXResizePropSheet(const std::string& caption, wxWindow* parent, int selectPage = 0, int resizeFlags = 0,
                       int initialWidth = -1, int initialHeight = -1, bool wizardMode = false);
    ~CQXResizePropSheet() override;

    // Adds a page; the sheet owns it. Call LayoutSheet after the last.
    CQVPage* AddSheetPage(CQVPage* page, const std::string& title);
    // Lays out the pages and the buttons (OK, Cancel, Apply, Help; in
    // wizard mode Back, Next, Finish, Cancel, Help). showApply false leaves
    // Apply out.
    void LayoutSheet(bool showApply = true);

    // ---- Wizard mode.
    bool IsWizardMode() const { return m_bWizard; }
    // Enables Back, Next and Finish by the flags, the others disabled.
    void SetWizardButtons(int flags);
    int GetWizardButtons() const { return m_wizardButtons; }
    // What pressing the button does (the page's hook, then the step); false
    // when the page kept the wizard where it was.
    bool WizardNext();
    bool WizardBack();
    bool WizardFinish();
    // Lays the active page out afresh (after a page changed its controls).
    void RelayoutSheet();

    int ShowModal() override;
    bool Show(bool show = true) override;
    // The set-up that opening runs once: placement, size, tab images, icon,
    // Apply text, eyedropper timer.
    void InitSheet();

    void EnableEyedropper(bool on);
    bool IsEyedropperTimerRunning() const { return m_timer.IsRunning(); }
    bool IsCapturing() const { return m_bCapturing != 0; }
    // The screen colour at a point (screen coordinates), sent to the active
    // page; what a click while capturing does.
    void PickColourAt(const wxPoint& screenPoint);

    CQVPage* GetActiveSheetPage() const;
    // Asks every page whether the sheet may be cancelled, the active page
    // first, pages of one query group once; false at the first refusal.
    bool QueryCancel();
    // Shows another page once the active one validates; false when it did
    // not (the focus on its field) or there is no such page.
    bool SetActivePage(int index);

    std::string m_strPlacementName;
    int m_nTabBitmap = 0;
    uint32_t m_crMask = 0xFF00FF;
    int m_bSmallIcon = 0;
    int m_nActivePageAtClose = -1;
    int m_nInitialWidth = -1;
    int m_nInitialHeight = -1;

    wxImageList* GetTabImages() const { return m_tabImages.get(); }

private:
    void BeginCapture();
    void EndCapture();
    void OnTimer(wxTimerEvent& e);
    void OnMouseMove(wxMouseEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void SizeAndCentre();
    void KeepOnDisplay();
    void SaveOnClose();
    wxBookCtrlBase* CreateBookCtrl() override;
    // Shows the page at index in wizard mode and tells it it is active.
    void ShowWizardPage(int index);

    bool m_bWizard = false;
    int m_wizardButtons = kWizardNext;
    int m_selectPage;
    bool m_initialised = false;
    bool m_closedSaved = false;
    bool m_cancelQueried = false;  // the close box asked already
    std::unique_ptr<wxImageList> m_tabImages;
    uint8_t m_bEyedropperOn = 0;
    uint8_t m_bCapturing = 0;
    wxTimer m_timer;
};
