/*
 * Implements what the control types share: the common fields in archive and XML form, the lookup
 * of message texts, the life of one preview window with its font, and the moves of the control's
 * rectangle. A control is complete without a window; the setters store the value first and pass it
 * on only if a window exists. Window set-up stores the screen and the area offset before the host
 * is asked, because positions and notifications are worked out from them. The XML reader and
 * writer stop inside the Control element, so a subclass can handle its own children before leaving
 * it.
 */
#include "screens/KLNCtrlBase.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNScreenBase.h"
#include "screens/MessageStore.h"
#include "screens/ScreenXml.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNCtrlBase, CArchivable, VERSIONABLE_SCHEMA | 1)

CKLNCtrlBase::~CKLNCtrlBase() { ReleaseWindowAndFont(); }

void CKLNCtrlBase::Serialize(CArchive& ar) {
    // The order of these calls is the archive layout; swapping two of them would misread data
    // already stored.
    ar.Version();
    ar.Dword(Type);
    ar.Dword(ID);
    ar.Dword(Visible);
    ar.Dword(Enabled);
    ar.Dword(TabOrder);
}

bool CKLNCtrlBase::ReadXml(CXmlDocument& doc) {
    // The current child is tried first, so a caller stepping through several Control elements
    // reads the one it stands on instead of the first one again.
    if (doc.GetChildElementName() != "Control" && !FindChildFromFirst(doc, "Control")) return false;
    if (!doc.EnterElement()) return false;
    XmlReadInt(doc, "Type", &Type);
    XmlReadInt(doc, "ID", &ID);
    XmlReadInt(doc, "Visible", &Visible);
    XmlReadInt(doc, "Enabled", &Enabled);
    XmlReadInt(doc, "TabOrder", &TabOrder);
    if (FindChildFromFirst(doc, "Rect")) {
        auto attr = [&](const char* name) {
            return static_cast<int32_t>(XmlParseDecimalWrap(doc.GetChildAttribute(name)));
        };
        int32_t left = attr("Left"), top = attr("Top");
        Rect.left = left;
        Rect.top = top;
        // The sums run unsigned because a file may hold any number and signed overflow is
        // undefined. Left 10 with Width 75 gives right 85; an oversized width wraps.
        Rect.right = static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(attr("Width")));
        Rect.bottom = static_cast<int32_t>(static_cast<uint32_t>(top) + static_cast<uint32_t>(attr("Height")));
    }
    return true;
}

bool CKLNCtrlBase::ReadXmlLegacy(CXmlDocument& doc) {
    // The qualified call bypasses a subclass's ReadXml, so only the common fields are read and an
    // element that was entered is not left here.
    CKLNCtrlBase::ReadXml(doc);
    return true;
}

bool CKLNCtrlBase::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!AddChildAndEnter(doc, "Control")) return false;
    XmlWriteInt(doc, "Type", Type);
    XmlWriteInt(doc, "ID", ID);
    XmlWriteInt(doc, "Visible", Visible);
    XmlWriteInt(doc, "Enabled", Enabled);
    XmlWriteInt(doc, "TabOrder", TabOrder);
    if (withRect && doc.AddElement("Rect", nullptr, false, true)) {
        int child = doc.GetChildIndex();
        doc.SetAttributeIntAt(child, "Left", Rect.left);
        doc.SetAttributeIntAt(child, "Top", Rect.top);
        doc.SetAttributeIntAt(child, "Width", Rect.Width());
        doc.SetAttributeIntAt(child, "Height", Rect.Height());
    }
    return true;
}

bool CKLNCtrlBase::LeaveControl(CXmlDocument& doc) {
    doc.LeaveElement();
    return true;
}

void CKLNCtrlBase::SetVisible(int32_t visible) {
    Visible = visible;
    if (CPreviewWindow* w = GetControlWindow()) w->Show(visible != 0);
}

void CKLNCtrlBase::SetEnabled(int32_t enabled) {
    Enabled = enabled;
    if (CPreviewWindow* w = GetControlWindow()) w->Enable(enabled != 0);
}

bool CKLNCtrlBase::CreateControlWindow(void*, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint) {
    Screen = screen;
    AreaOffset = areaOffset;
    return true;
}

void CKLNCtrlBase::DestroyControlWindow() {}

void CKLNCtrlBase::Draw(void*, IScreenCanvas*, QVPoint) {}

