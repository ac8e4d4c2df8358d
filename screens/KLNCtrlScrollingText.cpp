/*
 * Shows a long text, either in a plain edit window or, when IsHTML is set, in a browser window.
 * CreateControlWindow picks the source: the control's own message, or a file named by a second
 * message. For browser text it first loads a blank page, and OnDocumentComplete then fills in
 * DisplayText. SetText serves later changes and, in browser mode with SpecifyType other than 1,
 * treats its text as a URL if it parses as one. The helpers near the end turn file URLs into
 * Windows paths so that a missing target can be noticed before navigating.
 */
#include "screens/KLNCtrlScrollingText.h"

#include "core/Archive.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "screens/KLNScreenBase.h"

namespace {
constexpr const char* kBlankPage = "about:blank";
} // namespace

IMPLEMENT_SERIAL(CKLNCtrlScrollingText, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlScrollingText::~CKLNCtrlScrollingText() { CKLNCtrlScrollingText::DestroyControlWindow(); }

// No names are passed, so the position of each call is the format; FilePath and HasFilePath are
// not part of it.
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
    // HasFilePath records that the element held a path; WriteXml does not write FilePath back.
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
    // A browser window has no read-only switch here, so only the edit window gets one.
    if (!IsHTML)
        if (CPreviewWindow* w = GetControlWindow()) w->SetReadOnly(enabled == 0);
}

bool CKLNCtrlScrollingText::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                                QVPoint scrollOffset) {
    if (!BeginWindow(screen, areaOffset) || !parent) return false;
    DestroyControlWindow();
    // On a custom screen the message store overrides whatever DisplayText and FilePath held
    // before.
    if (IsOnCustomScreen()) {
        DisplayText = ExpandControlText(screen->MsgStore.GetMessage(GetMessageId()));
        if (SpecifyType == 0) {
            FilePath = ExpandControlText(screen->MsgStore.GetMessage(GetFileMessageId()));
            std::string text;
            int rc = ReadTextFileLimited(FilePath, text);
            // A failed read puts the error sentence into DisplayText, so the user sees it inside
            // the control instead of an empty box.
            DisplayText = rc == kTextFileRead ? ExpandControlText(text) : FileErrorText(rc, FilePath);
        }
        SetText(DisplayText);
    }
    if (IsHTML) {
        if (!MakeWindow(parent, scrollOffset)) return false;
        if (!DesignMode) SetEnabled(Enabled);
        if (SpecifyType == 1) {
            // The text follows once the blank page is complete.
            HtmlPending = 1;
            // HtmlPending has to be set before this call: a completion that arrives while it runs
            // would otherwise be ignored and the page stay blank.
            m_window->Navigate(kBlankPage);
        } else if (!DesignMode) {
            // Only a file URL can fail this test; other addresses are opened without a check.
            m_window->Navigate(UrlTargetExists(FilePath) ? FilePath : kBlankPage);
        } else {
            m_window->Navigate(kBlankPage);
            DisplayText = "Control will display: " + FilePath;
            ShowHtml(DisplayText);
        }
        return true;
    }
    EnsureFont(screen);
    if (!MakeWindow(parent, scrollOffset)) return false;
    m_window->SetText(DisplayText);
    SetVisible(Visible);
    return true;
}

void CKLNCtrlScrollingText::DestroyControlWindow() { ReleaseWindowAndFont(); }

void CKLNCtrlScrollingText::Draw(void*, IScreenCanvas*, QVPoint) {
    // Repaints only the design-mode browser text; the canvas and offset are not used.
    if (DesignMode && IsHTML && Visible && GetControlWindow()) ShowHtml(WrapHtml(DisplayText));
}

// DisplayText is stored in each case, but FilePath changes only when the browser is really sent to
// the new address.
void CKLNCtrlScrollingText::SetText(const std::string& text) {
    DisplayText = text;
    CPreviewWindow* w = GetControlWindow();
    if (!w) return;
    if (!IsHTML) {
        w->SetText(text);
    } else if (SpecifyType == 1) {
        ShowHtml(WrapHtml(text));
    } else {
        // A path or an address.
        std::string scheme, file;
        if (!ParseUrl(text, scheme, file)) {
            ShowHtml(text);
        } else if (scheme != "file" || UrlTargetExists(text)) {
            FilePath = text;
            w->Navigate(text);
        } else {
            w->Navigate("");
        }
    }
}

