/*
 * Runs a modal property sheet that edits a wizard screen in place: the pages write straight into
 * the live object, so undoing relies on a serialized copy taken before the sheet is built.
 * ShowProperties stores that copy, creates the pages that fit the screen's type, shows the sheet,
 * destroys it, and then either keeps the edits or reads the copy back. The sheet adds a Preview
 * button that sits outside the sizers, so it has to be positioned again after each layout. Preview
 * first saves the active page and then hands the same live screen to the document.
 */
#include "designer/ui/ScreenPropertiesSheet.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/QVPage.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "designer/ui/ScreenFormPages.h"
#include "designer/ui/ScreenListPages.h"
#include "designer/ui/ScreenPropsCustom.h"
#include "designer/ui/ScreenPropsStyle.h"
#include "document/DesignDoc.h"
#include "scripting/ActionContext.h"
#include "scripting/ui/ScriptMultiTabsPage.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenCustom.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTabBitmap = 636;
constexpr uint32_t kTabMask = 0xCCCCCC;
constexpr int kResizeFlags = 48;
constexpr size_t kSnapshotGrow = 32768;

// The standard buttons' sizer of the sheet, where the room for Preview is
// kept.
wxStdDialogButtonSizer* FindButtonSizer(wxSizer* sizer) {
    // Searches depth first and returns the first match. Items that hold a window or a spacer have
    // no sizer; for them the cast yields null and the recursion ends at the null check above.
    if (!sizer) return nullptr;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (auto* row = dynamic_cast<wxStdDialogButtonSizer*>(item->GetSizer())) return row;
        if (wxStdDialogButtonSizer* inner = FindButtonSizer(item->GetSizer())) return inner;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- sheet

CScreenPropsPropertySheet::CScreenPropsPropertySheet(const std::string& caption, wxWindow* parent, int selectPage,
                                                     int resizeFlags)
    : CQXResizePropSheet(caption, parent, selectPage, resizeFlags) {
    // Preview copies the OK button's rectangle, which is only up to date once Layout has run,
    // hence this order. Skip lets the base class handle the size event too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // The sizers first, then Preview back where it belongs.
        Layout();
        PlacePreviewButton();
        e.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreview(); }, kPreviewButtonId);
}

// Both ShowModal and Show call this, so the check on m_preview keeps a second button from being
// made. The sheet's standard buttons must exist by then: without OK the button is still created,
// but gets neither OK's font nor its position.
void CScreenPropsPropertySheet::CreatePreviewButton() {
    if (m_preview) return;
    auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    m_preview = new CImageButton(this, kPreviewButtonId, "Preview", kKitButtonStyle);
    m_preview->SetIcon(kPreviewIcon);
    if (ok) m_preview->SetFont(ok->GetFont());
    m_preview->SetTooltipText("Preview screen with these settings");
    m_preview->ActivateTooltip(true);
    m_preview->Show();
    // Tab order: Preview, OK, Cancel, Help.
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    wxWindow* help = FindWindow(wxID_HELP);
    // Each move is relative to a button that is already in place, so the chain is built from OK
    // outwards and Preview goes in front of it last.
    if (ok && cancel) cancel->MoveAfterInTabOrder(ok);
    if (cancel && help) help->MoveAfterInTabOrder(cancel);
    if (ok) m_preview->MoveBeforeInTabOrder(ok);
    // Room at the row's left edge, so no button of the row lies under it.
    if (wxStdDialogButtonSizer* row = FindButtonSizer(GetSizer())) {
        // The spacer covers the left margin plus one button width: with an OK button 75 pixels
        // wide it is 7 + 75 = 82 pixels. SetSizeHints then refits the sheet and raises its minimum
        // size, so the widened row cannot be squeezed.
        const int width = ok ? ok->GetBestSize().x : m_preview->GetBestSize().x;
        row->Prepend(kPreviewLeft + width, 0);
        GetSizer()->SetSizeHints(this);
    }
    Layout();
    PlacePreviewButton();
}

// Must run after anything that may move the OK button. Does nothing until both buttons exist.
void CScreenPropsPropertySheet::PlacePreviewButton() {
    if (!m_preview) return;
    auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    if (!ok) return;
    const wxRect r = ok->GetRect();
    m_preview->SetSize(kPreviewLeft, r.y, r.width, r.height);
}

// The button is made before the modal loop starts, so it is there, with its room in the row, when
// the sheet first appears.
int CScreenPropsPropertySheet::ShowModal() {
    CreatePreviewButton();
    return CQXResizePropSheet::ShowModal();
}

