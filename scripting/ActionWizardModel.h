#pragma once
// The rules of the new-action wizard's first step: the categories of the
// catalogue, the actions of a category, which entries are selected when the
// step opens, the buttons an action asks for, and what leaving the step
// does to the action call and the remembered category.
//
// The wizard's lists sort their entries with ASCII letters folded, then by
// bytes; their exact-text and prefix searches ignore ASCII case.
#include <string>
#include <vector>

class CActionTemplate;
class CActionTemplateList;
class CKLNAction;

inline constexpr const char* kAllActionsCategory = "All Actions";
inline constexpr const char* kPluginCategorySuffix = " (plugin)";

// The sorted lists' order.
bool WizardListLess(const std::string& a, const std::string& b);
// Index of the first entry equal to text ignoring ASCII case, or -1.
int WizardListFindExact(const std::vector<std::string>& list, const std::string& text);
// Index of the first entry beginning with prefix ignoring ASCII case, or -1.
int WizardListFindPrefix(const std::vector<std::string>& list, const std::string& prefix);

// The text before the last "." of the name (all of it without one), then of
// that the text before its last ":".
std::string ActionCategoryOf(const std::string& actionName);

// "All Actions" and the category of every wizard template, a plugin's
// marked " (plugin)", each once, sorted.
std::vector<std::string> BuildWizardCategories(const CActionTemplateList& templates);

// The category to select: the call's own (plain, then as a plugin's), the
// first when neither is listed; for a call without an action, the first
// beginning with lastCategory, else the first. -1 for an empty list.
int SelectWizardCategory(const std::vector<std::string>& categories, const std::string& callName,
                         const std::string& lastCategory);

struct WizardActionEntry {
    std::string Name;
    const CActionTemplate* Template = nullptr;
};

// The wizard templates of a category as shown (" (plugin)" ignored; "All
// Actions" lists every one), sorted by name, stably.
std::vector<WizardActionEntry> BuildWizardActions(const CActionTemplateList& templates,
                                                  const std::string& categoryText);

// The entry named as the call (ignoring ASCII case), else the first; -1 for
// an empty list.
int SelectWizardAction(const std::vector<WizardActionEntry>& actions, const std::string& callName);

// Whether an action goes on to the settings step (it has arguments or
// returns something) or can be finished at once.
bool WizardActionNeedsSettings(const CActionTemplate& tmpl);

enum class WizardLeaveResult { kOk, kNoSelection, kInvalid };
inline constexpr const char* kSelectActionMessage = "Select an action to continue.";
inline constexpr const char* kInvalidActionMessage = "The selected action is invalid.";

// Leaving the first step by Next or Finish with the selected entry (null:
// none). Another action than the one the call named when the step became
// active resets the call from its template; the same one keeps the values
// already entered. The category text is remembered as shown.
WizardLeaveResult LeaveWizardSelectStep(const WizardActionEntry* selected, const std::string& nameOnActivation,
                                        const std::string& categoryText, CKLNAction& call,
                                        std::string& lastCategory);
