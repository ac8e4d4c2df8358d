#pragma once
// The modeless progress window of long operations on the user-interface
// thread: a status line, a detail line, a bar with its percentage and
// Cancel. While it exists it keeps its owner disabled (when it was the one
// to disable it), and every progress call lets pending events run first so
// Cancel can be pressed. Cancel (and Esc) only raises the flags; the owner
// decides when to stop.

#include <wx/dialog.h>

#include <cstdint>
#include <optional>
#include <string>

class wxButton;
class wxGauge;
class wxStaticText;

// The percentage text of position pos in lower..upper: the share in whole
// percent truncated toward zero, "100%" at the end, else taken modulo 100.
// No text for an empty range (the shown text stays).
std::optional<std::string> BuildProgressPercentText(int32_t pos, int32_t lower, int32_t upper);

class BuildProgressDialog : public wxDialog {
public:
    enum { IDD = 104, IDC_PERCENT = 1004, IDC_BAR = 1003, IDC_DETAIL = 1005, IDC_STATUS = 1009 };
    static constexpr int kDefaultCaption = 105;

    // caption: a string id; 0 means kDefaultCaption ("Operation Status").
    explicit BuildProgressDialog(int caption = 0);
    ~BuildProgressDialog() override;

    // Disables the parent's top-level owner when it is enabled, and makes
    // the window; 1 when made.
    int Create(wxWindow* parent);
    bool Destroy() override;

    void SetStatus(const std::string& text);
    void SetDetail(const std::string& text);
    void SetRange(int32_t lower, int32_t upper);
    void SetStep(int32_t step);
    // Each lets pending events run, moves the bar and updates the
    // percentage; the bar's previous position back.
    int32_t SetPos(int32_t pos);
    int32_t OffsetPos(int32_t delta);
    int32_t StepIt();
    // Lets pending events run; the cancelled flag, which is then cleared.
    bool CheckCancelled();
    // An owner's flag that Cancel sets to 1 as well.
    void SetCancelFlag(int32_t* flag) { m_ownerFlag = flag; }
    void Cancel();

    std::string GetStatusText() const;
    std::string GetDetailText() const;
    std::string GetPercentText() const;
    int32_t GetBarPos() const { return m_pos; }
    wxButton* GetCancelButton() const { return m_cancel; }
    wxWindow* GetDisabledOwner() const { return m_owner; }

private:
    int32_t MoveTo(int32_t pos);
    void ReleaseOwner();

    int m_captionId;
    int32_t m_lower = 0, m_upper = 100, m_step = 10, m_pos = 0;
    bool m_cancelled = false;
    int32_t* m_ownerFlag = nullptr;
    wxWindow* m_owner = nullptr;  // disabled by this dialog
    wxStaticText* m_status = nullptr;
    wxStaticText* m_detail = nullptr;
    wxStaticText* m_percent = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_cancel = nullptr;
};
