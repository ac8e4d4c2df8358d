/*
 * Builds the preference pages and moves their values between the controls and one shared
 * PreferencesPageValues. The builders that bind a value add two closures, one to m_loads that
 * fills the control and one to m_stores that reads it back, so a page class is mostly a
 * constructor. Opening a page runs its loads and then the enable rules in m_rules. TryOk runs the
 * stores of the opened pages, stops at the first refusal, and calls OnPageOk only once they have
 * all passed. RunPreferencesDialog owns the values and commits them after OK, so Cancel simply
 * drops them.
 */
#include "settings/ui/PreferencesDialog.h"

#include "controls/ui/HoverButtons.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "settings/IntegerField.h"
#include "settings/InternetOptions.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/ProjectDialogs.h"
#include "settings/ui/ShellFolderDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/editlbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>

namespace pf = qv::platform;
using V = PreferencesPageValues;

namespace {

// Red is in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255. The
// top byte is ignored, so a value that passes through both helpers comes back with that byte zero.
wxColour FromColorRef(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToColorRef(const wxColour& c) {
    return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16);
}

// The size is in dialog units of the parent, so the button scales with the parent's font. A null
// tip leaves the button without a tooltip.
CImageButton* BrowseButton(wxWindow* parent, int id, const char* tip = nullptr) {
    auto* button = new CImageButton(parent, id, "Bro&wse");
    button->SetIcon(kBrowseIcon);
    button->SetMinSize(parent->ConvertDialogToPixels(wxSize(50, 14)));
    if (tip) button->SetToolTip(tip);
    return button;
}

// A file-open picker for a path field: the chosen path into the edit.
void BrowseFile(wxTextCtrl* edit, const char* filter, const char* initialName = "", const char* extension = "") {
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.filter = filter;
    request.mustExist = true;
    request.initialName = initialName;
    request.defaultExtension = extension;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    // Cancelling or an empty answer leaves the typed text alone. Only the edit changes here; the
    // page's store closure copies it to the values later.
    if (!answer.cancelled && !answer.path.empty()) edit->ChangeValue(ToWx(answer.path));
}

// Looks the ids up below this page only, so the same number may serve on several pages (1012 is a
// check box on three of them) but must be unique within one. An id that is not found is skipped.
void EnableAll(wxWindow* page, std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        if (wxWindow* w = page->FindWindow(id)) w->Enable(enable);
}

// Gives null when the id is absent or belongs to another kind of control. The enable rules use the
// result unchecked, so the ids they pass must match controls made in the same constructor.
wxCheckBox* CheckOf(wxWindow* page, int id) { return dynamic_cast<wxCheckBox*>(page->FindWindow(id)); }
wxRadioButton* RadioOf(wxWindow* page, int id) { return dynamic_cast<wxRadioButton*>(page->FindWindow(id)); }

} // namespace

// ---------------------------------------------------------------- page base

CPreferencesPage::CPreferencesPage(wxWindow* parent, int id, const std::string& title, const std::string& helpTopic,
                                   PreferencesPageValues& values)
    : wxPanel(parent, id), m_values(values), m_title(title), m_helpTopic(helpTopic) {
    SetName(ToWx(title));
    // The key event reaches the page from whichever child has the focus. Plain F1 ends here; any
    // other key, or F1 with a modifier, is skipped onwards so that typing and navigation still
    // work.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_F1 && !e.HasAnyModifiers()) {
            ShowHelpTopic(m_helpTopic);
            return;
        }
        e.Skip();
    });
}

// Later calls do nothing, so going back to a page keeps the user's edits. The rules run after the
// load because they read the state of the controls, not the values. The flag set here also decides
// whether TryOk reads the page back.
void CPreferencesPage::OpenPage() {
    if (m_opened) return;
    m_opened = true;
    LoadPage();
    UpdateRules();
}

// Runs the closures in the order the controls were built. It can run again after opening, as the
// folder button in Text does, and then overwrites whatever the controls hold.
void CPreferencesPage::LoadPage() {
    for (auto& load : m_loads) load();
}

