/*
 * Holds the data that the properties dialog of a screen control edits, without any window code.
 * CreateControlDialogModel picks a model by control type; the model's constructor copies the
 * control's properties and registers its texts by message id, still empty. LoadTexts then fills
 * the texts from the screen's message store. After editing, SaveTexts writes the texts back to the
 * store and ApplyToControl writes the properties to a control. These are two separate steps, and a
 * full save needs both.
 */
#include "designer/ControlDialogModels.h"

#include "core/TextFileLines.h"
#include "screens/ControlTypes.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenBase.h"

CControlDialogModel::CControlDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : Visible(control.Visible), Enabled(control.Enabled), m_control(control), m_screen(screen) {}

std::string CControlDialogModel::GetTitle() const { return m_control.GetTypeDisplayName() + " Properties"; }

// Adds a text at the end, so its index follows from the order of the calls; CEditFieldDialogModel
// relies on that. The text itself stays empty until LoadTexts.
void CControlDialogModel::AddText(const std::string& label, const std::string& messageId, bool multiLine) {
    Texts.push_back(TextField{label, messageId, multiLine, std::string()});
}

// The patterns use both %02d and %.2d; in printf terms each prints item 7 as 07. The results are
// keys into the message store, so a changed pattern no longer finds texts saved under the old one.
std::string CControlDialogModel::ItemMessageId(const char* pattern) const {
    return FormatIdPattern(pattern, m_control.GetItemNumber());
}

// Returns the first text with this id, or null. The pointer leads into Texts, so do not keep it
// across a call of AddText.
CControlDialogModel::TextField* CControlDialogModel::FindText(const std::string& messageId) {
    for (TextField& t : Texts)
        if (t.messageId == messageId) return &t;
    return nullptr;
}

bool CControlDialogModel::LoadTexts() {
    MessageStore& store = m_screen.MsgStore;
    // With a SelectLanguage callback set, its result alone decides; without one the store must
    // already have a current language. On failure the texts stay as they were.
    if (SelectLanguage ? !SelectLanguage(store) : store.GetCurrentLanguage() == nullptr) return false;
    for (TextField& t : Texts) t.text = store.GetMessage(t.messageId);
    return true;
}

bool CControlDialogModel::SaveTexts() {
    MessageStore& store = m_screen.MsgStore;
    // The same condition as in LoadTexts, so that texts are read and written under the same choice
    // of language. On failure nothing is written; otherwise every text is, changed or not.
    if (SelectLanguage ? !SelectLanguage(store) : store.GetCurrentLanguage() == nullptr) return false;
    for (const TextField& t : Texts) store.SetMessage(t.messageId, t.text);
    return true;
}

// Writes to the control passed in, which need not be the one the model was built from. Texts are
// not part of this step. The overrides below call it first and then add the properties of their
// own control class.
void CControlDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    control.Visible = Visible;
    if (HasEnabled) control.Enabled = Enabled;
}

// ---------------------------------------------------------------- buttons

CButtonDialogModel::CButtonDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    // The id comes from the control itself, not from a pattern with the item number, because this
    // model serves several control types.
    AddText("&Button text:", control.GetMessageId());
}

std::string CButtonDialogModel::GetHelpTopic() const {
    switch (m_control.Type) {
    case kCtrlRadioButton: return "CUSTOM_RADIO_BUTTON_PROPERTIES";
    case kCtrlGroupBox: return "CUSTOM_GROUP_BOX_PROPERTIES";
    case kCtrlBillboard: return "CUSTOM_BILLBOARD_PROPERTIES";
    default: return "CUSTOM_BUTTON_PROPERTIES";
    }
}

// ---------------------------------------------------------------- static text

CStaticTextDialogModel::CStaticTextDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    // Makes ApplyToControl leave the control's Enabled flag alone.
    HasEnabled = false;
    // For a control of another class the cast gives null and the model keeps its default. The
    // other constructors here guard their copies the same way.
    if (auto* c = dynamic_cast<CKLNCtrlStaticText*>(&control)) IsHeading = c->IsHeading;
    AddText("&Text:", ItemMessageId("IDS_CTRL_STATICTEXT_LABEL_%02d"));
}

void CStaticTextDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlStaticText*>(&control)) c->IsHeading = IsHeading;
}

