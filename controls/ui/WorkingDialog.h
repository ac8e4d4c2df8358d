#pragma once
// The small modeless "Working..." window of long operations: a text and a
// Cancel button whose confirmed press raises flags the operation polls. It
// never closes itself; its owner destroys it.

#include "controls/ui/UiPump.h"
#include "platform/Services.h"

#include <wx/dialog.h>

#include <cstdint>
#include <memory>
#include <string>

class wxButton;
class wxStaticText;

class CWorkingDialog : public wxDialog {
public:
    enum { IDD = 200, IDC_TEXT = 1448 };

    explicit CWorkingDialog(wxWindow* parent);
    // Creates the (hidden) window: hides Cancel when it is not allowed and
    // clears the cancelled flag.
    bool Create(wxWindow* parent);

    void SetText(std::string text);
    // Its own pump: everything for this dialog and its controls; for other
    // windows paint and activation only, the rest dropped.
    void PumpMessages();
    void ResizeTo(int32_t width, int32_t height);

    // Cancel, Escape and the close box: confirm, then raise the flags.
    void OnCancel();

    std::string m_strMessage;
    int32_t* m_pCancelFlag = nullptr;
    int32_t m_bCancelled = 0;
    int32_t m_bCancelAllowed = 1;

    wxButton* GetCancelButton() const { return m_cancel; }
    wxStaticText* GetTextControl() const { return m_text; }

private:
    void LayoutByHand();

    wxWindow* m_parent;
    bool m_manualLayout = false;
    wxButton* m_cancel = nullptr;
    wxStaticText* m_text = nullptr;
};

// The services' working window: a Working dialog, centred and shown, for
// the life of the object, which is also one long operation.
class CWxWorkingWindow : public qv::platform::IWorkingWindow {
public:
    CWxWorkingWindow(wxWindow* parent, const qv::platform::WorkingRequest& request);
    ~CWxWorkingWindow() override;

    void SetText(const std::string& text) override { m_dialog->SetText(text); }
    void PumpMessages() override { m_dialog->PumpMessages(); }
    void SetCancelFlag(int32_t* flag) override { m_dialog->m_pCancelFlag = flag; }
    bool IsCancelled() const override { return m_dialog->m_bCancelled != 0; }
    void ResizeTo(int32_t width, int32_t height) override { m_dialog->ResizeTo(width, height); }
    CWorkingDialog* GetDialog() const { return m_dialog; }

private:
    CUiOperation m_operation;
    CWorkingDialog* m_dialog;
};
