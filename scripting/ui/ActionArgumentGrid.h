#pragma once
// The grid that edits the arguments of one action call: a row per argument
// of the call's template with the entry its data type offers, the result
// variable last, and Apply writing the checked values back into the call.
// The call, template and screen context belong to the opener.
#include "scripting/ActionArgumentRows.h"
#include "scripting/ActionContext.h"

#include <wx/propgrid/manager.h>

#include <string>
#include <vector>

class CKLNAction;
class CActionTemplate;
class CKLNXTPPropertyGridItem;

class ActionArgumentGrid : public wxPropertyGridManager {
public:
    static constexpr int kControlId = 1731;
    static constexpr int kDescriptionHeight = 65;

    ActionArgumentGrid() = default;
    // False, creating nothing, without a call or a template; else the grid
    // window over the rectangle, filled.
    bool Create(const wxRect& rect, wxWindow* parent, int id, CKLNAction* call, const CActionTemplate* tmpl,
                const ActionContext* context);

    void SetAction(CKLNAction* call) { m_call = call; }
    void SetTemplate(const CActionTemplate* tmpl) { m_template = tmpl; }
    void Clear() override;
    void Fill();
    // Checks the rows and writes them into the call; false with the first
    // failing rule's message. True without a call or a template.
    bool Apply(std::string& message);

    // The splitter at this fraction of the width, the description pane and
    // no toolbar; shown.
    void ShowForEditing(double splitter = 0.3);

    // The item of the first row of a caption, or nullptr.
    CKLNXTPPropertyGridItem* FindRow(const std::string& caption) const;
    const std::vector<CKLNXTPPropertyGridItem*>& GetRowItems() const { return m_items; }

private:
    CKLNAction* m_call = nullptr;
    const CActionTemplate* m_template = nullptr;
    const ActionContext* m_context = nullptr;
    std::vector<ActionArgumentRow> m_rows;
    std::vector<CKLNXTPPropertyGridItem*> m_items;
};
