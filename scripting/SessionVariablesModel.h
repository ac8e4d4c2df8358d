#pragma once
// The rules of the Session Variables page: the product-information and
// custom variables it shows, the name it proposes for a new variable, and
// adding, removing and renaming custom variables with their messages
// (shown through the prompt services). The page keeps the grid; this model
// works on the project's variable list, which it does not own.
#include "project/SessionVarManager.h"

#include <optional>
#include <string>
#include <vector>

class CSessionVariablesModel {
public:
    static constexpr const char* kProductCategory = "Product Information";
    static constexpr const char* kCustomCategory = "Custom";
    static constexpr const char* kProposedValue = "Value";

    explicit CSessionVariablesModel(CSessionVarManager* list = nullptr) : m_list(list) {}
    void SetList(CSessionVarManager* list) { m_list = list; }
    CSessionVarManager* GetList() const { return m_list; }

    // Blank, tab, CR, LF, vertical tab and form feed off both ends.
    static std::string Trim(const std::string& text);
    // Whether the page shows variables of the type (product or custom).
    static bool IsShownType(int32_t type);

    // The variables the grid shows, in list order, their values trimmed on
    // the way; none without a list.
    std::vector<CSessionVar*> FillRows();
    // The variable whose name is exactly the caption, or nullptr.
    CSessionVar* FindByCaption(const std::string& caption) const;

    // Remove and Rename enabled: a custom variable is selected. No caption
    // (nothing selected) disables them.
    bool CanEditSelection(const std::optional<std::string>& caption) const;
    // The same on a selection change, except that a caption naming no
    // variable (a category row) leaves the buttons alone: no value.
    std::optional<bool> SelectionChangedState(const std::string& caption) const;

    // "%CustomVar%", else "%CustomVar_1%", "%CustomVar_2%"... the first free.
    std::string ProposeName() const;
    // After the variable dialog's OK: refuses a name that exists once
    // trimmed, else appends a custom variable with the trimmed name and
    // value. The new variable, or nullptr (after the message).
    CSessionVar* Add(const std::string& name, const std::string& value);
    // Removes the caption's custom variable; false (after the message) for
    // a category or another type.
    bool Remove(const std::string& caption);
    // Whether the caption's variable may be renamed; false after the
    // message for a category or another type.
    bool CheckRename(const std::string& caption) const;
    // Gives the variable the trimmed new name; false (after the message)
    // when another variable has it.
    bool Rename(const std::string& caption, const std::string& newName);
    // Leaving the page: every name and value of the list trimmed.
    void TrimAll();

private:
    CSessionVarManager* m_list;
};
