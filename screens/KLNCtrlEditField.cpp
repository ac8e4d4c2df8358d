/*
 * Carries a text input between its archive form, its XML form and a preview window, and takes its
 * mask and placeholder from the message store. The archive and XML methods let the base class
 * handle its part first, then add the fields of this class. CreateControlWindow puts DisplayText
 * into a fresh window unless the mode is masked; after that, SetText keeps the member and the
 * window in step.
 */
#include "screens/KLNCtrlEditField.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNScreenBase.h"
#include "screens/MessageStore.h"

IMPLEMENT_SERIAL(CKLNCtrlEditField, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlEditField::~CKLNCtrlEditField() { CKLNCtrlEditField::DestroyControlWindow(); }

// The calls pass no field names, so their order is the archive format: moving or inserting one
// would shift each value after it in stored data.
void CKLNCtrlEditField::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(TextAlign);
    ar.Dword(VertScroll);
    ar.Dword(HorizScroll);
    ar.Dword(RTLReadingOrder);
    ar.Dword(Style);
    ar.Dword(Mode);
    ar.Dword(MaskReturnMode);
    ar.Dword(ReadOnly);
    ar.Dword(StartNewRow);
    ar.Dword(SizeColumns);
    ar.Text(Variable);
}

bool CKLNCtrlEditField::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "TextAlign", &TextAlign);
    XmlReadInt(doc, "VertScroll", &VertScroll);
    XmlReadInt(doc, "HorizScroll", &HorizScroll);
    XmlReadInt(doc, "RTLReadingOrder", &RTLReadingOrder);
    XmlReadInt(doc, "Style", &Style);
    XmlReadInt(doc, "Mode", &Mode);
    XmlReadInt(doc, "MaskReturnMode", &MaskReturnMode);
    XmlReadInt(doc, "ReadOnly", &ReadOnly);
    XmlReadInt(doc, "StartNewRow", &StartNewRow);
    XmlReadInt(doc, "SizeColumns", &SizeColumns);
    XmlReadString(doc, "Variable", &Variable);
    // Steps out of the Control element, so it has to follow the last field read.
    return LeaveControl(doc);
}

bool CKLNCtrlEditField::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "TextAlign", TextAlign);
    XmlWriteInt(doc, "VertScroll", VertScroll);
    XmlWriteInt(doc, "HorizScroll", HorizScroll);
    XmlWriteInt(doc, "RTLReadingOrder", RTLReadingOrder);
    XmlWriteInt(doc, "Style", Style);
    XmlWriteInt(doc, "Mode", Mode);
    XmlWriteInt(doc, "MaskReturnMode", MaskReturnMode);
    XmlWriteInt(doc, "ReadOnly", ReadOnly);
    XmlWriteInt(doc, "StartNewRow", StartNewRow);
    XmlWriteInt(doc, "SizeColumns", SizeColumns);
    XmlWriteString(doc, "Variable", Variable);
    return LeaveControl(doc);
}

void CKLNCtrlEditField::SetEnabled(int32_t enabled) {
    CKLNCtrlBase::SetEnabled(enabled);
    if (CPreviewWindow* w = GetControlWindow()) w->SetReadOnly(enabled == 0);
}

bool CKLNCtrlEditField::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                            QVPoint scrollOffset) {
    // BeginWindow is tested first and so runs even for a null parent; either failure returns
    // before an existing window is replaced.
    if (!BeginWindow(screen, areaOffset) || !parent) return false;
    // Also resets MaskApplied, which is why the flag is set only further down.
    DestroyControlWindow();
    if (!MakeWindow(parent, scrollOffset)) return false;
    // A masked window takes the text as input data of its mask.
    if (Mode == kModeMasked) MaskApplied = 1;
    else m_window->SetText(DisplayText);
    EnsureFont(screen);
    return true;
}

void CKLNCtrlEditField::DestroyControlWindow() {
    MaskApplied = 0;
    ReleaseWindowAndFont();
}

void CKLNCtrlEditField::LoadTexts(const MessageStore& store) {
    CKLNCtrlBase::LoadTexts(store);
    Mask = ExpandControlText(store.GetMessage(GetMaskMessageId()));
    PlaceHolder = ExpandControlText(store.GetMessage(GetPlaceHolderMessageId()));
}

// Without a window the text waits in DisplayText until CreateControlWindow uses it.
void CKLNCtrlEditField::SetText(const std::string& text) {
    DisplayText = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

void CKLNCtrlEditField::AddDefaultMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::AddDefaultMessages(screen);
    if (!screen) return;
    screen->AddMessageToAllLanguages(GetMaskMessageId(), "");
    // A space gives the same prompt character that GetPromptChar falls back to for an empty
    // placeholder.
    screen->AddMessageToAllLanguages(GetPlaceHolderMessageId(), " ");
}

// Counterpart of AddDefaultMessages: a message id added there has to be removed here too, or it
// would stay behind in the languages.
void CKLNCtrlEditField::RemoveMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::RemoveMessages(screen);
    if (!screen) return;
    screen->RemoveMessageFromAllLanguages(GetMaskMessageId());
    screen->RemoveMessageFromAllLanguages(GetPlaceHolderMessageId());
}

// The number has at least two digits: item 3 gives "IDS_CTRL_EDIT_MASK_03", item 12 ends in "_12".
std::string CKLNCtrlEditField::GetMaskMessageId() const {
    return FormatIdPattern("IDS_CTRL_EDIT_MASK_%.2d", GetItemNumber());
}

std::string CKLNCtrlEditField::GetPlaceHolderMessageId() const {
    return FormatIdPattern("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", GetItemNumber());
}

void CKLNCtrlEditField::SetFocusAndSelect(int32_t first, int32_t last, bool keepScroll) {
    if (CPreviewWindow* w = GetControlWindow()) {
        w->SetFocus();
        w->SetFocusAndSelect(first, last, keepScroll);
    }
}