CPreviewWindow* CKLNCtrlBase::GetControlWindow() const {
    // The window object can outlive its platform window; handing it out only while both exist lets
    // callers get by with a null test.
    return m_window && m_window->Exists() ? m_window.get() : nullptr;
}

bool CKLNCtrlBase::HandleMnemonic(char) { return false; }

void CKLNCtrlBase::LoadTexts(const MessageStore& store) {
    std::string id, def;
    if (!GetMessageIdAndDefault(id, def)) return;
    std::string text = ExpandControlText(store.GetMessage(id));
    // A text equal to the ID counts as no translation, and the default takes its place so that the
    // raw ID is not shown.
    if (text == id) text = def;
    SetText(text);
}

void CKLNCtrlBase::SetText(const std::string&) {}

void CKLNCtrlBase::AddDefaultMessages(CKLNScreenBase* screen) {
    if (!screen) return;
    std::string id, def;
    if (GetMessageIdAndDefault(id, def)) {
        screen->AddMessageToAllLanguages(id, def);
        SetText(def);
    } else {
        // Without a message ID nothing is added to the languages, but the control still gets its
        // default text.
        SetText(GetDefaultText());
    }
}

void CKLNCtrlBase::RemoveMessages(CKLNScreenBase* screen) {
    if (!screen) return;
    std::string id = GetMessageId();
    if (!id.empty()) screen->RemoveMessageFromAllLanguages(id);
}

bool CKLNCtrlBase::GetMessageIdAndDefault(std::string& id, std::string& defaultText) const {
    id = GetMessageId();
    defaultText = GetDefaultText();
    return !id.empty();
}

namespace {
std::string FillPattern(const std::string& pattern, int32_t item) {
    // A pattern without a percent sign, or a control without an item number, gives the pattern
    // back as it is.
    if (!pattern.empty() && pattern.find('%') != std::string::npos && item != kNoItemNumber)
        return FormatIdPattern(pattern, item);
    return pattern;
}
} // namespace

std::string CKLNCtrlBase::GetMessageId() const { return FillPattern(GetMessageIdPattern(Type), GetItemNumber()); }

std::string CKLNCtrlBase::GetScriptConstantName() const {
    return FillPattern(GetScriptConstantPattern(Type), GetItemNumber());
}

void CKLNCtrlBase::SetSelected(bool selected) {
    Selected = selected ? 1 : 0;
    // Deselecting ends here with the flag stored. Selecting goes on to send the control's address,
    // so the control must still exist when the receiver uses it.
    if (!selected || !Screen || !Screen->ParentWindow) return;
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost())
        host->PostWindowMessage(Screen->ParentWindow, kMsgControlSelected, reinterpret_cast<uintptr_t>(this), 0);
}

bool CKLNCtrlBase::IsOnCustomScreen() const {
    return Screen && (Screen->Type == kScreenCustom || Screen->Type == kScreenCustomProgress);
}

// Rect is kept relative to the area. Left 10, top 20 with an area offset of (5, 50) and an offset
// of (0, -30) gives left 15, top 40.
QVRect CKLNCtrlBase::GetDisplayRect(QVPoint offset) const { return Rect.Offset(AreaOffset).Offset(offset); }

void CKLNCtrlBase::SetRect(const QVRect& rect, QVPoint offset) {
    Rect = rect;
    if (CPreviewWindow* w = GetControlWindow(); w && Visible) w->Move(Rect.Offset(AreaOffset).Offset(offset));
    // The screen is told last, when Rect already holds the new value. A custom progress screen is
    // not told, although IsOnCustomScreen counts it as custom.
    if (Screen && Screen->Type == kScreenCustom) Screen->OnControlRectChanged(*this);
}

void CKLNCtrlBase::SetDisplayRect(const QVRect& rect, QVPoint offset) {
    // Reverses GetDisplayRect for a zero offset: a left edge of 15 with an area offset of 5 is
    // stored as 10.
    Rect = rect.Offset(-AreaOffset.x, -AreaOffset.y);
    if (CPreviewWindow* w = GetControlWindow(); w && Visible) w->Move(rect.Offset(-offset.x, -offset.y));
    if (Screen && Screen->Type == kScreenCustom) Screen->OnControlRectChanged(*this);
}

QVRect CKLNCtrlBase::GetScreenRect() const { return Screen ? Screen->GetScreenRect() : QVRect{}; }

