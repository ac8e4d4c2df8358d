// Settings pages fed from outside the test's own objects: a paste from
// another program's clipboard, plugin ticks over plugin files on disk, and
// the preferences Add button's real nested dialog.
#include "tests/ui/DialogDriving.h"

#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "document/DesignDoc.h"
#include "project/PrimerFile.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/PluginsPage.h"
#include "settings/ui/PrimerFilesPage.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

using namespace qvtest;

namespace {

using List = std::vector<std::string>;

// Sends a Ctrl+letter key press straight to the window that draws the list's rows, as if that
// window had the keyboard focus. ProcessWindowEvent runs the handlers before it returns, and
// pumping afterwards lets any follow-up events settle. Pass the capital letter, such as 'C', as
// the key code.
void CtrlKey(CReportListCtrl* list, int code) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.m_controlDown = true;
    wxWindow* rows = list->GetRowsWindow();
    e.SetEventObject(rows);
    rows->ProcessWindowEvent(e);
    PumpUi();
}

// Destroys a test's frame however the test ends: its pages point into the
// test's own objects.
struct DestroyAtEnd {
    wxWindow* window;
    ~DestroyAtEnd() {
        // Destroying a top-level window only queues its deletion for idle time, so the events have
        // to be pumped while the objects it points to still exist.
        window->Destroy();
        PumpUi();
    }
};

} // namespace

TEST(PrimerFilesOutside, PasteTakesRowsAnotherProgramPutOnTheClipboard) {
    doctest::DocumentFolders folders(true);
    TempDir dir;
    for (const char* name : {"a/setup.ini", "c/tool.dll"}) {
        // The folder names are one letter long, so the first character of "a/setup.ini" is the
        // folder to create.
        doctest::MakeHostDirs(dir.hostPath(std::string(name).substr(0, 1)));
        WriteHostFile(dir.hostPath(name), "x");
    }
    CDesignDoc doc;
    CWxClipboard clip;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "primer", wxPoint(40, 40), wxSize(560, 360));
    // Must stay below doc and clip: locals are destroyed in reverse order, so the frame and its
    // page go first, also when a failed ASSERT returns early.
    DestroyAtEnd destroy{frame};
    auto* page = new CPrimerFilesPage(frame, doc);
    page->SetClipboard(&clip);
    List typed{dir.winPath("a\\setup.ini")};
    // Stands in for the page's modal loop. The dialog is shown modeless, gets the path typed in,
    // and the result of TryOk tells the page whether to keep the new row.
    page->RunDialog = [&](CPrimerFilePropsDlg& dlg) {
        dlg.Show();
        PumpUi();
        dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CPrimerFilePropsDlg::IDC_FILENAME))->ChangeValue(typed.front());
        const bool ok = dlg.TryOk();
        dlg.Hide();
        return ok;
    };
    frame->Show();
    PumpUi();
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    // An ASSERT, because everything below works on row 0.
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 1u);
    CReportListCtrl* list = page->GetList();
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    CtrlKey(list, 'C');
    // The copied text serves as a template for the foreign row, so the test does not have to spell
    // out the clipboard format itself.
    std::string copied;
    ASSERT_TRUE(clip.Open());
    clip.GetData(IClipboard::kTextFormat, copied);
    clip.Close();
    const std::string from = dir.winPath("a\\setup.ini");
    const size_t at = copied.find(from);
    ASSERT_NE(at, std::string::npos) << copied;

    // Another program owns the clipboard now, with the other file's row.
    std::string other = copied;
    // Only the path is swapped; the rest stays exactly as the page wrote it. The offset found in
    // copied holds here because other is still an identical copy.
    other.replace(at, from.size(), dir.winPath("c\\tool.dll"));
    ASSERT_TRUE(WriteHostFile(dir.hostPath("row.xml"), other));
    ASSERT_TRUE(PutFileOnClipboardElsewhere(dir.hostPath("row.xml")));
    EXPECT_TRUE(WaitFor([&] { return page->IsEnabled(CPrimerFilesPage::ID_PASTE); }));
    CtrlKey(list, 'V');
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
    List paths;
    for (const auto& f : doc.ProjectData.PrimerFiles) paths.push_back(f->SourcePath);
    // The pasted row goes in ahead of the selected one: with a\setup.ini selected at index 0,
    // c\tool.dll takes index 0 and pushes it to 1.
    EXPECT_EQ(paths, (List{dir.winPath("c\\tool.dll"), dir.winPath("a\\setup.ini")}));
    // Text that is no primer list pastes nothing.
    ASSERT_TRUE(WriteHostFile(dir.hostPath("plain.txt"), "just some words"));
    ASSERT_TRUE(PutFileOnClipboardElsewhere(dir.hostPath("plain.txt")));
    CtrlKey(list, 'V');
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
}