// Creation comes before the base call and placement after it, so the position is taken from the OK
// button as it stands once the sheet is shown.
bool CScreenPropsPropertySheet::Show(bool show) {
    if (show) CreatePreviewButton();
    const bool shown = CQXResizePropSheet::Show(show);
    if (show) PlacePreviewButton();
    return shown;
}

// The flag stays set for the whole preview, so another press that arrives meanwhile returns at
// once. Values saved here go into the live screen, yet Cancel still takes them back because the
// snapshot is older.
void CScreenPropsPropertySheet::OnPreview() {
    if (!m_pScreen || m_bInPreview) return;
    m_bInPreview = 1;
    // The active page's fields into the screen, so the preview shows them.
    if (CQVPage* page = GetActiveSheetPage()) {
        // The page's verdict is not looked at; the preview goes ahead with whatever the page has
        // stored.
        wxWindow* field = nullptr;
        page->OnValidatePage(&field);
    }
    CDesignDoc* doc = m_pDoc ? m_pDoc : GetDesignDoc();
    // The host takes the parent back as a window.
    if (doc) doc->PreviewScreen(m_pScreen, static_cast<wxWindow*>(this));
    m_bInPreview = 0;
}

// ---------------------------------------------------------------- launcher

std::string ScreenPropertiesLauncher::EventsHelpTopic(uint32_t type) {
    switch (type) {
    case kScreenStaticText: return "STATIC_TEXT_ACTIONS";
    case kScreenScrollingText: return "SCROLLING_TEXT_ACTIONS";
    case kScreenEditFields: return "EDIT_FIELD_ACTIONS";
    case kScreenLicenseAgreement: return "LICENSE_AGREEMENT_ACTIONS";
    case kScreenProgressBars: return "PROGRESS_BARS_ACTIONS";
    case kScreenRadioButtons: return "RADIO_BUTTONS_ACTIONS";
    case kScreenComboBoxes: return "COMBO_BOXES_ACTIONS";
    case kScreenCheckBoxes: return "CHECK_BOXES_ACTIONS";
    case kScreenScrollingTextProgress: return "SCROLLING_TEXT_PROGRESS_ACTIONS";
    case kScreenListBox: return "LIST_BOX_ACTIONS";
    case kScreenButtons: return "BUTTONS_ACTIONS";
    case kScreenCustom: return "CUSTOM_ACTIONS";
    default: return "SCREEN_EVENTS";
    }
}

// Depends on m_pScreen, which ShowProperties sets for the length of its call. The page belongs to
// its parent window, and a null result means the sheet goes without that tab.
CQVPage* ScreenPropertiesLauncher::CreateSettingsPage(wxWindow* parent, CDesignDoc* doc) const {
    CKLNScreenBase* s = m_pScreen;
    if (!s) return nullptr;
    switch (s->Type) {
    case kScreenStaticText: return new CScreenPropsStaticText(parent, s, doc);
    case kScreenScrollingText: return new CScreenPropsScrollingText(parent, s, doc);
    case kScreenEditFields: return new CScreenPropsEditFields(parent, s, doc);
    case kScreenLicenseAgreement: return new CScreenPropsLicenseAgreement(parent, s, doc);
    case kScreenProgressBars: return new CScreenPropsProgressBars(parent, s, doc);
    case kScreenRadioButtons: return new CScreenPropsRadioButtons(parent, s, doc);
    case kScreenComboBoxes: return new CScreenPropsComboBoxes(parent, s, doc);
    case kScreenCheckBoxes: return new CScreenPropsCheckBoxes(parent, s, doc);
    case kScreenScrollingTextProgress: return new CScreenPropsScrollingTextProgress(parent, s, doc);
    case kScreenListBox: return new CScreenPropsListBox(parent, s, doc);
    case kScreenButtons: return new CScreenPropsButtons(parent, s, doc);
    case kScreenCustom:
        // A screen of that type whose object is of another class gets none.
        if (auto* custom = dynamic_cast<CKLNScreenCustom*>(s)) return new CScreenPropsCustom(parent, custom, doc);
        return nullptr;
    default: return nullptr;
    }
}

