/*
 * Shows a project's descriptive texts and file facts in a two-page modal sheet and stores the
 * edited texts when the user accepts. RunProjectFilePropertiesSheet copies the document's values
 * into the public members of the pages, and each page moves them into its boxes in OnFillPage.
 * Only the first page has editable boxes, which OnPageOK reads back into Texts. Both pages build
 * their rows through Row and depend on parallel arrays, so the order of boxes, texts and document
 * fields has to stay the same in the constructor, the fill method and the command.
 */
#include "settings/ui/ProjectFilePropsSheet.h"

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/SheetTransaction.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// A label and its box in a two-column grid; the box widens with the page.
wxTextCtrl* Row(wxWindow* page, wxFlexGridSizer* grid, int id, const char* label, long style = 0) {
    // The grid fills its cells from left to right in the order of the Add calls, so the label must
    // go in before its box to land in the first column.
    grid->Add(new wxStaticText(page, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    auto* edit = new wxTextCtrl(page, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    grid->Add(edit, 1, wxEXPAND);
    return edit;
}

// The widest text a date box can hold, "%A, %B %d, %Y - %H:%M:%S" in the C
// locale: its widest day and month names and digits, in the box's font.
wxString WidestDate(const wxWindow* box) {
    // The first name seeds the result and a later one replaces it only when strictly wider, so
    // equal widths keep the earlier name. Measuring is needed because in a proportional font the
    // longest word need not be the widest.
    const auto widest = [box](std::initializer_list<const char*> names) {
        wxString best;
        for (const char* name : names)
            if (best.empty() || box->GetTextExtent(name).x > box->GetTextExtent(best).x) best = name;
        return best;
    };
    const wxString day = widest({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    const wxString month = widest({"January", "February", "March", "April", "May", "June", "July", "August",
                                   "September", "October", "November", "December"});
    // The zeros are placeholders for the day, year and time digits. Replace changes every one of
    // them: if 8 were the widest digit, the tail would become " 88, 8888 - 88:88:88". The names
    // contain no zero, so they stay whole.
    wxString date = day + ", " + month + " 00, 0000 - 00:00:00";
    date.Replace("0", widest({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    return date;
}

} // namespace

CProjFilePropsGeneral::CProjFilePropsGeneral(wxWindow* parent) : CQVPage(parent, IDD, "PROJECT_PROP_GENERAL") {
    SetName("General");
    auto* grid = new wxFlexGridSizer(2, 5, 6);
    grid->AddGrowableCol(1);
    m_file = Row(this, grid, IDC_FILENAME, "&Filename:", wxTE_READONLY);
    // These six rows fill m_edits 0 to 5, and the position is the only link to Texts. A row
    // inserted or moved here needs the same change in Texts and in the field list of
    // RunProjectFilePropertiesSheet.
    const std::pair<int, const char*> rows[] = {
        {IDC_TITLE, "&Title:"},         {IDC_AUTHOR, "&Author:"}, {IDC_COMPANY, "&Company:"},
        {IDC_COPYRIGHT, "C&opyright:"}, {IDC_URL, "&URL:"},       {IDC_EMAIL, "&Email:"},
    };
    for (size_t i = 0; i < 6; ++i) m_edits[i] = Row(this, grid, rows[i].first, rows[i].second);
    m_edits[6] = Row(this, grid, IDC_COMMENTS, "Co&mments:", wxTE_MULTILINE);
    m_edits[6]->SetMinSize(ConvertDialogToPixels(wxSize(-1, 50)));
    // Row 0 is the file name, rows 1 to 6 the single-line boxes and row 7 the comments, so this
    // index moves with any row added above. Only the comments box takes the spare height.
    grid->AddGrowableRow(7, 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 7);
    SetSizer(top);
    BindHelp(this, [this] { ShowPageHelp(); });
}

void CProjFilePropsGeneral::OnFillPage() {
    m_file->ChangeValue(ToWx(FileName));
    for (size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->ChangeValue(ToWx(Texts[i]));
}

// The file name box is read-only and is left out here. Only the seven editable texts travel back.
void CProjFilePropsGeneral::OnPageOK() {
    for (size_t i = 0; i < m_edits.size(); ++i) Texts[i] = FromWx(m_edits[i]->GetValue());
}

CProjFilePropsStats::CProjFilePropsStats(wxWindow* parent) : CQVPage(parent, IDD, "PROJECT_PROP_STATISTICS") {
    SetName("Statistics");
    auto* grid = new wxFlexGridSizer(2, 5, 6);
    grid->AddGrowableCol(1);
    // The order must match the texts array in OnFillPage, which is written to the boxes by index.
    const std::pair<int, const char*> rows[] = {
        {IDC_SIZE, "&File Size:"},          {IDC_CREATED, "&Created:"},     {IDC_MODIFIED, "&Modified:"},
        {IDC_ACCESSED, "&Accessed:"},       {IDC_CREATED_VER, "Created &Ver:"}, {IDC_SAVED_VER, "Last &Saved Ver:"},
    };
    for (size_t i = 0; i < 6; ++i) m_edits[i] = Row(this, grid, rows[i].first, rows[i].second, wxTE_READONLY);
    // The boxes are as wide as the longest date, so the sheet opens with
    // every date whole. Before the box is first shown the toolkit counts
    // less than its inner margins: two characters more make up for it.
    wxTextCtrl* date = m_edits[1];
    const int text = date->GetTextExtent(WidestDate(date)).x + 2 * date->GetCharWidth();
    const wxSize fit = date->GetSizeFromTextSize(text);
    // Only the Created box gets a minimum width, but all the boxes share one column and expand
    // with it, so the others become as wide. The larger of the two widths is used so the box never
    // drops below its own best size.
    date->SetMinSize(wxSize(std::max(fit.x, date->GetBestSize().x), -1));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 7);
    SetSizer(top);
    BindHelp(this, [this] { ShowPageHelp(); });
}

void CProjFilePropsStats::OnFillPage() {
    const std::string texts[] = {Facts.Size, Facts.Created, Facts.Modified, Facts.Accessed, CreatedVersion,
                                 SavedVersion};
    for (size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->ChangeValue(ToWx(texts[i]));
}

bool RunProjectFilePropertiesSheet(wxWindow* frame, CDesignDoc& doc) {
    CProjectData& data = doc.ProjectData;
    // Pointers to the document's strings in the order of Texts, from index 0 for the title
    // (ProjFileDesc) to 6 for the comments (ProjFileNotes). The same array serves for filling the
    // page and for writing back, so the two directions cannot drift apart.
    std::string* fields[] = {&data.ProjFileDesc,      &data.ProjFileAuthor, &data.ProjFileCompany,
                             &data.ProjFileCopyright, &data.ProjFileURL,    &data.ProjFileEmail,
                             &data.ProjFileNotes};
    CQXResizePropSheet sheet("Project File Properties", frame, 0, 48);
    sheet.m_strPlacementName = "ProjFileProps";
    sheet.m_nTabBitmap = 667;
    sheet.m_crMask = 0xCCCCCC;
    auto* general = new CProjFilePropsGeneral(sheet.GetBookCtrl());
    // The facts are read once, before the sheet opens, and both pages use this one reading.
    const ProjectFileFacts facts = ReadProjectFileFacts(doc.GetPathName());
    general->FileName = facts.FileName;
    for (size_t i = 0; i < 7; ++i) general->Texts[i] = *fields[i];
    auto* stats = new CProjFilePropsStats(sheet.GetBookCtrl());
    stats->Facts = facts;
    stats->CreatedVersion = data.ProjFileCreatedVer;
    stats->SavedVersion = data.ProjFileSavedVer;
    sheet.AddSheetPage(general, "General");
    sheet.AddSheetPage(stats, "Statistics");
    sheet.LayoutSheet(false);
    // Any result but OK returns before the first write, so the document and the stored preferences
    // keep their values.
    if (sheet.ShowModal() != wxID_OK) return false;
    // The page is still alive here, because the sheet that parents it is a local object and is
    // destroyed only when the function returns.
    for (size_t i = 0; i < 7; ++i) *fields[i] = general->Texts[i];
    CSettingsStore& store = GetSettingsStore();
    store.WriteProfileString("Preferences", "LastAuthor", data.ProjFileAuthor);
    store.WriteProfileString("Preferences", "LastCompany", data.ProjFileCompany);
    store.WriteProfileString("Preferences", "LastURL", data.ProjFileURL);
    store.WriteProfileString("Preferences", "LastEmail", data.ProjFileEmail);
    // The commit follows the writes to the document's fields, so it works on the new texts.
    CommitSheetChanges(doc);
    return true;
}
