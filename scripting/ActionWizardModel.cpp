/*
 * Works out what the wizard's first step shows and selects, without touching a window. Category
 * texts from BuildWizardCategories go to SelectWizardCategory; the chosen text goes to
 * BuildWizardActions, whose entries feed SelectWizardAction and at last LeaveWizardSelectStep. The
 * selectors return indexes, valid just for the list they were given. Entries point into the
 * template list without owning anything, so those templates must stay alive while the entries are
 * in use.
 */
#include "scripting/ActionWizardModel.h"

#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"

#include <algorithm>

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int CompareFolded(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
        const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool WizardListLess(const std::string& a, const std::string& b) {
    const int folded = CompareFolded(a, b);
    if (folded != 0) return folded < 0;
    // Texts differing only in case still get a fixed order: "ABC" comes before "abc" by its bytes.
    return a < b;
}

int WizardListFindExact(const std::vector<std::string>& list, const std::string& text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (CompareFolded(list[i], text) == 0) return static_cast<int>(i);
    return -1;
}

int WizardListFindPrefix(const std::vector<std::string>& list, const std::string& prefix) {
    // An empty prefix fits any entry, so it gives index 0 for a list that is not empty.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].size() >= prefix.size() && CompareFolded(list[i].substr(0, prefix.size()), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

std::string ActionCategoryOf(const std::string& actionName) {
    std::string category = actionName;
    // The order of the two cuts matters: "a:b.c" becomes "a:b" and then "a", while "a.b:c" is
    // already "a" after the first.
    if (const size_t dot = category.rfind('.'); dot != std::string::npos) category.resize(dot);
    if (const size_t colon = category.rfind(':'); colon != std::string::npos) category.resize(colon);
    return category;
}

std::vector<std::string> BuildWizardCategories(const CActionTemplateList& templates) {
    std::vector<std::string> list{kAllActionsCategory};
    for (const auto& t : templates.GetTemplates()) {
        if (!t || !t->InWizard) continue;
        std::string category = ActionCategoryOf(t->Name);
        if (t->Source == 1 || t->Source == 2) category += kPluginCategorySuffix;
        // The suffix is part of the compared text, so a category filled from both the folder and a
        // plugin gets two entries. Of spellings differing only in case the first stays.
        if (WizardListFindExact(list, category) < 0) list.push_back(std::move(category));
    }
    // kAllActionsCategory is sorted along with the rest, so it need not come first: a category
    // "AI" sorts ahead of it.
    std::stable_sort(list.begin(), list.end(), WizardListLess);
    return list;
}

int SelectWizardCategory(const std::vector<std::string>& categories, const std::string& callName,
                         const std::string& lastCategory) {
    if (categories.empty()) return -1;
    int index = -1;
    if (callName != CKLNAction::kNoAction) {
        const std::string category = ActionCategoryOf(callName);
        index = WizardListFindExact(categories, category);
        if (index < 0) index = WizardListFindExact(categories, category + kPluginCategorySuffix);
    } else {
        index = WizardListFindPrefix(categories, lastCategory);
    }
    return index < 0 ? 0 : index;
}

std::vector<WizardActionEntry> BuildWizardActions(const CActionTemplateList& templates,
                                                  const std::string& categoryText) {
    std::string category = categoryText;
    // Nine is the length of " (plugin)". The origin of a template is not tested below, so "X" and
    // "X (plugin)" list the same actions.
    if (EndsWith(category, kPluginCategorySuffix)) category.resize(category.size() - 9);
    const bool all = categoryText == kAllActionsCategory;
    std::vector<WizardActionEntry> actions;
    for (const auto& t : templates.GetTemplates()) {
        if (!t || !t->InWizard) continue;
        if (all || ActionCategoryOf(t->Name) == category) actions.push_back({t->Name, t.get()});
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const WizardActionEntry& a, const WizardActionEntry& b) { return WizardListLess(a.Name, b.Name); });
    return actions;
}

int SelectWizardAction(const std::vector<WizardActionEntry>& actions, const std::string& callName) {
    if (actions.empty()) return -1;
    if (callName != CKLNAction::kNoAction)
        for (size_t i = 0; i < actions.size(); ++i)
            if (CompareFolded(actions[i].Name, callName) == 0) return static_cast<int>(i);
    return 0;
}

bool WizardActionNeedsSettings(const CActionTemplate& tmpl) {
    return !tmpl.Arguments.empty() || !tmpl.ReturnValueType.empty();
}

WizardLeaveResult LeaveWizardSelectStep(const WizardActionEntry* selected, const std::string& nameOnActivation,
                                        const std::string& categoryText, CKLNAction& call,
                                        std::string& lastCategory) {
    // Both refusals come before call and lastCategory are written, so a refused step leaves them
    // as they were.
    if (!selected) return WizardLeaveResult::kNoSelection;
    if (!selected->Template) return WizardLeaveResult::kInvalid;
    if (selected->Template->Name != nameOnActivation) call.SetFromTemplate(selected->Template);
    lastCategory = categoryText;
    return WizardLeaveResult::kOk;
}