CQVPage* ScreenPropertiesLauncher::CreateAttributesPage(wxWindow* parent, CDesignDoc* doc) const {
    CKLNScreenBase* s = m_pScreen;
    if (!s) return nullptr;
    CScreenFormPage* page = nullptr;
    switch (s->Type) {
    case kScreenProgressBars:
    case kScreenScrollingTextProgress: page = new CScreenPropsAttributesProgress(parent, s, doc); break;
    case kScreenStaticText:
    case kScreenScrollingText:
    case kScreenEditFields:
    case kScreenLicenseAgreement:
    case kScreenRadioButtons:
    case kScreenComboBoxes:
    case kScreenCheckBoxes:
    case kScreenListBox:
    case kScreenButtons:
    case kScreenCustom: page = new CScreenPropsAttributesNavBtns(parent, s, doc); break;
    default: return nullptr;
    }
    // Unknown types have already returned, so page is not null here. The page receives the address
    // of the launcher's list, not a copy; ShowProperties deletes the sheet before it returns, so
    // the list outlives the page.
    page->SetNames(&m_names);
    return page;
}

int ScreenPropertiesLauncher::ShowProperties(CKLNScreenBase* screen, wxWindow* parent, CDesignDoc* doc) {
    if (!screen) return 2;
    m_pScreen = screen;
    if (!doc) doc = GetDesignDoc();

    // Cancel reads the screen back from here.
    CMemFile snapshot(kSnapshotGrow);
    {
        // The snapshot has to precede the pages, since even building one can touch the screen: the
        // custom page selects a language in its message store. Closing the archive completes the
        // data before it may be read back.
        CArchive ar(snapshot, CArchive::store);
        ar.SerializeObject(*screen);
        ar.Close();
    }

    auto* sheet = new CScreenPropsPropertySheet("Screen Properties", parent, screen->LastPropertyPage, kResizeFlags);
    sheet->m_strPlacementName = "ScreenProperties";
    sheet->m_nTabBitmap = kTabBitmap;
    sheet->m_crMask = kTabMask;
    sheet->m_pScreen = screen;
    sheet->m_pDoc = doc;
    wxWindow* book = sheet->GetBookCtrl();

    // The events page, with the controls of a custom screen for the actions.
    screen->LoadControlIdConstants();
    // The events page gets the address of this local list, which therefore has to live until the
    // sheet is deleted below.
    ActionContext controls;
    if (const CControlIdConstantList* constants = screen->GetControlIdConstants())
        for (const auto& c : *constants)
            if (c) controls.push_back({c->Kind, c->Name});
    auto* events = new CScriptMultiTabsPage(book, doc);
    events->EventList = &screen->Events;
    events->CurrentTab = screen->LastEventTab;
    events->ActionContextRef = &controls;
    events->HelpTopic = EventsHelpTopic(screen->Type);

    if (CQVPage* settings = CreateSettingsPage(book, doc)) {
        // "panel" is the default window name in wxWidgets, so a page that never set a name of its
        // own is titled "Settings".
        const std::string title = settings->GetName().utf8_string();
        sheet->AddSheetPage(settings, title.empty() || title == "panel" ? "Settings" : title);
    }
    if (CQVPage* attributes = CreateAttributesPage(book, doc)) sheet->AddSheetPage(attributes, "Attributes");
    auto* style = new CScreenPropsStyle(book, doc);
    style->m_pScreen = screen;
    style->m_pStyleData = &screen->StyleData;
    sheet->AddSheetPage(style, "Style");
    sheet->AddSheetPage(events, "Events");
    sheet->LayoutSheet(false);

    // Every way of closing the sheet other than OK counts as Cancel.
    const int result = sheet->ShowModal() == wxID_OK ? 1 : 2;
    // Both values are read while the sheet still exists. GetSelection gives -1 for a book without
    // a selection, which becomes page 0.
    const int32_t lastPage = std::max(0, sheet->GetBookCtrl()->GetSelection());
    const int32_t lastTab = events->CurrentTab;
    // Gone before the screen is read back: the events page writes its
    // scripts into the events as it goes.
    delete sheet;

    if (result == 1) {
        // A screen whose own look was given up takes the project's again.
        if (doc) doc->Themes.ApplyProjectTheme(false, std::string());
    } else {
        // Clear drops the edited contents so that the load starts from an empty screen. The object
        // itself stays the same, so the caller's pointer remains valid.
        screen->Clear();
        snapshot.SeekToBegin();
        CArchive ar(snapshot, CArchive::load);
        ar.SerializeObject(*screen);
        ar.Close();
    }
    // Written after the restore, which would otherwise bring the old values back. A sheet opened
    // on page 0 and cancelled on page 2 therefore reopens on page 2.
    screen->LastPropertyPage = lastPage;
    screen->LastEventTab = lastTab;
    m_pScreen = nullptr;
    return result;
}
