/*
 * Fills the action catalogue from two sources and answers lookups, call texts and reports from it.
 * LoadFolder replaces the whole list, so LoadProjectPluginActions has to follow it when a
 * project's plugin actions are wanted; that call swaps only the plugin part and needs a plugin
 * list already scanned. FindTemplate underlies the line parser, the call skeleton and the
 * duplicate test for plugin actions. The list owns its templates, and a pointer from FindTemplate
 * lasts only until its template is removed.
 */
#include "scripting/ActionTemplateList.h"

#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "scripting/ActionPluginList.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kCrLf[] = "\r\n";

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

std::string Total(int count, const char* end) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", count);
    return std::string("TOTAL: ") + buf + end;
}

// " (* Default=x * Easy Mode Default=y)" as the reports write it.
std::string DefaultsPart(const CActionArgument& a) {
    // The parentheses are written even when both defaults are empty, giving " ()"; with an easy
    // mode default alone the text starts " ( * Easy Mode".
    std::string s = " (";
    if (!a.Default.empty()) s += "* Default=" + a.Default;
    if (!a.EasyModeDefault.empty()) s += " * Easy Mode Default=" + a.EasyModeDefault;
    return s + ")";
}

} // namespace

int CActionTemplateList::LoadFolder(const std::string& folder) {
    // Emptied before the folder is tested, so a missing folder leaves an empty list, with the
    // plugin templates gone as well.
    m_templates.clear();
    uint32_t attributes = qv::platform::GetFileAttributes(folder);
    if (attributes == qv::platform::kInvalidFileAttributes ||
        !(attributes & qv::platform::kFileAttributeDirectory))
        return 0;
    std::string base = folder;
    while (!base.empty() && base.back() == '\\') base.pop_back();
    base += '\\';
    std::vector<qv::platform::FindData> files;
    if (!qv::platform::FindFiles(base, "*.xml", files)) return 0;
    for (const auto& f : files) {
        if (f.attributes & qv::platform::kFileAttributeDirectory) continue;
        CXmlDocument doc;
        if (!doc.LoadFile(base + f.name)) return 0;
        if (!doc.FindElement("ActionTemplates")) return 0;
        while (doc.FindChildElement("Action")) {
            auto t = std::make_unique<CActionTemplate>();
            // Repeated names are kept here: FindTemplate answers with the earlier one, while the
            // count and the reports include both.
            if (t->ReadXml(doc)) m_templates.push_back(std::move(t));
        }
    }
    return 1;
}

CActionTemplate* CActionTemplateList::FindTemplate(const std::string& name) const {
    for (const auto& t : m_templates)
        if (t->Name == name) return t.get();
    return nullptr;
}

bool CActionTemplateList::FindActionNameInLine(const std::string& line, std::string& name) const {
    if (line.find('\n') != std::string::npos) return false;
    size_t paren = line.find('(');
    if (paren == std::string::npos) return false;
    // For "x = Dialog.Message(" this gives "x = Dialog.Message", and the cut after the first "="
    // leaves "Dialog.Message". The match is case-sensitive, and name is written only on success.
    std::string text = Trim(line.substr(0, paren));
    if (size_t eq = text.find('='); eq != std::string::npos) text = Trim(text.substr(eq + 1));
    if (!FindTemplate(text)) return false;
    name = text;
    return true;
}

std::string CActionTemplateList::BuildCallSkeleton(const std::string& name) const {
    const CActionTemplate* t = FindTemplate(name);
    if (!t) return "Unknown";
    // The result type stands where the variable goes: an action F returning number with one string
    // argument gives "number = F ("")", one returning "nil" just "F ("")".
    std::string s;
    // An empty result type returns nothing, like "nil".
    if (t->ReturnValueType != "nil" && !t->ReturnValueType.empty()) s = t->ReturnValueType + " = ";
    s += t->Name + " (";
    for (const auto& a : t->Arguments) {
        if (a->Type == "string") s += "\"\"";
        s += ", ";
    }
    TrimCommasAndBlanks(s);
    return s + ")";
}

std::string CActionTemplateList::BuildNameList() const {
    std::string s;
    for (const auto& t : m_templates) s += t->Name + kCrLf;
    return s + "\r\n\r\n" + Total(GetCount(), kCrLf);
}

