#pragma once
// A longer text (type 3): plain text in an edit window or HTML in a
// browser window, given as the body message "IDS_CTRL_SCROLLTEXT_BODY_%02d"
// or loaded from the file whose path is the message
// "IDS_CTRL_SCROLLTEXT_FILE_%02d".
//
// XML form: the Control element with IsHTML, TextAlign, VertScroll,
// HorizScroll, RTLReadingOrder, Style, ReadOnly, SpecifyType, Variable; an
// old-style FilePath child is read (never written). Archive form: the base
// form, version DWORD 1, the eight numbers, Variable.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlScrollingText : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlScrollingText)
public:
    // GetWindowKind results.
    enum : int32_t { kWindowNone = -99, kWindowEdit = 1, kWindowBrowser = 2 };

    CKLNCtrlScrollingText() { Type = kCtrlScrollingText; }
    ~CKLNCtrlScrollingText() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    // Plain text: as the base, then the edit is read-only exactly while
    // disabled.
    void SetEnabled(int32_t enabled) override;
    // On a custom screen the control first takes its text from its
    // messages (or from the file they name).
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    // In design mode a visible HTML control shows its text again.
    void Draw(void* window, IScreenCanvas* dc, QVPoint offset) override;
    void SetText(const std::string& text) override;
    void AddDefaultMessages(CKLNScreenBase* screen) override;
    void RemoveMessages(CKLNScreenBase* screen) override;

    int32_t GetWindowKind() const;
    std::string GetFileMessageId() const;
    void ShowHtml(const std::string& text);
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen);
    // The legacy conversion of the screen reader: the old FilePath becomes
    // the message IDS_CTRL_SCROLLTEXT_FILE of every language of the screen.
    void SetScreen(CKLNScreenBase* screen) { Screen = screen; }
    void ConvertFilePath(const std::string& path);

    // The host's answer to the browser's document-complete event: a
    // pending specified text is shown and the window made visible as the
    // control is.
    void OnDocumentComplete();

    // A URL is a scheme of two or more characters (a letter, then letters,
    // digits, "+", "-" or ".") and a colon, so "C:\x" is a path. Gives the
    // scheme in lower case and, for the file scheme, the Windows path it
    // names (percent-decoded; "file:///C:/x", "file://C:\x",
    // "file://server/share/x"); false for a text that is no URL.
    static bool ParseUrl(const std::string& text, std::string& scheme, std::string& filePath);
    // False only for a file URL whose file does not exist (through the
    // drive map); paths and other URLs count as there.
    static bool UrlTargetExists(const std::string& text);

    // The text shown in a browser: wrapped in html tags unless it has them.
    static std::string WrapHtml(const std::string& text);
    // The text shown for a file that cannot be read (ReadTextFileLimited's
    // result).
    static std::string FileErrorText(int result, const std::string& path);

    int32_t IsHTML = 0;
    int32_t TextAlign = 0;
    int32_t VertScroll = 1;
    int32_t HorizScroll = 0;
    int32_t RTLReadingOrder = 0;
    int32_t Style = 1;
    int32_t ReadOnly = 0;
    int32_t SpecifyType = 1;
    std::string DisplayText;
    std::string Variable;
    std::string FilePath;
    int32_t HasFilePath = 0;
    int32_t HtmlPending = 0;
};
