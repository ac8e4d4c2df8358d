#pragma once
// The pages over one action call: the settings page of the Action
// Properties sheet, and the two steps of the new-action wizard (choose an
// action, then set its arguments). The call, catalogue and context belong
// to the opener and outlive the pages.
#include "controls/ui/QVPage.h"
#include "core/ImageObject.h"
#include "scripting/ActionContext.h"
#include "scripting/ActionWizardModel.h"

#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxListBox;
class ActionArgumentGrid;
class CKLNAction;
class CActionTemplate;
class CActionTemplateList;
class CQXResizePropSheet;

using ActionHelpFunction = std::function<void(const std::string& actionName)>;

inline constexpr const char* kLearnMoreText = "Click here to learn more about this action.";
inline constexpr const char* kGridCreationError = "Action grid could not be created.";

// A link text: blue, bold and underlined, the program's hand cursor while
// the pointer is over it and it has text, a left click calling onClick.
class CActionLinkText : public wxStaticText {
public:
    CActionLinkText(wxWindow* parent, int id, const std::string& text);
    std::function<void()> onClick;
    static constexpr int kCursor = 150;
};

// The side picture of the wizard's steps, stretched to the frame it fills.
class CWizardSidePicture : public wxWindow {
public:
    static constexpr int kControlId = 1594;
    CWizardSidePicture(wxWindow* parent, const std::string& path);
    bool HasPicture() const { return m_picture.IsOk(); }

private:
    void OnPaint(wxPaintEvent& e);
    wxImage m_picture;
    wxBitmap m_scaled;
};

// Shows the action's help through the document's help map.
void ShowActionHelpOf(const std::string& actionName);

// The one page of the Action Properties sheet.
class CKLNActionSettingsPage : public CQVPage {
public:
    static constexpr int kTemplateId = 214;
    CKLNActionSettingsPage(wxWindow* parent, CKLNAction* call, const CActionTemplate* tmpl,
                           const ActionContext* context, ActionHelpFunction help);

    bool OnValidatePage(wxWindow** field) override;
    bool ShowPageHelp() override;

    ActionArgumentGrid* GetGrid() const { return m_grid; }
    CActionLinkText* GetLink() const { return m_link; }

private:
    void OnSize(wxSizeEvent& e);

    CKLNAction* m_call;
    const CActionTemplate* m_template;
    ActionHelpFunction m_help;
    ActionArgumentGrid* m_grid = nullptr;
    CActionLinkText* m_link = nullptr;
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
};

// Step 1 and 2: the category and the action.
class CActWizSelectActionPage : public CQVPage {
public:
    static constexpr int kTemplateId = 1338;
    CActWizSelectActionPage(wxWindow* parent, CKLNAction* call, const CActionTemplateList* templates,
                            const std::string& picturePath, ActionHelpFunction help, std::string* lastCategory);

    void OnSetActive() override;
    bool OnWizardNext() override { return Leave(); }
    bool OnWizardFinish() override { return Leave(); }
    bool ShowPageHelp() override;

    wxChoice* GetCategories() const { return m_categories; }
    wxListBox* GetActions() const { return m_actions; }
    CActionLinkText* GetLink() const { return m_link; }
    wxStaticText* GetDescription() const { return m_description; }

private:
    CQXResizePropSheet* Sheet() const;
    void SelectCurrentAction();
    void FillActions();
    void UpdateDescription();
    const WizardActionEntry* SelectedEntry() const;
    bool Leave();
    void OnDoubleClick();

    CKLNAction* m_call;
    const CActionTemplateList* m_templates;
    ActionHelpFunction m_help;
    std::string* m_lastCategory;
    std::string m_nameOnActivation;
    std::vector<std::string> m_categoryTexts;
    std::vector<WizardActionEntry> m_entries;
    wxChoice* m_categories = nullptr;
    wxListBox* m_actions = nullptr;
    CActionLinkText* m_link = nullptr;
    wxStaticText* m_description = nullptr;
};

// Step 3: the arguments, in the grid refilled each time the step opens.
class CActWizSettingsPage : public CQVPage {
public:
    static constexpr int kTemplateId = 1339;
    CActWizSettingsPage(wxWindow* parent, CKLNAction* call, const CActionTemplateList* templates,
                        const ActionContext* context, const std::string& picturePath, ActionHelpFunction help);

    void OnSetActive() override;
    bool OnWizardBack() override;
    bool OnWizardFinish() override;
    bool ShowPageHelp() override;

    ActionArgumentGrid* GetGrid() const { return m_grid; }
    CActionLinkText* GetLink() const { return m_link; }

private:
    void CreateGrid();

    CKLNAction* m_call;
    const CActionTemplateList* m_templates;
    const ActionContext* m_context;
    ActionHelpFunction m_help;
    const CActionTemplate* m_template = nullptr;
    bool m_opened = false;
    ActionArgumentGrid* m_grid = nullptr;
    CActionLinkText* m_link = nullptr;
    wxWindow* m_gridArea = nullptr;
};
