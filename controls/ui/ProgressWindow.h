#pragma once
// The services' progress window: the progress dialog (status and detail
// lines, bar, percentage, Cancel; its owner disabled) for the life of the
// object (one long operation). Moving the bar lets pending events run first.

#include "controls/ui/BuildProgressDialog.h"
#include "controls/ui/UiPump.h"
#include "platform/Services.h"

#include <wx/dialog.h>

class wxButton;

class CWxProgressWindow : public qv::platform::IProgressWindow {
public:
    CWxProgressWindow(wxWindow* parent, const std::string& caption);
    ~CWxProgressWindow() override;

    void SetStatus(const std::string& text) override;
    void SetDetail(const std::string& text) override;
    void SetCaption(const std::string& text) override;
    void SetRange(int32_t lower, int32_t upper) override;
    void SetStep(int32_t step) override { m_dialog->SetStep(step); }
    void SetPos(int32_t pos) override { m_dialog->SetPos(pos); }
    void StepIt() override { m_dialog->StepIt(); }
    void SetCancelFlag(int32_t* flag) override { m_dialog->SetCancelFlag(flag); }

    BuildProgressDialog* GetWindow() const { return m_dialog; }
    int GetBarValue() const;
    wxButton* GetCancelButton() const { return m_dialog->GetCancelButton(); }

private:
    CUiOperation m_operation;
    BuildProgressDialog* m_dialog;
};