// Stops at the first store that refuses, so the fields before it are already in m_values and those
// after it are not. Whether a control is enabled plays no part: greyed fields are read back too.
bool CPreferencesPage::StorePage() {
    m_refused = nullptr;
    for (auto& store : m_stores)
        if (!store()) return false;
    return true;
}

// The box is only layout and binds no value. Controls put in it are still created as children of
// the page.
wxSizer* CPreferencesPage::Group(wxSizer* parent, const char* label) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, label);
    parent->Add(box, 0, wxEXPAND | wxALL, 5);
    return box;
}

// Any nonzero value shows as ticked, and a tick is stored as 1, so a 2 comes back as 1. A click
// reruns the enable rules, since other controls may depend on this box.
wxCheckBox* CPreferencesPage::Check(wxSizer* sizer, int id, const char* label, int32_t V::*value) {
    auto* box = new wxCheckBox(this, id, label);
    sizer->Add(box, 0, wxALL, 3);
    m_loads.push_back([this, box, value] { box->SetValue(m_values.*value != 0); });
    m_stores.push_back([this, box, value] {
        m_values.*value = box->GetValue() ? 1 : 0;
        return true;
    });
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateRules(); });
    return box;
}

// A null label leaves the field without a caption, for rows where a radio button or the caller
// supplies one. With browse set, a button beside the field picks a folder, not a file.
wxTextCtrl* CPreferencesPage::Text(wxSizer* sizer, int id, const char* label, std::string V::*value, bool browse,
                                   int browseId) {
    if (label) sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 3);
    auto* edit = new wxTextCtrl(this, id);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(edit, 1, wxALIGN_CENTER_VERTICAL);
    if (browse) {
        CImageButton* button = BrowseButton(this, browseId);
        row->Add(button, 0, wxLEFT, 4);
        button->Bind(wxEVT_BUTTON, [this, value](wxCommandEvent&) {
            // Every control on the page is read back first, because the LoadPage below refills
            // them all from the values. Without this, text typed in other fields would be lost
            // when a folder is chosen.
            StorePage();
            CShellFolderDialog dlg("Select Folder", m_values.*value, this, 0x51);
            // Any result but 1 leaves both the value and the controls as they were.
            if (dlg.DoModal() != 1) return;
            m_values.*value = dlg.GetFolder();
            LoadPage();
            UpdateRules();
        });
    }
    sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    m_loads.push_back([this, edit, value] { edit->ChangeValue(ToWx(m_values.*value)); });
    m_stores.push_back([this, edit, value] {
        m_values.*value = FromWx(edit->GetValue());
        return true;
    });
    return edit;
}

