#pragma once
// The Edit Multiple Values dialogs: one modify-mode record of several
// entries, its mode and texts, and a results box with the original values
// or a live preview that a 100 ms timer keeps up with the typing.

#include "controls/ui/QVDialog.h"
#include "shell/EditMultipleValues.h"

#include <wx/timer.h>

#include <memory>

class CContextMenuEdit;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// What both dialogs share: the controls, the rows per mode, the timer.
class CEditMultipleDlgBase : public CQVDialog {
public:
    ~CEditMultipleDlgBase() override;

    wxChoice* ModeList() const { return m_mode; }
    wxCheckBox* CaseCheck() const { return m_case; }
    wxStaticText* TextLabel() const { return m_textLabel; }
    wxTextCtrl* TextEdit() const { return m_text; }
    wxStaticText* ReplaceLabel() const { return m_replaceLabel; }
    wxTextCtrl* ReplaceEdit() const { return m_replace; }
    wxRadioButton* OriginalRadio() const { return m_original; }
    wxRadioButton* PreviewRadio() const { return m_preview; }
    wxTextCtrl* ResultsEdit() const { return m_results; }
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    // The results box refreshed so far (for the timer's tests).
    int RefreshCount() const { return m_refreshes; }

    // The user picked a mode in the list.
    void OnModeChanged();
    // Refreshes the results box from the controls.
    void RefreshResults();
    // One tick of the timer: at most one refresh.
    void OnTick();

protected:
    CEditMultipleDlgBase(wxWindow* parent, int id, const std::string& caption, const std::string& helpTopic,
                         const std::array<const char*, 5>& modes, bool caseBox);
    void OnInitDialog() override;
    void ShowRows(int mode);
    int CurrentMode() const;
    int PreviewChoice() const;
    virtual ModifyModeRows RowsFor(int mode) const = 0;
    virtual std::string ChangeMode(int mode, const std::string& text) = 0;
    virtual std::string ComputeResults() = 0;
    virtual bool TakeValuesForOK() = 0;
    void OnOK();
    void StopTimer() { m_timer.Stop(); }

    wxChoice* m_mode;
    wxCheckBox* m_case = nullptr;
    wxStaticText* m_textLabel;
    wxTextCtrl* m_text;
    wxStaticText* m_replaceLabel;
    wxTextCtrl* m_replace;
    wxRadioButton* m_original;
    wxRadioButton* m_preview;
    wxTextCtrl* m_results;
    std::unique_ptr<CContextMenuEdit> m_textMenu, m_replaceMenu, m_resultsMenu;
    std::string m_lastText, m_lastReplace;
    // The edit that changed last, for the numeric checks.
    int m_lastChanged = editmulti::kTextEdit;
    int m_refreshes = 0;

private:
    wxTimer m_timer;
};

class EditMultipleValuesDlg : public CEditMultipleDlgBase {
public:
    enum { IDD = 1360 };
    EditMultipleValuesDlg(wxWindow* parent, const CModifyModeText& record);

    CEditMultipleValuesModel& Model() { return m_model; }
    // The record as OK left it.
    CModifyModeText Record;

protected:
    void OnInitDialog() override;
    ModifyModeRows RowsFor(int mode) const override { return CEditMultipleValuesModel::RowsFor(mode); }
    std::string ChangeMode(int mode, const std::string& text) override;
    std::string ComputeResults() override;
    bool TakeValuesForOK() override;

private:
    void TakeValues();
    CEditMultipleValuesModel m_model;
};

class EditMultipleNumbersDlg : public CEditMultipleDlgBase {
public:
    enum { IDD = 1383 };
    EditMultipleNumbersDlg(wxWindow* parent, const CModifyModeNumber& record);

    CEditMultipleNumbersModel& Model() { return m_model; }
    CModifyModeNumber Record;

protected:
    void OnInitDialog() override;
    ModifyModeRows RowsFor(int mode) const override { return CEditMultipleNumbersModel::RowsFor(mode); }
    std::string ChangeMode(int mode, const std::string& text) override;
    std::string ComputeResults() override;
    bool TakeValuesForOK() override;

private:
    // Shows a failed check: the message, the edit's text selected and
    // focused.
    void ShowCheck(const CEditMultipleNumbersModel::Check& check);
    CEditMultipleNumbersModel m_model;
};
