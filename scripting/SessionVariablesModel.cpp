/*
 * Applies the rules for session variables directly to a list that belongs to someone else, looking
 * variables up by name and showing a prompt when it refuses a change. Only custom variables count
 * as editable. A rename takes two steps: CheckRename tests the type and explains a refusal, then
 * Rename tests the new name and stores it. The pointers handed out refer to the list's own
 * objects, so a removed variable's pointer must not be used again.
 */
#include "scripting/SessionVariablesModel.h"

#include "platform/Services.h"

#include <algorithm>

namespace pf = qv::platform;

namespace {

constexpr const char* kWhite = " \t\r\n\v\f";

void Notice(const char* text, const char* caption = "Notice") {
    pf::ShowPrompt(text, caption, pf::PromptButtons::Ok, pf::PromptIcon::Warning);
}

void Exists() { Notice("That session variable already exists.", "Cannot Add Item"); }

} // namespace

std::string CSessionVariablesModel::Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kWhite);
    // Text of nothing but blanks has to leave here, as substr would throw when started at npos.
    // Otherwise the length counts both ends: in "  a b " the first is 2 and the last 4, giving 3
    // characters, "a b".
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

bool CSessionVariablesModel::IsShownType(int32_t type) {
    return type == CSessionVar::kTypeProduct || type == CSessionVar::kTypeCustom;
}

std::vector<CSessionVar*> CSessionVariablesModel::FillRows() {
    std::vector<CSessionVar*> rows;
    if (!m_list) return rows;
    for (auto& var : m_list->GetList()) {
        if (!var || !IsShownType(var->Type)) continue;
        // This changes the stored value, not a copy for display. Variables of other types are
        // skipped before this and keep their blanks until TrimAll.
        var->Value = Trim(var->Value);
        rows.push_back(var.get());
    }
    return rows;
}

// The type is not checked here, so callers that need a custom variable test it themselves.
CSessionVar* CSessionVariablesModel::FindByCaption(const std::string& caption) const {
    return m_list ? m_list->Find(caption) : nullptr;
}

bool CSessionVariablesModel::CanEditSelection(const std::optional<std::string>& caption) const {
    if (!caption) return false;
    const CSessionVar* var = FindByCaption(*caption);
    return var && var->Type == CSessionVar::kTypeCustom;
}

std::optional<bool> CSessionVariablesModel::SelectionChangedState(const std::string& caption) const {
    const CSessionVar* var = FindByCaption(caption);
    // No value differs from false: false means a variable was found that is not custom.
    if (!var) return std::nullopt;
    return var->Type == CSessionVar::kTypeCustom;
}

std::string CSessionVariablesModel::ProposeName() const {
    std::string name = "%CustomVar%";
    // With "%CustomVar%" and "%CustomVar_1%" taken, the loop stops at n = 3 with "%CustomVar_2%".
    for (int n = 1; FindByCaption(name); ++n) name = "%CustomVar_" + std::to_string(n) + "%";
    return name;
}

CSessionVar* CSessionVariablesModel::Add(const std::string& name, const std::string& value) {
    if (!m_list) return nullptr;
    // Looked up as it will be stored, so a name entered with blanks around
    // an existing one is no second variable of that name.
    const std::string trimmed = Trim(name);
    if (FindByCaption(trimmed)) {
        Exists();
        return nullptr;
    }
    m_list->Add(std::make_unique<CSessionVar>(trimmed, Trim(value), CSessionVar::kTypeCustom));
    // Relies on the list's Add putting the new variable last.
    return m_list->GetList().back().get();
}

bool CSessionVariablesModel::Remove(const std::string& caption) {
    const CSessionVar* var = FindByCaption(caption);
    if (!var) {
        Notice("Categories cannot be removed.");
        return false;
    }
    if (var->Type != CSessionVar::kTypeCustom) {
        Notice("Only custom session variables can be removed.");
        return false;
    }
    auto& list = m_list->GetList();
    // Compares addresses rather than names, so exactly the variable whose type was checked goes.
    // The erase ends its life, and var must not be used after it.
    list.erase(std::find_if(list.begin(), list.end(), [var](const auto& p) { return p.get() == var; }));
    return true;
}

bool CSessionVariablesModel::CheckRename(const std::string& caption) const {
    const CSessionVar* var = FindByCaption(caption);
    if (!var) {
        Notice("Categories cannot be renamed.");
        return false;
    }
    if (var->Type != CSessionVar::kTypeCustom) {
        Notice("Only custom session variables can be renamed.");
        return false;
    }
    return true;
}

bool CSessionVariablesModel::Rename(const std::string& caption, const std::string& newName) {
    CSessionVar* var = FindByCaption(caption);
    // Unlike the name clash below, this fails without a message.
    if (!var) return false;
    const std::string trimmed = Trim(newName);
    // A new name that trims to the caption itself is let through; otherwise the variable would
    // clash with itself.
    if (trimmed != caption && FindByCaption(trimmed)) {
        Exists();
        return false;
    }
    var->Name = trimmed;
    return true;
}

// Covers variables of every type, and names as well as values, whereas FillRows trims only the
// values of the rows it shows.
void CSessionVariablesModel::TrimAll() {
    if (!m_list) return;
    for (auto& var : m_list->GetList()) {
        if (!var) continue;
        var->Name = Trim(var->Name);
        var->Value = Trim(var->Value);
    }
}