// The value goes through ReadIntegerField on the way back, which makes this the one builder here
// whose store can refuse. Passing 0 for lo, hi and spinId gives a plain field with no arrows.
wxTextCtrl* CPreferencesPage::Number(wxSizer* sizer, int id, const char* label, const char* unit,
                                     int32_t V::*value, bool ranged, int lo, int hi, int spinId, int labelId,
                                     int unitId) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(36, -1)));
    row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
    // Both a real range and a spin id are needed. The range always limits the arrows, while the
    // typed text is held to it only when ranged is set.
    if (lo < hi && spinId) {
        auto* spin = new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        spin->SetRange(lo, hi);
        row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        // ChangeValue sends no text event, so the arrows updating the edit do not set off the
        // handler below, which works the other way round.
        spin->Bind(wxEVT_SPIN, [edit](wxSpinEvent& e) { edit->ChangeValue(wxString::Format("%d", e.GetPosition())); });
        edit->Bind(wxEVT_TEXT, [edit, spin](wxCommandEvent&) {
            long n = 0;
            // Text that is not a whole number, such as an empty field while typing, leaves the
            // arrows at their last position.
            if (edit->GetValue().ToLong(&n)) spin->SetValue(static_cast<int>(n));
        });
        // The spin button needs its own load, because filling the edit with ChangeValue does not
        // trigger the text handler that would move it.
        m_loads.push_back([this, spin, value] { spin->SetValue(m_values.*value); });
    }
    if (unit) row->Add(new wxStaticText(this, unitId, unit), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    sizer->Add(row, 0, wxALL, 3);
    m_loads.push_back([this, edit, value] { edit->ChangeValue(wxString::Format("%d", m_values.*value)); });
    m_stores.push_back([this, edit, value, ranged, lo, hi] {
        // Works on a local copy, so a refused entry leaves the stored value untouched.
        int32_t number = m_values.*value;
        // An empty result means the text was accepted; otherwise it is the message for the user.
        const std::string problem = ReadIntegerField(FromWx(edit->GetValue()), number, ranged, lo, hi);
        if (!problem.empty()) {
            pf::ShowPrompt(problem, "Quorvane", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
            // Remembered for TryOk, which may first have to bring this page to the front and then
            // set the focus again.
            m_refused = edit;
            edit->SetFocus();
            edit->SelectAll();
            return false;
        }
        m_values.*value = number;
        return true;
    });
    return edit;
}

// Binds a group of buttons to one number, the position in items: picking the third button stores
// 2. Reordering the items therefore changes the meaning of saved values.
std::vector<wxRadioButton*> CPreferencesPage::Radios(wxSizer* sizer,
                                                     const std::vector<std::pair<int, const char*>>& items,
                                                     int32_t V::*value) {
    std::vector<wxRadioButton*> radios;
    for (const auto& [id, label] : items) {
        // Only the first button carries wxRB_GROUP. Later ones without it join the same group, so
        // choosing one clears the others.
        auto* radio = new wxRadioButton(this, id, label, wxDefaultPosition, wxDefaultSize,
                                        radios.empty() ? wxRB_GROUP : 0);
        sizer->Add(radio, 0, wxALL, 3);
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateRules(); });
        radios.push_back(radio);
    }
    m_loads.push_back([this, radios, value] {
        const int32_t v = m_values.*value;
        // A value outside the list selects nothing here, such as 1 for a group with a single item.
        // CMemoryPage relies on this for its second button.
        if (v >= 0 && v < static_cast<int32_t>(radios.size())) radios[static_cast<size_t>(v)]->SetValue(true);
    });
    m_stores.push_back([this, radios, value] {
        // If no button is on, the stored value stays as it was.
        for (size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->GetValue()) m_values.*value = static_cast<int32_t>(i);
        return true;
    });
    return radios;
}

// Binds a drop-down list to the index of the chosen item. The body is in this source file, so a
// page in another source file can use it only for a type instantiated here.
template <typename T>
void CPreferencesPage::Choice(wxSizer* sizer, int id, const char* label, const std::vector<const char*>& items,
                              T V::*value) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* choice = new wxChoice(this, id);
    for (const char* item : items) choice->Append(item);
    row->Add(choice, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    m_loads.push_back([this, choice, value] {
        // Widened to 64 bits so that signed and unsigned types go through the same range test
        // without wrapping.
        const int64_t v = static_cast<int64_t>(m_values.*value);
        choice->SetSelection(v >= 0 && v < static_cast<int64_t>(choice->GetCount()) ? static_cast<int>(v) : wxNOT_FOUND);
    });
    m_stores.push_back([this, choice, value] {
        // A value outside the list shows as no selection and is then left alone. With three items,
        // a stored 7 stays 7 until the user picks something.
        if (choice->GetSelection() != wxNOT_FOUND) m_values.*value = static_cast<T>(choice->GetSelection());
        return true;
    });
}

// The value keeps red in its low byte; FromColorRef and ToColorRef convert it for the button.
void CPreferencesPage::Colour(wxSizer* sizer, int id, const char* label, uint32_t V::*value) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* button = new CSampleColorButton(this, id);
    button->SetMinSize(ConvertDialogToPixels(wxSize(40, 14)));
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxALL, 3);
    m_loads.push_back([this, button, value] { button->SetColor(FromColorRef(m_values.*value)); });
    m_stores.push_back([this, button, value] {
        m_values.*value = ToColorRef(button->GetColor());
        return true;
    });
}

// ---------------------------------------------------------------- the pages

