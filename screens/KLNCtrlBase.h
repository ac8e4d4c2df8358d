#pragma once
// The base of every control placed on a wizard screen. A control is data
// (the Control element and an archive form), text identity (its ID and type
// give an item number, the item number a message ID and a script constant)
// and, while the screen is shown, one preview window made through the
// preview host.
//
// XML form: <Control> with Type, ID, Visible, Enabled, TabOrder and, when
// asked, an empty Rect with the attributes Left, Top, Width and Height; the
// subclass adds its children and the element is left at the end.
// Archive form: version DWORD 1, Type, ID, Visible, Enabled, TabOrder
// (DWORDs); each subclass appends its own form, beginning with its own
// version word.

#include "core/QXFont.h"
#include "core/RuntimeClass.h"
#include "screens/ControlTypes.h"
#include "screens/Geometry.h"
#include "screens/PreviewHost.h"
#include "screens/StyleData.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CCtrlMessage;
class CKLNScreenBase;
class CXmlDocument;
class MessageStore;

class CKLNCtrlBase : public CArchivable {
    DECLARE_SERIAL(CKLNCtrlBase)
public:
    CKLNCtrlBase() = default;
    ~CKLNCtrlBase() override;
    CKLNCtrlBase(const CKLNCtrlBase&) = delete;
    CKLNCtrlBase& operator=(const CKLNCtrlBase&) = delete;

    // ---- Virtual operations.
    void Serialize(CArchive& ar) override;
    // Reads the common fields of the current child when it is a Control
    // element, else of the first Control child, and stays inside it; false
    // (without moving) when there is none.
    virtual bool ReadXml(CXmlDocument& doc);
    // The reader for controls of projects saved by version 3.7.0.0 or older.
    virtual bool ReadXmlLegacy(CXmlDocument& doc);
    // Adds a Control child, writes the common fields and stays inside it.
    virtual bool WriteXml(CXmlDocument& doc, bool withRect) const;
    virtual void SetVisible(int32_t visible);
    virtual void SetEnabled(int32_t enabled);
    // Stores the screen and area offset; the subclasses then make their
    // window. True when a window was made (the base makes none and says so).
    virtual bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset);
    virtual void DestroyControlWindow();
    virtual void Draw(void* window, IScreenCanvas* dc, QVPoint offset);
    // The window while its platform window exists.
    virtual CPreviewWindow* GetControlWindow() const;
    virtual bool HandleMnemonic(char key);
    virtual QVSize GetDefaultSize() const { return DefaultSizeForType(Type); }
    virtual QVSize GetMinimumSize() const { return {10, 10}; }
    virtual void LoadTexts(const MessageStore& store);
    virtual void SetText(const std::string& text);
    virtual void AddDefaultMessages(CKLNScreenBase* screen);
    virtual void RemoveMessages(CKLNScreenBase* screen);
    virtual std::string GetDefaultText() const { return DefaultTextForType(Type, ID); }
    virtual bool GetMessageIdAndDefault(std::string& id, std::string& defaultText) const;
    virtual std::string GetMessageId() const;
    // The rectangle of the window in the window that shows the screen.
    virtual QVRect GetWindowRect(QVPoint scrollOffset) const { return GetDisplayRect(scrollOffset); }

    // ---- Other operations.
    int32_t GetType() const { return Type; }
    int32_t GetID() const { return ID; }
    void SetID(int32_t id) { ID = id; }
    int32_t GetItemNumber() const { return ItemNumberFromId(Type, ID); }
    int32_t GetFirstId() const { return FirstIdOfType(Type); }
    std::string GetScriptConstantName() const;
    std::string GetTypeDisplayName() const { return TypeDisplayName(Type); }
    bool IsSelected() const { return Selected != 0; }
    // Stores the flag; selecting tells the screen's parent window.
    void SetSelected(bool selected);
    bool IsDesignMode() const { return DesignMode != 0; }
    void SetDesignMode(bool on) { DesignMode = on ? 1 : 0; }
    void SetRTL(bool on) { RTL = on ? 1 : 0; }
    // The owning screen is a custom screen (type 170 or 175).
    bool IsOnCustomScreen() const;
    QVRect GetRect() const { return Rect; }
    // Rect moved by the area offset and then by offset.
    QVRect GetDisplayRect(QVPoint offset) const;
    void SetRect(const QVRect& rect, QVPoint offset);
    void SetDisplayRect(const QVRect& rect, QVPoint offset);
    QVRect GetScreenRect() const;
    // Moves and shrinks the control into the screen rectangle; true when
    // it had to.
    bool KeepInsideScreen(QVPoint offset);
    void SendCtrlMessage(CCtrlMessage& message);
    // Hand the preview's keyboard moves to the screen (previous set: Shift+Tab).
    void MoveFocus(int32_t previous, void* window);
    void MoveRadioSelection(int32_t key, void* window);
    CKLNScreenBase* GetScreen() const { return Screen; }

    // ---- Fields.
    int32_t Type = 0;
    int32_t ID = 0;
    int32_t Visible = 1;
    int32_t Enabled = 1;
    int32_t TabOrder = 0;
    QVRect Rect;
    int32_t Selected = 0;
    int32_t DesignMode = 0;
    QVPoint AreaOffset;
    int32_t RTL = 0;
    CKLNScreenBase* Screen = nullptr;

protected:
    // Leaves the Control element a subclass reader or writer ends in.
    static bool LeaveControl(CXmlDocument& doc);
    // Window creation in steps: BeginWindow stores the screen and the area
    // offset (false without a screen); MakeWindow asks the host for the
    // window (on refusal DestroyControlWindow runs and the result is false).
    bool BeginWindow(CKLNScreenBase* screen, QVPoint areaOffset);
    bool MakeWindow(void* parent, QVPoint scrollOffset);
    // The set-up most control types share: BeginWindow, DestroyControlWindow,
    // the control font of the style, then MakeWindow. False without a screen
    // or a window.
    bool SetUpControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset);
    // The font rule: an existing font is kept; else the style's control
    // font when the style uses custom fonts and it can be made; else the
    // default GUI font. Returns the font, or nullptr without font services.
    CQXFontObject* EnsureFontFrom(const CKLNScreenBase* screen, int styleFont, bool boldDefault = false);
    // Deletes the window object (after destroying its platform window) and
    // the font.
    void ReleaseWindowAndFont();

    std::unique_ptr<CPreviewWindow> m_window;
    std::unique_ptr<CQXFontObject> m_font;
    void* m_parentWindow = nullptr;
};
