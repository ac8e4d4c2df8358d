#pragma once
// The action catalogue: the templates of every "*.xml" file directly in
// the action folder (root ActionTemplates, one Action per template), in
// the platform's sorted listing order and document order, then the
// templates of the plugins the project references. Lookups by name find
// the first match.
//
//   <ActionTemplates>
//     <Action>
//       <Name>Dialog.Message</Name>          required
//       <Description>...</Description>
//       <ReturnValueType>number</ReturnValueType>   default "nil"
//       <Arguments>
//         <Arg>
//           <Name>Title</Name>                required
//           <Description/> <Type>string</Type> <Default/> <Required>1</Required>
//           <EasyMode>                        read in this order:
//             <Default/> <DataType>string</DataType> <Constraints>none</Constraints>
//           </EasyMode>
//         </Arg>
//       </Arguments>
//     </Action>
//   </ActionTemplates>

#include "scripting/ActionTemplate.h"

#include <memory>
#include <string>
#include <vector>

class CActionPluginList;

class CActionTemplateList {
public:
    using List = std::vector<std::unique_ptr<CActionTemplate>>;

    // Replaces the list by the templates of the folder's files. 1, or 0 when
    // the folder is missing or a file cannot be read, has no root element
    // or no ActionTemplates; the templates read before that file stay.
    int LoadFolder(const std::string& folder);

    // The first template of exactly that name, or nullptr.
    CActionTemplate* FindTemplate(const std::string& name) const;
    int GetCount() const { return static_cast<int>(m_templates.size()); }
    const List& GetTemplates() const { return m_templates; }
    void Add(std::unique_ptr<CActionTemplate> t) { m_templates.push_back(std::move(t)); }
    void RemoveAll() { m_templates.clear(); }

    // A one-line call "name(" or "x = name(": true with the name when a
    // template of exactly that name exists. A line feed in the text, or no
    // "(", gives false.
    bool FindActionNameInLine(const std::string& line, std::string& name) const;

    // "result = Name ("", 0)": "Unknown" for a name not in the list.
    std::string BuildCallSkeleton(const std::string& name) const;
    // One name a line, then the total.
    std::string BuildNameList() const;
    std::string BuildTextReport() const;
    std::string BuildHtmlReport() const;

    // Drops the plugin templates, then appends the actions of every
    // plugin that the references name (each distinct reference once),
    // leaving out names already in the list. Reports a plugin whose action
    // XML cannot be read, and once, the references that could not be
    // loaded. Always 1.
    int LoadProjectPluginActions(const std::vector<std::string>& references, const CActionPluginList& plugins);

private:
    List m_templates;
};
