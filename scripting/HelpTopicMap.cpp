/*
 * Loads a table of topic names and pages, then turns a request for a topic or an action into help.
 * A topic goes from name to path and then to Show. An action is looked up in the catalogue, and
 * its source decides between a built-in page and the plugin's own display. Load must come first,
 * as it sets the help file texts used in the addresses, and SetActionSources must precede
 * ShowActionHelp, which otherwise finds no template.
 */
#include "scripting/HelpTopicMap.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"

IMPLEMENT_DYNCREATE(CHelpTopic, CArchivable)

namespace pf = qv::platform;

namespace {

void Report(const std::string& text, bool ownedByMainWindow) {
    pf::PromptRequest r;
    r.text = text;
    r.caption = "Error";
    r.icon = pf::PromptIcon::Warning;
    r.ownedByMainWindow = ownedByMainWindow;
    pf::GetServices().Ask(r);
}

bool Show(const std::string& display, const std::string& sync) {
    return pf::GetServices().ShowHelp(pf::HelpRequest{display, sync});
}

} // namespace

int HelpTopicMap::Load(const std::string& mapFile, const std::string& helpFileName,
                       const std::string& helpFilePath) {
    // The old entries go and the new texts are stored before the checks, so a failed load leaves
    // no topics but does change the help file.
    Topics.clear();
    HelpFileName = helpFileName;
    HelpFilePath = helpFilePath;
    if (mapFile.empty()) {
        Report("Help topic ID filename is empty", false);
        return 0;
    }
    if (pf::GetFileAttributes(mapFile) == pf::kInvalidFileAttributes) {
        Report("Help topic ID file does not exist: " + mapFile, false);
        return 0;
    }
    CXmlDocument doc;
    if (!doc.LoadFile(mapFile)) {
        Report("Invalid XML file: " + mapFile, false);
        return 0;
    }
    if (!doc.FindElement("KLN7TopicIDMap")) {
        Report("Invalid help topic ID file: " + mapFile, false);
        return 0;
    }
    while (doc.FindChildElement("Topic")) {
        auto t = std::make_unique<CHelpTopic>();
        if (doc.EnterElement()) {
            XmlReadString(doc, "ID", &t->ID);
            XmlReadString(doc, "Path", &t->Path);
            doc.LeaveElement();
        }
        // Added even when ID or Path is missing; the missing field stays empty.
        Topics.push_back(std::move(t));
    }
    return 1;
}

bool HelpTopicMap::ShowHelpTopic(const std::string& name) const {
    for (const auto& t : Topics)
        if (t->ID == name) return ShowTopicPath(t->Path);
    return false;
}

bool HelpTopicMap::ShowTopicPath(const std::string& path) const {
    // With HelpFilePath C:\App\Qv.chm and path /Dialogs/A.htm the first text is
    // C:\App\Qv.chm::/Dialogs/A.htm>Quorvane.
    return Show(HelpFilePath + "::" + path + ">" + kWindowType, HelpFileName + "::" + path);
}

bool HelpTopicMap::ShowActionHelp(const std::string& actionName) const {
    const CActionTemplate* t = m_catalogue ? m_catalogue->FindTemplate(actionName) : nullptr;
    if (!t) {
        Report("The action \"" + actionName + "\" does not have a help topic", true);
        return false;
    }
    // The page takes the catalogue's spelling of the name, dots included; only this one action is
    // given an underscore.
    std::string page = pf::EqualsNoCase(t->Name, "Tree.CollapseNode") ? "Tree_CollapseNode" : t->Name;
    if (t->Source == CActionTemplate::kSourceFolder) {
        const std::string inner = "::/Program_Reference/Actions/" + page + ".htm";
        return Show(HelpFilePath + inner + ">" + kWindowType, HelpFileName + inner);
    }
    // True does not prove that help was shown: a source that is neither built-in nor plugin, or a
    // plugin that is not found, ends quietly.
    if (t->Source != CActionTemplate::kSourcePlugin) return true;
    const CActionPluginInfo* plugin = m_plugins ? m_plugins->FindByName(t->PluginName) : nullptr;
    if (!plugin) return true;
    if (plugin->ShowHelpForAction(page) == 0) {
        Report("Help could not be displayed for that topic.", true);
        return false;
    }
    return true;
}