// ---------------------------------------------------------------- scrolling text

CScrollingTextDialogModel::CScrollingTextDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlScrollingText*>(&control)) {
        IsHTML = c->IsHTML;
        SpecifyType = c->SpecifyType;
    }
    // Neither text has a label, and only the body is registered as multi-line.
    AddText("", ItemMessageId("IDS_CTRL_SCROLLTEXT_BODY_%02d"), true);
    AddText("", ItemMessageId("IDS_CTRL_SCROLLTEXT_FILE_%02d"));
}

void CScrollingTextDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlScrollingText*>(&control)) {
        c->IsHTML = IsHTML;
        c->SpecifyType = SpecifyType;
    }
}

std::string CScrollingTextDialogModel::FileFilter() const {
    // The file kind that matches IsHTML comes first in the list; the other kind and all files
    // remain available.
    if (IsHTML)
        return "HTML Files (*.htm;*.html)|*.htm; *.html|Text Files (*.txt;*.text)|*.txt; *.txt|All Files (*.*)|*.*||";
    return "Text Files (*.txt;*.text)|*.txt; *.txt|HTML Files (*.htm;*.html)|*.htm; *.html|All Files (*.*)|*.*||";
}

// Returns an empty string on success, else a message ready to show. The texts are saved before
// loading, so edits made so far are kept in the store even when the file cannot be read.
std::string CScrollingTextDialogModel::ImportFile(const std::string& winPath) {
    SaveTexts();
    CTextFileLines file;
    const int result = file.Load(winPath);
    const char* format = nullptr;
    switch (result) {
    case 0:
        // The file's text replaces the body, and a second save brings it into the store.
        Body().text = file.GetText();
        SaveTexts();
        return std::string();
    case 1: format = "Error: The specified file: '%s' could not be found."; break;
    case 2: format = "Error: The specified file: '%s' could not be opened."; break;
    case 3: format = "Error: The specified file: '%s' is to large to read."; break;
    // Any other result that is not 0 gets the general message.
    default: format = "Error: The specified file: '%s' could not be read."; break;
    }
    std::string message = format;
    // The path is inserted by replacement and not by a printf call, so a percent sign in it stays
    // as it is. Each format above must contain %s, or find would return npos and replace would
    // throw.
    message.replace(message.find("%s"), 2, winPath);
    return message;
}

// Saves at once, and with the path also the other texts as they stand in the model.
void CScrollingTextDialogModel::SetBrowsedPath(const std::string& winPath) {
    File().text = winPath;
    SaveTexts();
}

// ---------------------------------------------------------------- combo box

CComboBoxDialogModel::CComboBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlComboBox*>(&control)) {
        Sorted = c->Sorted;
        ComboType = c->ComboType;
        Variable = c->Variable;
        Lines = c->Lines;
    }
    // The item number sits in the middle of these two ids, with the kind of text behind it.
    AddText("&Default text:", ItemMessageId("IDS_CTRL_COMBOBOX_%.2d_DEFAULT"));
    AddText("&Items:", ItemMessageId("IDS_CTRL_COMBOBOX_%02d_ITEMS"), true);
}

// The default text and the items are not copied here; they reach the store through SaveTexts.
void CComboBoxDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlComboBox*>(&control)) {
        c->Sorted = Sorted;
        c->ComboType = ComboType;
        c->Variable = Variable;
        c->Lines = Lines;
    }
}

// ---------------------------------------------------------------- edit field

CEditFieldDialogModel::CEditFieldDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlEditField*>(&control)) {
        Variable = c->Variable;
        Mode = c->Mode;
        // Only style 1 counts as multi-line. ApplyToControl writes back 1 or 0, so any other style
        // ends up as 0.
        MultiLine = c->Style == 1;
        TextAlign = c->TextAlign;
    }
    // Keep this order: ApplyToControl takes the mask from index 1 and the placeholder from index
    // 2.
    AddText("&Default text:", ItemMessageId("IDS_CTRL_EDIT_%.2d"));
    AddText("&Mask:", ItemMessageId("IDS_CTRL_EDIT_MASK_%.2d"));
    AddText("Place&holder:", ItemMessageId("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d"));
}

void CEditFieldDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlEditField*>(&control)) {
        c->Variable = Variable;
        c->Mode = Mode;
        c->Style = MultiLine ? 1 : 0;
        c->TextAlign = TextAlign;
        // These two texts go into the control as well as into the store. Fill the texts before
        // applying, with LoadTexts for instance, or empty strings replace the control's mask and
        // placeholder.
        c->Mask = Texts[1].text;
        c->PlaceHolder = Texts[2].text;
    }
}

// ---------------------------------------------------------------- progress bar

CProgressBarDialogModel::CProgressBarDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlProgressBar*>(&control)) {
        Style = c->Style;
        XPStyleBars = c->XPStyleBars;
    }
    AddText("&Text:", ItemMessageId("IDS_CTRL_PROGRESS_BAR_%02d"));
}

// Style and bars go to the control, while the text travels through SaveTexts alone.
void CProgressBarDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlProgressBar*>(&control)) {
        c->Style = Style;
        c->XPStyleBars = XPStyleBars;
    }
}

// ---------------------------------------------------------------- check box

CCheckBoxDialogModel::CCheckBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlCheckBox*>(&control)) {
        Checked = c->Checked;
        Variable = c->Variable;
    }
    AddText("La&bel:", ItemMessageId("IDS_CTRL_CHECK_BOX_%02d"));
}

void CCheckBoxDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlCheckBox*>(&control)) {
        // The state is read from the field but written through the setter; a plain assignment
        // would bypass whatever the setter does.
        c->SetChecked(Checked);
        c->Variable = Variable;
    }
}

// ---------------------------------------------------------------- list box

CListBoxDialogModel::CListBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen)
    : CControlDialogModel(control, screen) {
    if (auto* c = dynamic_cast<CKLNCtrlListBox*>(&control)) {
        Sorted = c->Sorted;
        MultiSelect = c->MultiSelect;
        ListType = c->ListType;
    }
    // The items are a single multi-line text under one id, not one message for each item.
    AddText("&Items:", ItemMessageId("IDS_CTRL_LISTBOX_%02d"), true);
}

void CListBoxDialogModel::ApplyToControl(CKLNCtrlBase& control) const {
    CControlDialogModel::ApplyToControl(control);
    if (auto* c = dynamic_cast<CKLNCtrlListBox*>(&control)) {
        c->Sorted = Sorted;
        c->MultiSelect = MultiSelect;
        c->ListType = ListType;
    }
}

// ---------------------------------------------------------------- factory

std::unique_ptr<CControlDialogModel> CreateControlDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen) {
    switch (control.Type) {
    case kCtrlButton:
    case kCtrlRadioButton:
    // No class check is needed here, because the button model uses only members of the control
    // base class.
    case kCtrlGroupBox: return std::make_unique<CButtonDialogModel>(control, screen);
    case kCtrlStaticText:
        // Without this check a control of the wrong class would get a model filled with defaults,
        // since the model's constructor passes over a failed cast silently. The cases below check
        // for the same reason.
        if (dynamic_cast<CKLNCtrlStaticText*>(&control)) return std::make_unique<CStaticTextDialogModel>(control, screen);
        break;
    case kCtrlScrollingText:
        if (dynamic_cast<CKLNCtrlScrollingText*>(&control))
            return std::make_unique<CScrollingTextDialogModel>(control, screen);
        break;
    case kCtrlComboBox:
        if (dynamic_cast<CKLNCtrlComboBox*>(&control)) return std::make_unique<CComboBoxDialogModel>(control, screen);
        break;
    case kCtrlEditField:
        if (dynamic_cast<CKLNCtrlEditField*>(&control)) return std::make_unique<CEditFieldDialogModel>(control, screen);
        break;
    case kCtrlProgressBar:
        if (dynamic_cast<CKLNCtrlProgressBar*>(&control))
            return std::make_unique<CProgressBarDialogModel>(control, screen);
        break;
    case kCtrlCheckBox:
        if (dynamic_cast<CKLNCtrlCheckBox*>(&control)) return std::make_unique<CCheckBoxDialogModel>(control, screen);
        break;
    case kCtrlListBox:
        if (dynamic_cast<CKLNCtrlListBox*>(&control)) return std::make_unique<CListBoxDialogModel>(control, screen);
        break;
    default: break;
    }
    return nullptr;
}
