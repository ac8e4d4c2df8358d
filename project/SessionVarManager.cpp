/*
 * Keeps the ordered variable list and replaces variable names in texts by their values. Expand
 * runs the list over a text again and again through ReplaceAllBounded, until a whole pass leaves
 * it unchanged or one of two bounds is hit; ReportRunaway then tells the user once per name. The
 * XML and file readers share LoadFromXml, which a derived list may override, so LoadFromFile picks
 * up that behaviour as well.
 */
#include "project/SessionVarManager.h"

#include "core/Archive.h"
#include "core/SubstringFinder.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

namespace {

// TooLarge means that the text was left as it was.
enum class ReplaceResult { Unchanged, Changed, TooLarge };

// Every non-overlapping occurrence of name replaced by value, unless the
// result would be longer than limit.
ReplaceResult ReplaceAllBounded(std::string& text, const std::string& name, const std::string& value,
                                size_t limit) {
    // An empty name has no place to match, so such a variable never takes part.
    if (name.empty()) return ReplaceResult::Unchanged;
    CSubstringFinder finder;
    finder.FindAll(text, name);
    const size_t count = static_cast<size_t>(finder.GetCount());
    if (count == 0) return ReplaceResult::Unchanged;
    if (value.size() > name.size()) {
        const size_t growEach = value.size() - name.size();
        // Dividing the room left avoids a product that could overflow. With limit 100, a text of
        // 90 and 5 more bytes each, two matches pass (10 / 2 = 5) and three do not (10 / 3 = 3).
        // The inner min keeps the subtraction from going below zero.
        if (growEach > (limit - std::min(limit, text.size())) / count) return ReplaceResult::TooLarge;
    }
    std::string out;
    out.reserve(text.size() - count * name.size() + count * value.size());
    size_t from = 0;
    for (int32_t pos : finder.GetPositions()) {
        out.append(text, from, static_cast<size_t>(pos) - from);
        out += value;
        from = static_cast<size_t>(pos) + name.size();
    }
    out.append(text, from, std::string::npos);
    // A value equal to its own name rebuilds the same text and counts as unchanged, so it is not
    // blamed for a runaway.
    const bool changed = out != text;
    text = std::move(out);
    return changed ? ReplaceResult::Changed : ReplaceResult::Unchanged;
}

} // namespace

CSessionVarManager::~CSessionVarManager() = default;

std::string CSessionVarManager::Expand(const std::string& text) const {
    if (text.empty()) return text;
    // The sum stops at SIZE_MAX instead of wrapping round to a small limit.
    const size_t limit = text.size() + std::min(kMaxExpandGrowth, SIZE_MAX - text.size());
    std::string current = text;
    std::string lastChanger;
    for (int pass = 0; pass < kMaxExpandPasses; ++pass) {
        const std::string start = current;
        lastChanger.clear();
        // Later variables already see what earlier ones put in. If %A% holds %B% and %B% holds x,
        // the text %A% becomes x in one pass when A stands first, and needs two when B does; one
        // more pass then confirms that nothing changes.
        for (const auto& var : m_vars) {
            // GetList hands out the list itself, so empty entries are allowed for here and in the
            // other loops.
            if (!var) continue;
            switch (ReplaceAllBounded(current, var->Name, var->Value, limit)) {
            case ReplaceResult::Unchanged:
                break;
            case ReplaceResult::Changed:
                // The first variable to change the text in this pass. It is cleared for each pass,
                // so the report names one that was still active in the last.
                if (lastChanger.empty()) lastChanger = var->Name;
                break;
            case ReplaceResult::TooLarge:
                ReportRunaway(var->Name);
                // current holds every replacement made before the refused one.
                return current;
            }
        }
        // Whole texts are compared, not single changes: two variables that turn into each other
        // within one pass bring the text back to its start, and that counts as settled.
        if (current == start) return current;
    }
    ReportRunaway(lastChanger);
    return current;
}

