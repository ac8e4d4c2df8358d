#include "screens/KLNCtrlScrollingText.h"

#include "core/Archive.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "screens/KLNScreenBase.h"

IMPLEMENT_SERIAL(CKLNCtrlScrollingText, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlScrollingText::~CKLNCtrlScrollingText() { CKLNCtrlScrollingText::DestroyControlWindow(); }

void CKLNCtrlScrollingText::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(IsHTML);
    ar.Dword(TextAlign);
    ar.Dword(VertScroll);
    ar.Dword(HorizScroll);
    ar.Dword(RTLReadingOrder);
    ar.Dword(Style);
    ar.Dword(ReadOnly);
    ar.Dword(SpecifyType);
    ar.Text(Variable);
}

bool CKLNCtrlScrollingText::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "IsHTML", &IsHTML);
    XmlReadInt(doc, "TextAlign", &TextAlign);
    XmlReadInt(doc, "VertScroll", &VertScroll);
    XmlReadInt(doc, "HorizScroll", &HorizScroll);
    XmlReadInt(doc, "RTLReadingOrder", &RTLReadingOrder);
    XmlReadInt(doc, "Style", &Style);
    XmlReadInt(doc, "ReadOnly", &ReadOnly);
    XmlReadInt(doc, "SpecifyType", &SpecifyType);
    XmlReadString(doc, "Variable", &Variable);
    if (XmlReadString(doc, "FilePath", &FilePath)) HasFilePath = 1;
    return LeaveControl(doc);
}

bool CKLNCtrlScrollingText::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "IsHTML", IsHTML);
    XmlWriteInt(doc, "TextAlign", TextAlign);
    XmlWriteInt(doc, "VertScroll", VertScroll);
    XmlWriteInt(doc, "HorizScroll", HorizScroll);
    XmlWriteInt(doc, "RTLReadingOrder", RTLReadingOrder);
    XmlWriteInt(doc, "Style", Style);
    XmlWriteInt(doc, "ReadOnly", ReadOnly);
    XmlWriteInt(doc, "SpecifyType", SpecifyType);
    XmlWriteString(doc, "Variable", Variable);
    return LeaveControl(doc);
}

void CKLNCtrlScrollingText::SetEnabled(int32_t enabled) {
    CKLNCtrlBase::SetEnabled(enabled);
    if (!IsHTML)
        if (CPreviewWindow* w = GetControlWindow()) w->SetReadOnly(enabled == 0);
}

bool CKLNCtrlScrollingText::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                                QVPoint scrollOffset) {
    if (!BeginWindow(screen, areaOffset) || !parent) return false;
    DestroyControlWindow();
    if (IsOnCustomScreen()) {
        DisplayText = ExpandControlText(screen->MsgStore.GetMessage(GetMessageId()));
        if (SpecifyType == 0) {
            FilePath = ExpandControlText(screen->MsgStore.GetMessage(GetFileMessageId()));
            std::string text;
            int rc = ReadTextFileLimited(FilePath, text);
            DisplayText = rc == kTextFileRead ? ExpandControlText(text) : FileErrorText(rc, FilePath);
        }
        SetText(DisplayText);
    }
    if (IsHTML) {
        if (SpecifyType == 1) HtmlPending = 1;
        else if (DesignMode) DisplayText = "Control will display: " + FilePath;
        if (!MakeWindow(parent, scrollOffset)) return false;
        if (!DesignMode) SetEnabled(Enabled);
        if (SpecifyType != 1 && DesignMode) ShowHtml(DisplayText);
        return true;
    }
    EnsureFont(screen);
    if (!MakeWindow(parent, scrollOffset)) return false;
    m_window->SetText(DisplayText);
    SetVisible(Visible);
    return true;
}

void CKLNCtrlScrollingText::DestroyControlWindow() { ReleaseWindowAndFont(); }

void CKLNCtrlScrollingText::Draw(void*, void*, QVPoint) {
    if (DesignMode && IsHTML && Visible && GetControlWindow()) ShowHtml(WrapHtml(DisplayText));
}

void CKLNCtrlScrollingText::SetText(const std::string& text) {
    DisplayText = text;
    CPreviewWindow* w = GetControlWindow();
    if (!w) return;
    if (!IsHTML) w->SetText(text);
    else if (SpecifyType == 1) ShowHtml(WrapHtml(text));
    else w->Navigate(text);
}

void CKLNCtrlScrollingText::AddDefaultMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::AddDefaultMessages(screen);
    if (screen) screen->AddMessageToAllLanguages(GetFileMessageId(), "");
}

void CKLNCtrlScrollingText::RemoveMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::RemoveMessages(screen);
    if (screen) screen->RemoveMessageFromAllLanguages(GetFileMessageId());
}

int32_t CKLNCtrlScrollingText::GetWindowKind() const {
    if (!GetControlWindow()) return kWindowNone;
    return IsHTML ? kWindowBrowser : kWindowEdit;
}

std::string CKLNCtrlScrollingText::GetFileMessageId() const {
    return FormatIdPattern("IDS_CTRL_SCROLLTEXT_FILE_%02d", GetItemNumber());
}

void CKLNCtrlScrollingText::ShowHtml(const std::string& text) {
    if (!IsHTML) return;
    if (CPreviewWindow* w = GetControlWindow()) w->ShowHtml(text);
}

CQXFontObject* CKLNCtrlScrollingText::EnsureFont(const CKLNScreenBase* screen) {
    // Custom fonts serve plain text only.
    return EnsureFontFrom(IsHTML ? nullptr : screen, kStyleFontControls);
}

void CKLNCtrlScrollingText::ConvertFilePath(const std::string& path) {
    if (!Screen) return;
    for (auto& f : Screen->Languages)
        if (f) f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_SCROLLTEXT_FILE", path));
}

std::string CKLNCtrlScrollingText::WrapHtml(const std::string& text) {
    if (UpperAscii(text).find("<HTML") != std::string::npos) return text;
    return "<html>\r\n" + text + "\r\n</html>";
}

std::string CKLNCtrlScrollingText::FileErrorText(int result, const std::string& path) {
    const char* tail;
    switch (result) {
    case kTextFileMissing: tail = "' could not be found."; break;
    case kTextFileCannotOpen: tail = "' could not be opened."; break;
    case kTextFileTooLarge: tail = "' is too large to read."; break;
    default: tail = "' could not be read."; break;
    }
    return "Error: The specified file: '" + path + tail;
}