namespace {

// The log mode is the position of the chosen button: 0 for none, 1 for the output folder, 2 for
// another folder. The folder field and its Browse button are enabled only for the last.
class CBuildPage : public CPreferencesPage {
public:
    CBuildPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 1415, "Build", "PREFERENCES_BUILD", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* general = Group(top, "General");
        Check(general, 1012, "&Build with Publish Wizard", &V::BuildWithWizard);
        Check(general, 1013, "&Open output folder after build", &V::OpenFolderAfterBuild);
        Check(general, 1014, "&Confirm before building (non-Wizard mode only)", &V::BuildConfirm);
        Check(general, 1015, "&Show low memory warnings", &V::CheckMemory);
        Check(general, 1016, "&Verbose log output (include individual file items)", &V::VerboseBuildLog);
        Text(general, 1004, "Exclude &fonts from build:", &V::ExcludeFonts);
        wxSizer* logs = Group(top, "Log Files");
        Radios(logs, {{1955, "None"}, {1956, "Save in output folder"}, {1957, "Save in other folder:"}},
               &V::BuildLogMode);
        Text(logs, 1036, nullptr, &V::BuildLogAltFolder, true, 1018);
        SetSizer(top);
        // Runs when the page opens and after each click on a check box or radio button, so it has
        // to set the enabled state both ways.
        m_rules = [this] { EnableAll(this, {1036, 1018}, RadioOf(this, 1957)->GetValue()); };
    }
};

// Offers two ways to limit memory, each with its own number field, and enables only the field of
// the chosen way. The radio buttons are split around the first field, so the second is made by
// hand instead of through Radios.
class CMemoryPage : public CPreferencesPage {
public:
    CMemoryPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 1448, "Memory", "PREFERENCES_MEMORY", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* maximum = Group(top, "Maximum Virtual Memory to Allocate");
        const auto radios = Radios(maximum, {{1973, "&Percentage of total physical memory to allocate"}},
                                   &V::MaxMemMode);
        Number(maximum, 1159, "Not more than", "% of total RAM", &V::MaxMemPercent, false, 0, 0, 0, 1976, 1974);
        // No wxRB_GROUP here: the button joins the group that the percentage button started, so
        // the two exclude each other.
        auto* second = new wxRadioButton(this, 1972, "&Megabytes to allocate");
        maximum->Add(second, 0, wxALL, 3);
        second->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateRules(); });
        // The two radios are one group: the second takes mode 1.
        m_loads.push_back([this, second] {
            // The load that Radios added knows one item and ignores mode 1, so this closure
            // handles it.
            if (m_values.MaxMemMode == 1) second->SetValue(true);
        });
        // Runs after the store that Radios added, because stores run in the order they were
        // registered, and so has the last word on the mode: 1 for megabytes, otherwise 0.
        m_stores.push_back([this, second] {
            m_values.MaxMemMode = second->GetValue() ? 1 : 0;
            return true;
        });
        Number(maximum, 1158, "Not more than", "megabytes", &V::MaxMemMegabytes, false, 0, 0, 0, 1977, 1975);
        wxSizer* minimum = Group(top, "Minimum Free Memory");
        Number(minimum, 1971, "&Leave at least", "megabytes free", &V::MinFreeMegabytes, false, 0, 0, 0);
        SetSizer(top);
        // Each list holds the caption, the field and the unit of one choice, so the whole row
        // greys out together.
        m_rules = [this, first = radios[0]] {
            const bool percent = first->GetValue();
            EnableAll(this, {1976, 1159, 1974}, percent);
            EnableAll(this, {1977, 1158, 1975}, !percent);
        };
    }
};