TEST(PluginsOutside, TicksRoundTripOverPluginFilesOnDisk) {
    doctest::DocumentFolders folders(false);
    TempDir dir;
    // Three plugins with descriptors, one in a sub-folder, and a file that
    // is none.
    struct Plugin {
        const char* rel;
        const char* name;
        const char* author;
    };
    // The author is written into the XML unchanged, so its ampersand has to be escaped here. The
    // page is later expected to show the decoded "Alpha & Sons".
    const Plugin plugins[] = {{"alpha.lmd", "Alpha Tools", "Alpha &amp; Sons"},
                              {"beta.lmd", "Beta Pack", "Beta Works"},
                              {"Sub/gamma.lmd", "Gamma", "Gamma Group"}};
    doctest::MakeHostDirs(dir.hostPath("plugins/Sub"));
    for (const Plugin& p : plugins) {
        // The space after \x90 ends the hex escape; without it the letter a would be read as
        // another hex digit.
        ASSERT_TRUE(WriteHostFile(dir.hostPath(std::string("plugins/") + p.rel), "MZ\x90 a Windows library"));
        // A descriptor sits beside its plugin under the full file name plus .xml, as in
        // alpha.lmd.xml.
        ASSERT_TRUE(WriteHostFile(dir.hostPath(std::string("plugins/") + p.rel + ".xml"),
                                  std::string("<?xml version=\"1.0\"?>\n<PluginDescriptor><PluginName>") + p.name +
                                      "</PluginName><PluginVersion>1.2</PluginVersion><AuthorInfo>" + p.author +
                                      "</AuthorInfo><SDKVersion>2</SDKVersion></PluginDescriptor>\n"));
    }
    ASSERT_TRUE(WriteHostFile(dir.hostPath("plugins/readme.txt"), "x"));
    CDesignDoc doc;
    doc.ActionPlugins = CActionPluginList(-1, dir.winPath("plugins"));
    doc.ActionPlugins.ScanPluginsFolder();
    ASSERT_EQ(doc.ActionPlugins.GetCount(), 3);
    // Deliberately not in list order, with the sub-folder plugin first, so that the save below
    // also shows which order is written.
    doc.ProjectData.ActionPlugins = {"Sub\\gamma.lmd", "alpha.lmd"};

    auto* frame = new wxFrame(nullptr, wxID_ANY, "plugins", wxPoint(40, 40), wxSize(480, 360));
    // Gives each row as its name, plus a "+" when ticked, so one comparison checks names, order
    // and ticks together.
    auto ticks = [](CPluginsPage* page) {
        List out;
        for (unsigned i = 0; i < page->GetList()->GetCount(); ++i)
            out.push_back(FromWx(page->GetList()->GetString(i)) + (page->GetList()->IsChecked(i) ? "+" : ""));
        return out;
    };
    auto* page = new CPluginsPage(frame, doc);
    frame->Show();
    PumpUi();
    EXPECT_EQ(ticks(page), (List{"Alpha Tools+", "Beta Pack", "Gamma+"}));
    EXPECT_EQ(FromWx(dynamic_cast<wxTextCtrl*>(page->FindWindow(CPluginsPage::IDC_INFO))->GetValue()), "Alpha & Sons");
    EXPECT_EQ(page->GetHeaderText(), "Plugin Name: Alpha Tools\r\nFile: alpha.lmd\r\nVersion: 1.2");
    // Alpha off, Beta on, through the list's own tick events.
    for (unsigned i : {0u, 1u}) {
        // Check() changes the box without sending an event, so the event is built by hand with the
        // row index as its int. The box changes first, so a handler sees the new state, as after a
        // real click.
        page->GetList()->Check(i, !page->GetList()->IsChecked(i));
        wxCommandEvent e(wxEVT_CHECKLISTBOX, CPluginsPage::IDC_LIST);
        e.SetInt(int(i));
        e.SetEventObject(page->GetList());
        page->GetList()->ProcessWindowEvent(e);
    }
    page->OnPageOK();
    // Saved in list order, not in the order of ticking: beta comes before gamma, although gamma
    // was in the project first.
    EXPECT_EQ(doc.ProjectData.ActionPlugins, (List{"beta.lmd", "Sub\\gamma.lmd"}));
    // A fresh page over the same project shows the same ticks.
    auto* again = new CPluginsPage(frame, doc);
    EXPECT_EQ(ticks(again), (List{"Alpha Tools", "Beta Pack+", "Gamma+"}));
    again->OnPageOK();
    EXPECT_EQ(doc.ProjectData.ActionPlugins, (List{"beta.lmd", "Sub\\gamma.lmd"}));
    // Both pages are children of this frame and go with it, while doc is still alive.
    frame->Destroy();
    PumpUi();
}

