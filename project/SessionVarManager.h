#pragma once
// An ordered list of session variables: find, set, remove, expand, and the
// list's XML and binary forms. Names need not be unique; every lookup takes
// the first match, and expansion goes through the list in order.

#include "core/RuntimeClass.h"
#include "project/SessionVar.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CSessionVarManager : public CArchivable {
public:
    using List = std::vector<std::unique_ptr<CSessionVar>>;

    // Expansion stops after this many passes that changed the text, or
    // when the text would grow by more than kMaxExpandGrowth bytes.
    static constexpr int kMaxExpandPasses = 100;
    static constexpr size_t kMaxExpandGrowth = 1024 * 1024;

    CSessionVarManager() = default;
    ~CSessionVarManager() override;
    CSessionVarManager(const CSessionVarManager&) = delete;
    CSessionVarManager& operator=(const CSessionVarManager&) = delete;

    // Every name replaced by its value, pass after pass, until a pass
    // changes nothing. A text that never settles (a value holding its own
    // name, directly or through others) is returned as it stands when the
    // bound is reached, and the variable is reported once (see
    // ResetReported).
    std::string Expand(const std::string& text) const;
    // The first variable of that name, or nullptr.
    CSessionVar* Find(const std::string& name) const;
    // The value of the first variable of that name, or the name itself.
    std::string GetValue(const std::string& name) const;
    // Changes the value of an existing variable (its type stays), else
    // appends a new one.
    void Set(const std::string& name, const std::string& value, int32_t type);
    void Remove(const std::string& name);
    void RemoveAll();
    // Appends a variable (ignored when null); the list owns it.
    void Add(std::unique_ptr<CSessionVar> var);
    // Each value becomes other.Expand(value).
    void ExpandValues(const CSessionVarManager& other);

    // <QV2SessionVars> with every variable whose type is not 0, as a child
    // of the current element.
    bool SaveToXml(CXmlDocument& doc) const;
    // Reads a QV2SessionVars element: the current child or the first child
    // of that name, else the current element itself. The document's element
    // position is as it was afterwards. Unreadable SessionVar elements are dropped.
    virtual bool LoadFromXml(CXmlDocument& doc, bool clear);
    // Reads a session-variable file (root QV2SessionVars) through
    // LoadFromXml. False, with the list untouched, when the file is missing,
    // unreadable or has another root.
    bool LoadFromFile(const std::string& path, bool clear);
    // The list as class-tagged CSessionVar objects; loading empties it first.
    void Serialize(CArchive& ar) override;
    // Nothing here; the project's list fills its built-in variables.
    virtual void RefreshBuiltinValues() {}

    // Forgets which runaway variables were reported, so the next one is
    // reported again. Called when a project is opened and a build starts.
    void ResetReported() { m_reported.clear(); }

    size_t GetCount() const { return m_vars.size(); }
    CSessionVar* GetAt(size_t index) const { return index < m_vars.size() ? m_vars[index].get() : nullptr; }
    List& GetList() { return m_vars; }
    const List& GetList() const { return m_vars; }

private:
    void ReportRunaway(const std::string& name) const;

    List m_vars;
    mutable std::set<std::string> m_reported;
};