// The tool choice is stored as an index, 0 for SignTool.exe and 1 for SignCode.exe. The three file
// rows share one loop and differ only in their ids, label, bound value and filter.
class CCodeSigningPage : public CPreferencesPage {
public:
    CCodeSigningPage(wxWindow* parent, V& v)
        : CPreferencesPage(parent, 1450, "Code Signing", "PREFERENCES_CODE_SIGNING", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* group = Group(top, "Code Signing Defaults");
        Check(group, 1012, "&CodeSign patches", &V::CodeSignSetups);
        Choice(group, 1046, "Code signing t&ool:", {"SignTool.exe", "SignCode.exe"}, &V::CodeSignTool);
        struct Browse {
            int edit, button;
            const char* label;
            std::string V::*value;
            const char* filter;
        };
        const Browse rows[] = {
            {2013, 1047, "Tool &location:", &V::CodeSignLocation, "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||"},
            {2009, 1049, "C&ertificate filename:", &V::CodeSignSPCFile,
             "Personal Information Exchange Files (*.pfx)|*.pfx|Software Publisher Certificate Files (*.spc)|*.spc|"
             "All Files (*.*)|*.*||"},
            {1037, 1051, "&Private key filename:", &V::CodeSignPVKFile,
             "Private Key Files (*.pvk)|*.pvk|All Files (*.*)|*.*||"},
        };
        for (const Browse& b : rows) {
            group->Add(new wxStaticText(this, wxID_ANY, b.label), 0, wxLEFT | wxTOP, 3);
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            auto* inner = new wxBoxSizer(wxVERTICAL);
            // Built without the browse option of Text, because that button picks a folder and
            // these rows need a file.
            wxTextCtrl* edit = Text(inner, b.edit, nullptr, b.value);
            row->Add(inner, 1);
            CImageButton* button = BrowseButton(this, b.button, "Browse your system for a file");
            row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
            group->Add(row, 0, wxEXPAND);
            // The rows array is gone once the constructor returns, so the filter pointer is copied
            // into the closure. It points at a string literal, which stays valid.
            button->Bind(wxEVT_BUTTON, [edit, filter = b.filter](wxCommandEvent&) { BrowseFile(edit, filter); });
        }
        Text(group, 1038, "&Timestamp URL:", &V::CodeSignTimeStampURL);
        Text(group, 1036, "Other &arguments:", &V::CodeSignArguments);
        SetSizer(top);
    }
};

// Both auto-save numbers accept 1 to 300, and the undo levels 0 to 300. These fields are ranged,
// so typed text is held to the same limits as the arrows.
class CDocumentPage : public CPreferencesPage {
public:
    CDocumentPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 1331, "Document", "PREFERENCES_DOCUMENT", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* autosave = Group(top, "Auto-Save");
        Check(autosave, 1558, "&Enabled", &V::AutoSaveEnabled);
        Number(autosave, 1156, "&Interval:", "minutes", &V::AutoSaveInterval, true, 1, 300, 1157, 1559, 1561);
        Number(autosave, 1160, "&Purge level:", "documents", &V::AutoSavePurgeLevel, true, 1, 300, 1161, 1560, 1562);
        wxSizer* undo = Group(top, "Undo/Redo");
        Number(undo, 1154, "&Levels", nullptr, &V::UndoRedoLevels, true, 0, 300, 1155);
        wxSizer* projects = Group(top, "New Projects");
        Radios(projects, {{1911, "&Start with Project Wizard"}, {1912, "Start with e&mpty project"}}, &V::NewProject);
        SetSizer(top);
        m_rules = [this] {
            // The ids cover captions, fields, arrows and units of both auto-save rows; an added
            // control needs its id here to grey out with them.
            EnableAll(this, {1559, 1156, 1157, 1561, 1560, 1160, 1161, 1562}, CheckOf(this, 1558)->GetValue());
        };
    }
};

// The drop mode is the button's position: 0 for a folder reference, 1 for file references, 2 to
// ask.
class CAddingFilesPage : public CPreferencesPage {
public:
    CAddingFilesPage(wxWindow* parent, V& v)
        : CPreferencesPage(parent, 1410, "Adding Files", "PREFERENCES_ADDING_FILES", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* drop = Group(top, "On Drop Folder(s)");
        Radios(drop, {{1898, "Add &folder reference"}, {1899, "Add fil&e reference"}, {1900, "&Ask"}},
               &V::DropFolderMode);
        wxSizer* scan = Group(top, "Scan Version Information");
        Text(scan, 1004, "&File extensions:", &V::VersionFileExtensions);
        SetSizer(top);
    }
};

