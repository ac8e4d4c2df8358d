#pragma once
// The help topic map: turns a topic name (such as SESSION_VARIABLES) into a
// page of the help file and shows it through the services' help; shows the
// help of an action, a page for a built-in action or the plugin's own help
// for a plugin action.
//
//   <KLN7TopicIDMap>
//     <Topic><ID>SESSION_VARIABLES</ID><Path>/Dialogs/Session_Variables.htm</Path></Topic>
//   </KLN7TopicIDMap>

#include "core/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CActionPluginList;
class CActionTemplateList;

class CHelpTopic : public CArchivable {
    DECLARE_DYNCREATE(CHelpTopic)
public:
    std::string ID;
    std::string Path;
};

class HelpTopicMap {
public:
    static constexpr const char* kWindowType = "Quorvane";

    // Replaces the entries and keeps both help file texts. 1, or 0 after a
    // message (caption "Error", no owner) for an empty map file name, a
    // missing file, a file without root element or without KLN7TopicIDMap.
    int Load(const std::string& mapFile, const std::string& helpFileName, const std::string& helpFilePath);

    // The page of the first entry of exactly that name; false and nothing
    // shown for a name the map lacks.
    bool ShowHelpTopic(const std::string& name) const;
    // Asks for "file::path>window" with the contents synchronised to
    // "name::path"; true when a help window came up.
    bool ShowTopicPath(const std::string& path) const;
    // The help of an action of the catalogue set with SetActionSources.
    bool ShowActionHelp(const std::string& actionName) const;

    // The catalogue and plugins that ShowActionHelp uses (not owned).
    void SetActionSources(const CActionTemplateList* catalogue, const CActionPluginList* plugins) {
        m_catalogue = catalogue;
        m_plugins = plugins;
    }

    const std::vector<std::unique_ptr<CHelpTopic>>& GetTopics() const { return Topics; }

    std::vector<std::unique_ptr<CHelpTopic>> Topics;
    std::string HelpFileName;
    std::string HelpFilePath;

private:
    const CActionTemplateList* m_catalogue = nullptr;
    const CActionPluginList* m_plugins = nullptr;
};
