#pragma once
// The services' progress window: a modeless window with a status line, a
// detail line, a bar and Cancel, for the life of the object (one long
// operation). Moving the bar lets pending events run first.

#include "controls/ui/UiPump.h"
#include "platform/Services.h"

#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;

class CWxProgressWindow : public qv::platform::IProgressWindow {
public:
    CWxProgressWindow(wxWindow* parent, const std::string& caption);
    ~CWxProgressWindow() override;

    void SetStatus(const std::string& text) override;
    void SetDetail(const std::string& text) override;
    void SetCaption(const std::string& text) override;
    void SetRange(int32_t lower, int32_t upper) override;
    void SetStep(int32_t step) override { m_step = step; }
    void SetPos(int32_t pos) override;
    void StepIt() override { SetPos(m_pos + m_step); }
    void SetCancelFlag(int32_t* flag) override { m_cancelFlag = flag; }

    wxDialog* GetWindow() const { return m_dialog; }
    int GetBarValue() const;
    wxButton* GetCancelButton() const { return m_cancel; }

private:
    CUiOperation m_operation;
    wxDialog* m_dialog;
    wxStaticText* m_status;
    wxStaticText* m_detail;
    wxGauge* m_gauge;
    wxButton* m_cancel;
    int32_t m_lower = 0, m_upper = 100, m_pos = 0, m_step = 10;
    int32_t* m_cancelFlag = nullptr;
};