std::string CActionTemplateList::BuildTextReport() const {
    std::string s;
    for (const auto& t : m_templates) {
        s += "Action: " + t->Name + "\r\n\r\n" + t->GetPrototype() + "\r\n\r\n" + "Description: " +
             t->Description + "\r\nArguments:\r\n";
        for (const auto& a : t->Arguments) {
            s += a->Type + " " + a->Name;
            if (a->Required) s += " (Required)";
            s += ": " + a->Description + DefaultsPart(*a) + kCrLf;
        }
        s += std::string(66, '-') + kCrLf;
    }
    return s + "\r\n\r\n" + Total(GetCount(), kCrLf);
}

std::string CActionTemplateList::BuildHtmlReport() const {
    std::string s =
        "<!doctype html public \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
        "<html>\r\n<head>\r\n<title>Zendrow Corporation - GLX50 Actions Report</title>\r\n</head>\r\n<body>\r\n";
    for (const auto& t : m_templates) {
        s += "<h2>" + t->Name + "</h2>\r\n" + "<code>" + t->GetPrototype() + "</code>" + "<br>" +
             "<b>Description:</b> " + t->Description + "<br>" + "\r\n<b>Arguments:</b>\r\n<br>";
        for (const auto& a : t->Arguments) {
            s += a->Type + " <b>" + a->Name + " </b>";
            if (a->Required) s += " (Required)";
            s += ": " + a->Description + DefaultsPart(*a) + "<br>";
        }
        s += "<hr>";
    }
    return s + "<br><b>" + Total(GetCount(), "</b>\r\n") + "</body></html>\r\n";
}

int CActionTemplateList::LoadProjectPluginActions(const std::vector<std::string>& references,
                                                  const CActionPluginList& plugins) {
    // Removing the former plugin templates first lets the call be repeated for another project;
    // otherwise the name test below would keep the old entries and drop the new ones.
    std::erase_if(m_templates, [](const auto& t) { return t->Source != CActionTemplate::kSourceFolder; });
    // References are compared by exact text. Two spellings that differ only in case both reach the
    // same plugin through FindByName, and the second run over it skips the names the first has
    // added.
    std::vector<std::string> distinct;
    for (const auto& r : references)
        if (std::find(distinct.begin(), distinct.end(), r) == distinct.end()) distinct.push_back(r);

    auto report = [](const std::string& text) {
        qv::platform::PromptRequest request;
        request.text = text;
        request.caption = "Error Reading Plugin Actions";
        request.icon = qv::platform::PromptIcon::Warning;
        request.ownedByMainWindow = true;
        qv::platform::GetServices().Ask(request);
    };

    std::vector<std::string> missing;
    for (const auto& reference : distinct) {
        const CActionPluginInfo* plugin = plugins.FindByName(reference);
        if (!plugin) {
            missing.push_back(reference);
            continue;
        }
        CXmlDocument doc;
        // Asks the plugin for its catalogue afresh. A text that does not parse costs only this
        // plugin; the remaining references are still handled.
        if (!doc.SetDocument(plugin->GetActionXml())) {
            report("Failed to read XML from plugin: " + plugin->GetPluginName() + "\n");
            continue;
        }
        if (!doc.FindElement("ActionTemplates")) {
            report("Failed to find main XML tag from plugin: " + plugin->GetPluginName() + "\n");
            continue;
        }
        while (doc.FindChildElement("Action")) {
            auto t = std::make_unique<CActionTemplate>();
            if (!t->ReadXml(doc)) continue;
            t->Source = CActionTemplate::kSourcePlugin;
            t->PluginName = reference;
            // Folder templates win over plugin actions of the same name, and earlier references
            // over later ones; a template that loses is freed with t.
            if (!FindTemplate(t->Name)) m_templates.push_back(std::move(t));
        }
    }
    if (!missing.empty()) {
        std::string text =
            "The following action plugins are referenced by\r\nthis project but could not be loaded. Please\r\n"
            "re-install or address the issues for the plugins\r\nreferenced below:\r\n\r\n";
        // A reason that is not empty begins with two blanks, so it is joined straight to the
        // reference.
        for (const auto& m : missing) text += m + plugins.GetMissingReason(m) + "\r\n";
        report(text);
    }
    return 1;
}