// Each theme list stores an index of its own, so the same name has different numbers: "Office
// 2003" is 3 in the first list, 2 for the docking pane and 4 for the task pane. New items belong
// at the end, or saved choices shift.
class CEnvironmentPage : public CPreferencesPage {
public:
    CEnvironmentPage(wxWindow* parent, V& v)
        : CPreferencesPage(parent, 1332, "Environment", "PREFERENCES_ENVIRONMENT", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* colours = Group(top, "Colors");
        Colour(colours, 1150, "&Missing files", &V::MissingFile);
        Colour(colours, 1152, "&Key files", &V::KeyFile);
        wxSizer* themes = Group(top, "Themes");
        Choice(themes, 1046, "GUI ", {"Default", "Office 2000", "Office XP", "Office 2003", "Whidbey"},
               &V::GUIPaintTheme);
        Choice(themes, 1048, "Docking pane",
               {"Default", "Office", "Office 2003", "Grippered", "Visio", "Whidbey", "Shortcut Bar 2003", "Explorer",
                "Visual Studio 2003"},
               &V::DockingPaneTheme);
        Choice(themes, 1049, "Task pane",
               {"Default", "Office 2000", "Office 2000 Plain", "Office XP", "Office 2003", "Office 2003 Plain",
                "Toolbox", "Toolbox Whidbey", "ListView", "ListView Office XP", "ListView Office 2003",
                "ShortcutBar Office 2003"},
               &V::TaskPanelTheme);
        Choice(themes, 1050, "Animation", {"System Default", "On", "Off"}, &V::TaskPanelAnimation);
        SetSizer(top);
    }
};

// Three of the folders have a Browse button, and pressing one stores and reloads all four fields.
// The themes folder can only be typed.
class CFoldersPage : public CPreferencesPage {
public:
    CFoldersPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 186, "Folders", "PREFERENCES_FOLDERS", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        Text(top, 1455, "&Temporary build files:", &V::TempFilesFolder, true, 1454);
        Text(top, 1458, "&Default output folder:", &V::OutputFolder, true, 1459);
        Text(top, 1460, "&Preference files:", &V::PreferencesXMLLocation, true, 1461);
        Text(top, 1462, "&Additional themes:", &V::AdditionalThemesFolder);
        SetSizer(top);
    }
};

// Sets no enable rules, so the rule update after each click does nothing.
class CScriptEditorPage : public CPreferencesPage {
public:
    CScriptEditorPage(wxWindow* parent, V& v)
        : CPreferencesPage(parent, 1434, "Script Editor", "PREFERENCES_SCRIPT_EDITOR", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        Check(top, 1923, "&Double-click opens action's properties dialog", &V::DoubleClickEditsAction);
        Check(top, 1924, "&Automatic syntax checking", &V::AutoSyntaxCheck);
        Check(top, 1012, "&Confirm cancel when scripts are modified", &V::ConfirmScriptCancel);
        SetSizer(top);
    }
};

// The check boxes and the custom dictionary use the normal builders. The list of main dictionaries
// is loaded like them but written back only in OnPageOk, so a refusal on another page leaves the
// stored list unchanged.
class CSpellCheckerPage : public CPreferencesPage {
public:
    CSpellCheckerPage(wxWindow* parent, V& v)
        : CPreferencesPage(parent, 1408, "Spell Checker", "PREFERENCES_SPELL_CHECKER", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        Check(top, 1774, "&Always suggest corrections", &V::AlwaysSuggestCorrections);
        Check(top, 1775, "&Suggest from main dictionaries only", &V::SuggestFromMainDictionariesOnly);
        Check(top, 1776, "Ignore words in &UPPERCASE", &V::IgnoreWordsInUppercase);
        Check(top, 1777, "Ignore words with &numbers", &V::IgnoreWordsWithNumbers);
        Check(top, 1778, "Ignore &Internet and file addresses", &V::IgnoreInternetAddresses);
        top->Add(new wxStaticText(this, wxID_ANY, "Custom Dictionary:"), 0, wxLEFT | wxTOP, 3);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* inner = new wxBoxSizer(wxVERTICAL);
        wxTextCtrl* edit = Text(inner, 1781, nullptr, &V::LastCustDict);
        row->Add(inner, 1);
        CImageButton* browse = BrowseButton(this, 1782, "Find a custom dictionary on your system.");
        row->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        top->Add(row, 0, wxEXPAND);
        browse->Bind(wxEVT_BUTTON, [this, edit](wxCommandEvent&) {
            BrowseFile(edit, "Custom Dictionary Files (*.dic)|*.dic|All files (*.*)|*.*||", "*.dic", "dic");
            UpdateRules();
        });
        top->Add(new wxStaticText(this, wxID_ANY, "Main Dictionaries:"), 0, wxLEFT | wxTOP, 3);
        m_list = new wxEditableListBox(this, 1784, "Dictionary Paths", wxDefaultPosition,
                                       ConvertDialogToPixels(wxSize(200, 60)));
        top->Add(m_list, 1, wxEXPAND | wxALL, 3);
        SetSizer(top);
        m_loads.push_back([this] {
            wxArrayString items;
            for (const std::string& path : m_values.MainDictionaries) items.Add(ToWx(path));
            m_list->SetStrings(items);
        });
    }
    // The list replaces the main dictionaries, empty items left out.
    void OnPageOk() override {
        // Rebuilds the list from the control in its displayed order. Removing every entry leaves
        // it empty.
        wxArrayString items;
        m_list->GetStrings(items);
        m_values.MainDictionaries.clear();
        for (const wxString& item : items)
            if (!item.empty()) m_values.MainDictionaries.push_back(FromWx(item));
        // Set only for a page that was opened, since TryOk calls OnPageOk for no others. It marks
        // MainDictionaries as taken from the control.
        m_values.SpellCheckerPageOpened = true;
    }
    wxEditableListBox* m_list = nullptr;
};