void CKLNCtrlScrollingText::OnDocumentComplete() {
    if (!HtmlPending) return;
    // Cleared before ShowHtml, so that a completion caused by showing the text does not start the
    // same work again.
    HtmlPending = 0;
    ShowHtml(WrapHtml(DisplayText));
    SetVisible(Visible);
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes only a '%' followed by two hex digits: "a%20b" becomes "a b", while "%4" or "%zz" stays
// as written. HexValue returns -1 for other characters, which makes the test fail.
std::string PercentDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexValue(s[i + 1])) >= 0 && (lo = HexValue(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool StartsWithDrive(const std::string& s) { return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':'; }

// The Windows path of a file URL's part after "file:".
std::string FileUrlPath(std::string rest) {
    // The query and fragment are cut before decoding, so an encoded "%23" remains a '#' in the
    // file name.
    const size_t end = rest.find_first_of("?#");
    if (end != std::string::npos) rest.erase(end);
    rest = PercentDecode(rest);
    for (char& c : rest)
        if (c == '/') c = '\\';
    // The number of leading slashes decides the kind of path. "///C:/My%20Docs/a.txt" has three
    // and gives "C:\My Docs\a.txt".
    size_t slashes = 0;
    while (slashes < rest.size() && rest[slashes] == '\\') ++slashes;
    std::string tail = rest.substr(slashes);
    // The drive test lets "//C:/a.txt" through as a local path. "//server/share/a" gives
    // "\\server\share\a", and "//localhost/C:/a" gives "C:\a".
    if (slashes == 2 && !StartsWithDrive(tail)) {
        // file://host/path: the local host names this machine, any other a share.
        const size_t cut = tail.find('\\');
        const std::string host = tail.substr(0, cut);
        if (qv::platform::EqualsNoCase(host, "localhost")) {
            tail = cut == std::string::npos ? std::string() : tail.substr(cut + 1);
            return tail;
        }
        return "\\\\" + tail;
    }
    if (StartsWithDrive(tail) || slashes == 0) return tail;
    // Four or more slashes mean a share, so "////server/share" gives "\\server\share"; one or
    // three without a drive give a path from the root, as "/dir/a" gives "\dir\a".
    return (slashes >= 4 ? "\\\\" : "\\") + tail;
}

// A decoded "%00" would cut the path short: such a file is never there.
bool FileExists(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos && qv::platform::PathExists(path);
}

} // namespace

// Leaves both outputs untouched when it returns false. On success filePath is filled only for the
// "file" scheme and is empty for others.
bool CKLNCtrlScrollingText::ParseUrl(const std::string& text, std::string& scheme, std::string& filePath) {
    const size_t colon = text.find(':');
    // A scheme needs at least two characters, so the drive in "C:\a.txt" is not taken for one.
    if (colon == std::string::npos || colon < 2 || !IsAsciiLetter(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    scheme = qv::platform::ToLowerAscii(text.substr(0, colon));
    filePath = scheme == "file" ? FileUrlPath(text.substr(colon + 1)) : std::string();
    return true;
}

// True means no reason to hold back: text that is no URL and schemes other than "file" pass
// without a look at the disk.
bool CKLNCtrlScrollingText::UrlTargetExists(const std::string& text) {
    std::string scheme, file;
    if (!ParseUrl(text, scheme, file) || scheme != "file") return true;
    return FileExists(file);
}

void CKLNCtrlScrollingText::AddDefaultMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::AddDefaultMessages(screen);
    if (screen) screen->AddMessageToAllLanguages(GetFileMessageId(), "");
}

// Removes the file message that AddDefaultMessages adds; the two must name the same id.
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

// Appends an entry to each language present, without looking for an older one with the same id.
void CKLNCtrlScrollingText::ConvertFilePath(const std::string& path) {
    if (!Screen) return;
    for (auto& f : Screen->Languages)
        if (f) f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_SCROLLTEXT_FILE", path));
}

std::string CKLNCtrlScrollingText::WrapHtml(const std::string& text) {
    // The search is on an upper-case copy and leaves out the closing '>', so "<html lang=...>"
    // also counts as a full page and is not wrapped twice.
    if (UpperAscii(text).find("<HTML") != std::string::npos) return text;
    return "<html>\r\n" + text + "\r\n</html>";
}

// Each tail starts with the quote that closes the path, and an unlisted result falls back to
// "could not be read".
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