TEST(PreferencesLanguagesOutside, AddButtonRunsTheAddNewLanguageDialog) {
    doctest::DocumentFolders folders(true);
    CDesignDoc doc;
    // Starting from an empty map makes the indexes known: 0 is English, 1 French, 2 German.
    doc.LanguageMap.Entries.clear();
    for (const auto& [name, primary] : {std::pair<const char*, int32_t>{"English", 9}, {"French", 12}, {"German", 7}}) {
        auto l = std::make_unique<CKLNLanguageMap>();
        l->Name = name;
        l->Primary = primary;
        l->Secondary = {1};
        doc.LanguageMap.Entries.push_back(std::move(l));
    }
    PreferencesPageValues values;
    // A copy, so setting Default below leaves the document's own entry alone.
    values.Languages.push_back(std::make_unique<CKLNLanguageMap>(*doc.LanguageMap.Entries[0]));
    values.Languages[0]->Default = 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "prefs", wxPoint(40, 40), wxSize(420, 300));
    auto* page = new CPreferencesLanguagesPage(frame, values);
    page->OpenPage();
    frame->Show();
    PumpUi();
    const std::string first = doc.LanguageMap.Entries[0]->Name;
    struct Step {
        bool ok;
        List expected;
    };
    std::string picked;
    // Cancel comes first and must leave the list at English alone, so the OK step also starts from
    // one entry. Its expected list stays empty here because the picked name is known only once the
    // dialog has run.
    for (const Step& step : {Step{false, {first}}, Step{true, {}}}) {
        bool modal = false, showsAll = false;
        // The second callable presses Add and blocks in the dialog; the first runs meanwhile and
        // has to close it. A failed ASSERT leaves only the inner lambda, so both flags start false
        // and are checked afterwards.
        WhileModal(
            [&] {
                auto* dlg = FindShown<CAddLanguageDialog>();
                ASSERT_TRUE(dlg);
                modal = dlg->IsModal();
                EXPECT_EQ(FromWx(dlg->GetTitle()), "Add New Language");
                // Every language is offered, also the one listed already.
                showsAll = dlg->GetList()->GetCount() == doc.LanguageMap.Entries.size();
                if (!step.ok) {
                    Press(dlg, wxID_CANCEL);
                    return;
                }
                const int second = 1;
                dlg->GetList()->SetSelection(second);
                picked = doc.LanguageMap.Entries[1]->Name;
                Press(dlg, wxID_OK);
            },
            [&] {
                Press(page, CLanguageListPanel::IDC_ADD);
                return 0;
            });
        EXPECT_TRUE(modal);
        EXPECT_TRUE(showsAll);
        List names;
        for (const auto& l : values.Languages) names.push_back(l->Name);
        // After OK the new language is appended, giving English, French.
        EXPECT_EQ(names, step.ok ? (List{first, picked}) : step.expected);
    }
    frame->Destroy();
    PumpUi();
}
