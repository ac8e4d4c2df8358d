#pragma once
// The Plugins page of the Resources sheet: the plugin catalogue with a tick
// for each plugin the project uses, its author text, and the plugin
// information dialog.

#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"

#include <string>
#include <vector>

class wxCheckListBox;
class wxTextCtrl;
class CActionPluginInfo;
class CDesignDoc;

class CPluginAboutDialog : public CQVDialog {
public:
    enum { IDD = 355, IDC_HEADER = 1579, IDC_INFO = 1580, IDC_PLUGIN_HELP = 1051, IDC_MORE = 1052 };
    CPluginAboutDialog(wxWindow* parent, const std::string& header, const std::string& info,
                       const CActionPluginInfo* plugin);

protected:
    void OnInitDialog() override;

private:
    std::string m_header;
    std::string m_info;
    const CActionPluginInfo* m_plugin;
};

class CPluginsPage : public CQVPage {
public:
    enum { IDD = 1378, IDC_LIST = 1028, IDC_MORE = 1019, IDC_ABOUT = 1018, IDC_INFO = 1753 };
    CPluginsPage(wxWindow* parent, CDesignDoc& doc);

    void FillList();
    // Towards the controls (ticks from the project's list) or back (the
    // project's list rebuilt from the ticks, in list order).
    void ExchangeChecks(bool toProject);
    void ShowSelectedInfo();
    void OnAboutPlugin();
    // The texts the information dialog gets for the selected plugin.
    std::string GetHeaderText() const;

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ExchangeChecks(true); }
    wxCheckListBox* GetList() const { return m_list; }

    // Runs the information dialog (a test's answer when set).
    std::function<void(CPluginAboutDialog&)> RunDialog;

private:
    const CActionPluginInfo* Selected() const;

    CDesignDoc& m_doc;
    wxCheckListBox* m_list = nullptr;
    wxTextCtrl* m_info = nullptr;
    std::vector<const CActionPluginInfo*> m_items;
};

// Opens the web page with more plugins; a failure is not reported.
void OpenMorePluginsPage();