void CSessionVarManager::ReportRunaway(const std::string& name) const {
    // insert tells whether the name is new. The set is mutable because Expand is const but has to
    // remember what it reported.
    if (!m_reported.insert(name).second) return;
    qv::platform::ShowPrompt("The session variable " + name +
                                 " does not stop expanding: its value contains its own name, directly or "
                                 "through other variables. Texts that use it are left partly expanded.",
                             "Notice", qv::platform::PromptButtons::Ok, qv::platform::PromptIcon::Warning);
}

// The pointer stays valid while the list grows, as the vector moves only its unique_ptrs; it ends
// when the variable is removed.
CSessionVar* CSessionVarManager::Find(const std::string& name) const {
    for (const auto& var : m_vars)
        if (var && var->Name == name) return var.get();
    return nullptr;
}

std::string CSessionVarManager::GetValue(const std::string& name) const {
    const CSessionVar* var = Find(name);
    return var ? var->Value : name;
}

void CSessionVarManager::Set(const std::string& name, const std::string& value, int32_t type) {
    if (CSessionVar* var = Find(name)) {
        var->Value = value;
        return;
    }
    m_vars.push_back(std::make_unique<CSessionVar>(name, value, type));
}

void CSessionVarManager::Remove(const std::string& name) {
    for (auto it = m_vars.begin(); it != m_vars.end(); ++it) {
        if (*it && (*it)->Name == name) {
            // Only the first match goes. A later variable of the same name, hidden until now, is
            // then the one that lookups find.
            m_vars.erase(it);
            return;
        }
    }
}

void CSessionVarManager::RemoveAll() { m_vars.clear(); }

void CSessionVarManager::Add(std::unique_ptr<CSessionVar> var) {
    if (var) m_vars.push_back(std::move(var));
}

void CSessionVarManager::ExpandValues(const CSessionVarManager& other) {
    for (auto& var : m_vars)
        if (var) var->Value = other.Expand(var->Value);
}

bool CSessionVarManager::SaveToXml(CXmlDocument& doc) const {
    if (!doc.AddElement("QV2SessionVars", nullptr, false, true) || !doc.EnterElement()) return false;
    // Built-in values belong to one machine and are computed anew by RefreshBuiltinValues, so they
    // stay out of the file.
    for (const auto& var : m_vars)
        if (var && var->Type != CSessionVar::kTypeBuiltin) var->WriteXml(doc);
    doc.LeaveElement();
    return true;
}

bool CSessionVarManager::LoadFromXml(CXmlDocument& doc, bool clear) {
    // Clearing comes before the search, so with clear set a document without the element leaves an
    // empty list along with the false result.
    if (clear) RemoveAll();
    // Read in place (a project's document is large), then put back.
    struct Back {
        CXmlDocument& doc;
        const int parent, current, child;
        ~Back() { doc.SetPosition(parent, current, child); }
    } back{doc, doc.GetParentIndex(), doc.GetCurrentIndex(), doc.GetChildIndex()};
    if (XmlSeekChild(doc, "QV2SessionVars")) {
        if (!doc.EnterElement()) return false;
    } else if (doc.GetNodeName() == "QV2SessionVars") {
        // Read every child, not only those behind the current one.
        doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    } else {
        return false;
    }
    // ReadXml comes back to the element it was called on, so each search goes on behind the
    // SessionVar just read.
    while (doc.FindChildElement("SessionVar")) {
        auto var = std::make_unique<CSessionVar>();
        if (var->ReadXml(doc)) m_vars.push_back(std::move(var));
    }
    return true;
}

bool CSessionVarManager::LoadFromFile(const std::string& path, bool clear) {
    if (path.empty() || !qv::platform::PathExists(path)) return false;
    CXmlDocument doc;
    if (!doc.LoadFile(path)) return false;
    // Checked before LoadFromXml because that clears the list first; a file with another root
    // therefore costs nothing.
    if (!doc.FindElement("QV2SessionVars")) return false;
    return LoadFromXml(doc, clear);
}

void CSessionVarManager::Serialize(CArchive& ar) {
    if (ar.IsLoading()) RemoveAll();
    ar.ObjectList(m_vars);
}