// The stored option is the button's position: 0 for the welcome dialog, 1 for the last project, 2
// for a new one.
class CStartupPage : public CPreferencesPage {
public:
    CStartupPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 1206, "Startup", "PREFERENCES_STARTUP", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* group = Group(top, "When this Program Starts");
        Radios(group, {{1153, "&Show welcome dialog"}, {1154, "&Open last project"}, {1155, "Start &new project"}},
               &V::StartupOption);
        SetSizer(top);
    }
};

// The main check box governs all the other controls, including the connection button. The limits 1
// to 99 apply to the arrows only, because ranged is false for the frequency.
class CUpdatesPage : public CPreferencesPage {
public:
    CUpdatesPage(wxWindow* parent, V& v) : CPreferencesPage(parent, 1336, "Updates", "PREFERENCES_UPDATES", v) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        wxSizer* group = Group(top, "Auto-Update");
        Check(group, 1574, "&Enabled", &V::UpdateEnabled);
        Number(group, 1571, "&Frequency:", "days", &V::Frequency, false, 1, 99, 1572, 1576, 1125);
        Check(group, 1573, "&Silent until update available", &V::HideInterface);
        auto* connection = new CImageButton(this, 1575, "&Connection...");
        connection->SetIcon(675);
        connection->SetToolTip("Configure Internet connections");
        connection->SetMinSize(ConvertDialogToPixels(wxSize(70, 14)));
        group->Add(connection, 0, wxALL, 3);
        connection->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            StorePage();
            ShowInternetConnectionSettings();
        });
        SetSizer(top);
        m_rules = [this] {
            EnableAll(this, {1576, 1571, 1572, 1125, 1573, 1575}, CheckOf(this, 1574)->GetValue());
        };
    }
};

} // namespace

// ---------------------------------------------------------------- the dialog

CPreferencesDialog::CPreferencesDialog(wxWindow* parent, PreferencesPageValues& values, int startPage)
    : CQVDialog(parent, wxID_ANY, "Preferences", false), m_values(values), m_start(startPage) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_book = new wxTreebook(this, IDC_TREE, wxDefaultPosition, ConvertDialogToPixels(wxSize(330, 200)));
    top->Add(m_book, 1, wxEXPAND | wxALL, 7);
    // The order of these calls fixes the page numbers used by SelectPage and by the remembered
    // start page. Build is 0, Document is 3 with pages 4 and 5 below it, and Environment is 6 with
    // page 7 below it.
    AddPage(new CBuildPage(m_book, values), -1);
    AddPage(new CMemoryPage(m_book, values), -1);
    AddPage(new CCodeSigningPage(m_book, values), -1);
    AddPage(new CDocumentPage(m_book, values), -1);
    AddPage(new CAddingFilesPage(m_book, values), 3);
    AddPage(MakePreferencesLanguagesPage(m_book, values), 3);
    AddPage(new CEnvironmentPage(m_book, values), -1);
    AddPage(new CFoldersPage(m_book, values), 6);
    AddPage(new CScriptEditorPage(m_book, values), -1);
    AddPage(new CSpellCheckerPage(m_book, values), -1);
    AddPage(new CStartupPage(m_book, values), -1);
    AddPage(new CUpdatesPage(m_book, values), -1);
    for (size_t i = 0; i < m_book->GetPageCount(); ++i) m_book->ExpandNode(i);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    // Bound after the pages are added, so building the tree opens none of them through this
    // handler. The first page is opened from OnInitDialog.
    m_book->Bind(wxEVT_TREEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        // The selection can be -1 when nothing is selected, which must not reach GetPage.
        if (e.GetSelection() >= 0 && e.GetSelection() < GetPageCount()) GetPage(e.GetSelection())->OpenPage();
        e.Skip();
    });
    // The handler does not skip the event, so the default OK handling does not close the dialog. A
    // refused page therefore keeps it open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

