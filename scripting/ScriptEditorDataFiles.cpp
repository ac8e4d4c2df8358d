/*
 * Reads names from XML data files and hands them to a script editor. Both readers share
 * ReadNameList and differ only in the element names they pass.
 */
#include "scripting/ScriptEditorDataFiles.h"

#include "core/XmlDocument.h"
#include "scripting/QXCodeEditor.h"

namespace {

std::vector<CodeListEntry> ReadNameList(const std::string& winPath, const char* root, const char* element,
                                        const char* extra) {
    std::vector<CodeListEntry> out;
    CXmlDocument doc;
    // A file with another root element gives an empty list, just like one that fails to load.
    if (!doc.LoadFile(winPath) || !doc.FindElement() || doc.GetNodeName() != root) return out;
    while (doc.FindChildElement(element)) {
        if (!doc.EnterElement()) break;
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex();
        if (doc.FindChildElement("Name")) {
            CodeListEntry entry;
            entry.Name = doc.GetChildText();
            entry.Text = entry.Name;
            // Returns to the start of the entry's children, so a Value placed before Name is found
            // too. MB_OK with Value 0 gives the text "MB_OK=0".
            doc.SetPosition(parent, current, 0);
            if (doc.FindChildElement(extra)) entry.Text += "=" + doc.GetChildText();
            out.push_back(std::move(entry));
        }
        // Pairs with EnterElement for nameless entries too, so the search goes on among the
        // siblings.
        doc.LeaveElement();
    }
    return out;
}

} // namespace

std::vector<CodeListEntry> ReadConstantsFile(const std::string& winPath) {
    return ReadNameList(winPath, "Constants", "Constant", "Value");
}

std::vector<CodeListEntry> ReadGlobalVariablesFile(const std::string& winPath) {
    return ReadNameList(winPath, "Globals", "GlobalVar", "Hint");
}

void LoadScriptEditorDataFiles(CQXCodeEditor& editor, const std::string& programFolder) {
    editor.AddConstants(ReadConstantsFile(programFolder + "\\Data\\_constants.xml"));
    editor.AddConstants(ReadConstantsFile(programFolder + "\\Data\\_ctrl_IDs.xml"));
    editor.AddGlobalVariables(ReadGlobalVariablesFile(programFolder + "\\Data\\_globalvars.xml"));
    editor.BuildWordLists();
}
