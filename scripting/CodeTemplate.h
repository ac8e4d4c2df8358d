#pragma once
// Code templates: ready-made pieces of Lua that the script editors offer in
// their "Quick Scripts" and "Property Tables" menus, read from the
// document's code templates file.
//
//   <QXCodeTemplates>
//     <Template PropertyTable="yes">      "yes" exactly: a property table
//       <Name>...</Name>                  required
//       <Type>wrap</Type>                 "wrap" exactly: put around the selection
//       <Top>...</Top>                    required
//       <Bottom>...</Bottom>
//     </Template>
//   </QXCodeTemplates>

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXmlDocument;

class CCodeTemplate : public CArchivable {
    DECLARE_DYNCREATE(CCodeTemplate)
public:
    // Reads one Template (the current child, entered, or the current
    // element). 1, or 0 when not at a Template or Name or Top is missing.
    // Afterwards the Template is the current child again.
    int ReadXml(CXmlDocument& doc);

    std::string Name;
    int32_t Wrap = 0;
    std::string Top;
    std::string Bottom;
    int32_t PropertyTable = 0;
    int32_t CommandId = 0;
};

class CCodeTemplateList {
public:
    static constexpr int32_t kFirstCommandId = 20000;

    // Fills the list from the document's code templates file, asked of the
    // project context; the path argument is not used. A missing or
    // malformed file, or no context, leaves the list empty, silently. The
    // templates read get command ids from 20000 on.
    void Load(const std::string& unusedPath = {});
    void RemoveAll() { m_templates.clear(); }

    const std::vector<std::unique_ptr<CCodeTemplate>>& GetTemplates() const { return m_templates; }
    int GetCount() const { return static_cast<int>(m_templates.size()); }

private:
    std::vector<std::unique_ptr<CCodeTemplate>> m_templates;
};