void CPreferencesDialog::AddPage(CPreferencesPage* page, int parent) {
    // A sub-page goes under the last top-level page, its parent.
    (void)parent;
    // Only the sign of parent matters, so a sub-page must be added before the next top-level page.
    if (parent < 0)
        m_book->AddPage(page, ToWx(page->GetPageTitle()));
    else
        m_book->AddSubPage(page, ToWx(page->GetPageTitle()));
    // Pages enter the tree and this list together, which keeps an index valid for both. The tree
    // owns the windows; these are plain pointers.
    m_pages.push_back(page);
}

void CPreferencesDialog::OnInitDialog() {
    // A start page outside the range falls back to the first page.
    SelectPage(m_start >= 0 && m_start < GetPageCount() ? m_start : 0);
}

void CPreferencesDialog::SelectPage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    m_book->SetSelection(static_cast<size_t>(index));
    // Needed as well as the change event, because selecting the page that is already current sends
    // none. If the event did open the page, this call does nothing.
    GetPage(index)->OpenPage();
}

int CPreferencesDialog::GetSelectedPage() const { return m_book->GetSelection(); }

// Compares the exact title and returns null when no page has it.
CPreferencesPage* CPreferencesDialog::FindPage(const std::string& title) const {
    for (CPreferencesPage* page : m_pages)
        if (page->GetPageTitle() == title) return page;
    return nullptr;
}

// The topic follows the selected page, and is empty when there is no selection.
std::string CPreferencesDialog::GetHelpTopic() const {
    const int index = GetSelectedPage();
    return index >= 0 && index < GetPageCount() ? GetPage(index)->GetHelpTopic() : std::string();
}

// Checks the pages in tree order and closes the dialog only if every opened page reads back. Pages
// never opened are skipped: their controls were never filled, so storing them would overwrite the
// values with blanks.
bool CPreferencesDialog::TryOk() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPreferencesPage* page = GetPage(i);
        if (!page->IsOpened()) continue;
        if (!page->StorePage()) {
            // The refused field may be on a hidden page, so its page comes to the front first and
            // the focus is set again afterwards.
            if (GetSelectedPage() != i) m_book->SetSelection(static_cast<size_t>(i));
            if (wxWindow* field = page->GetRefusedField()) field->SetFocus();
            return false;
        }
    }
    // A separate pass, so that no OnPageOk runs while a later page could still refuse.
    for (CPreferencesPage* page : m_pages)
        if (page->IsOpened()) page->OnPageOk();
    EndQVDialog(*this, wxID_OK);
    return true;
}

int RunPreferencesDialog(wxWindow* frame, CDesignDoc& doc, int startPage, const std::function<uint32_t()>& today) {
    // Declared before the dialog because the pages hold references to it, so it must be destroyed
    // after them.
    PreferencesPageValues values;
    CPreferencesCommit::Open(doc, values);
    CPreferencesDialog dlg(frame, values, startPage);
    // Nothing was written to the document before this point, so leaving here discards every edit.
    if (dlg.ShowModal() != wxID_OK) return startPage;
    // Starts as the page the caller passed in, then goes to Commit together with the page selected
    // at OK.
    int lastPage = startPage;
    CPreferencesCommit::Commit(doc, values, dlg.GetSelectedPage(), lastPage, today);
    return lastPage;
}
