/*
 * Reads the Lua snippets for the editors' menus out of an XML file: the list walks the Template
 * children, lets a new record read each one, and keeps those that succeed, numbered in file order.
 */
#include "scripting/CodeTemplate.h"

#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "scripting/ActionArgument.h"

IMPLEMENT_DYNCREATE(CCodeTemplate, CArchivable)

int CCodeTemplate::ReadXml(CXmlDocument& doc) {
    // The attribute belongs to the element itself: read it before entering.
    bool isChild = doc.GetChildIndex() != 0 && doc.GetChildElementName() == "Template";
    std::string table = isChild ? doc.GetChildAttribute("PropertyTable")
                                : doc.GetAttributeAt(doc.GetCurrentIndex(), "PropertyTable");
    // Nothing has been entered when this fails, so it returns without LeaveElement. Past this
    // point both outcomes must reach the LeaveElement below, or the loop in Load would go on
    // searching inside this Template.
    if (!EnterRecordElement(doc, "Template")) return 0;
    int ok = 0;
    if (XmlReadString(doc, "Name", &Name) && XmlReadString(doc, "Top", &Top)) {
        ok = 1;
        std::string type;
        XmlReadString(doc, "Type", &type);
        Wrap = type == "wrap" ? 1 : 0;
        XmlReadString(doc, "Bottom", &Bottom);
        PropertyTable = table == "yes" ? 1 : 0;
    }
    doc.LeaveElement();
    return ok;
}

void CCodeTemplateList::Load(const std::string&) {
    m_templates.clear();
    const IProjectContext* context = GetProjectContext();
    if (!context) return;
    std::string path = context->GetCodeTemplatesFile();
    if (path.empty() || qv::platform::GetFileAttributes(path) == qv::platform::kInvalidFileAttributes) return;
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("QXCodeTemplates")) return;
    // A rejected template uses up no id: when the second of three lacks its Top, the others get
    // 20000 and 20001.
    int32_t next = kFirstCommandId;
    while (doc.FindChildElement("Template")) {
        auto t = std::make_unique<CCodeTemplate>();
        if (!t->ReadXml(doc)) continue;
        t->CommandId = next++;
        m_templates.push_back(std::move(t));
    }
}