bool CKLNCtrlBase::KeepInsideScreen(QVPoint offset) {
    QVRect b = GetScreenRect();
    // A null screen rectangle gives no bounds to fit into, so the control stays untouched.
    if (b.IsNull()) return false;
    QVRect r = GetDisplayRect({0, 0});
    int32_t w = r.Width(), h = r.Height();
    bool result;
    int32_t x = std::max(r.left, b.left);
    // On a screen from 0 to 500, a control at 450 and 100 wide moves to 400. One 600 wide would
    // land at -100, so it goes to 0 and shrinks to 500.
    if (x + w > b.right) {
        x = b.right - w;
        result = true;
        if (x < b.left) {
            x = b.left;
            w = b.right - b.left;
        }
    } else {
        // The top edge is tested here as well, because the vertical step below reports only an
        // overrun at the bottom.
        result = r.left < b.left || r.top < b.top;
    }
    int32_t y = std::max(r.top, b.top);
    if (y + h > b.bottom) {
        y = b.bottom - h;
        result = true;
        if (y < b.top) {
            y = b.top;
            h = b.bottom - b.top;
        }
    }
    // This runs even if nothing had to change, so a custom screen is notified in that case too.
    SetDisplayRect({x, y, x + w, y + h}, offset);
    return result;
}

void CKLNCtrlBase::SendCtrlMessage(CCtrlMessage& message) {
    if (Screen) Screen->OnCtrlMessage(&message);
}

void CKLNCtrlBase::MoveFocus(int32_t previous, void* window) {
    if (Screen) Screen->MoveFocus(previous, window);
}

void CKLNCtrlBase::MoveRadioSelection(int32_t key, void* window) {
    if (Screen) Screen->MoveRadioSelection(key, window);
}

bool CKLNCtrlBase::BeginWindow(CKLNScreenBase* screen, QVPoint areaOffset) {
    Screen = screen;
    AreaOffset = areaOffset;
    return screen != nullptr;
}

bool CKLNCtrlBase::MakeWindow(void* parent, QVPoint scrollOffset) {
    m_parentWindow = parent;
    IPreviewHost* host = qv::platform::GetServices().PreviewHost();
    if (host && Screen) m_window = host->CreateControlWindow(*this, *Screen, parent, scrollOffset);
    if (!m_window) {
        // The call is virtual, so on refusal a subclass can release what was prepared for the
        // window, such as its font.
        DestroyControlWindow();
        return false;
    }
    return true;
}

bool CKLNCtrlBase::SetUpControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                      QVPoint scrollOffset) {
    if (!BeginWindow(screen, areaOffset)) return false;
    // This must come before the font step: EnsureFontFrom keeps an existing font, so a subclass
    // that did not release it here would miss a change of style.
    DestroyControlWindow();
    EnsureFontFrom(screen, kStyleFontControls);
    return MakeWindow(parent, scrollOffset);
}

CQXFontObject* CKLNCtrlBase::EnsureFontFrom(const CKLNScreenBase* screen, int styleFont, bool boldDefault) {
    if (m_font && m_font->HasFont()) return m_font.get();
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return nullptr;
    // The font object stays after its font is deleted and is then filled again, so it can exist
    // here without a font.
    if (!m_font) m_font = fonts->CreateFontObject();
    if (!m_font) return nullptr;
    // The index is checked before the array is read. A style font that cannot be made falls
    // through to the default below.
    if (screen && screen->StyleData.CstFnts && styleFont >= 0 && styleFont < kStyleFontCount &&
        screen->StyleData.Fonts[static_cast<size_t>(styleFont)].CreateFont(m_font.get(), 0))
        return m_font.get();
    QXLogFont lf = fonts->GetDefaultGuiFont();
    // The bold 14 point form applies to the fallback only; a style font is taken as defined.
    if (boldDefault) {
        lf.Weight = 700;
        lf.Height = FontPointsToHeight(14);
    }
    return m_font->CreateAndKeep(lf) ? m_font.get() : nullptr;
}

void CKLNCtrlBase::ReleaseWindowAndFont() {
    if (m_window) {
        // A platform window that has already gone is not destroyed again; its object is dropped
        // either way.
        if (m_window->Exists()) m_window->Destroy();
        m_window.reset();
    }
    if (m_font) m_font->DeleteFont();
}
