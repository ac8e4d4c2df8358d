#pragma once
// The base of every wizard screen: type, name, banner layout, look,
// controls, event scripts and, per language, the screen's texts, with the
// message helpers the controls call and the control-ID constants that the
// script editor offers.
//
// Window work (layout, drawing, control windows, focus moves, preview
// pictures) is reached through virtual hooks that the screen types and the
// designer fill in; the base keeps the data they work on.

#include "core/ImageFileLoader.h"
#include "core/QXEvent.h"
#include "core/RuntimeClass.h"
#include "screens/Geometry.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNLanguageFile.h"
#include "screens/MessageStore.h"
#include "screens/StyleData.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CCtrlMessage;
class CSessionVarManager;
class CXmlDocument;
class IScreenCanvas;

// Screen type codes.
enum ScreenType : uint32_t {
    kScreenStaticText = 100,
    kScreenScrollingText = 105,
    kScreenSelectInstallFolder = 110,
    kScreenSelectShortcutFolder = 115,
    kScreenEditFields = 120,
    kScreenLicenseAgreement = 125,
    kScreenProgressBars = 130,
    kScreenRadioButtons = 135,
    kScreenComboBoxes = 140,
    kScreenSelectPackages = 145,
    kScreenCheckBoxes = 150,
    kScreenScrollingTextProgress = 155,
    kScreenListBox = 160,
    kScreenButtons = 165,
    kScreenCustom = 170,
    kScreenCustomProgress = 175,
    kScreenTypeNone = 0xFFFFFFFFu,
};

// One entry of the control-ID constants: a kind ("Button",
// "PackageCategory", ...) and a constant name.
class CControlIdConstant {
public:
    CControlIdConstant(std::string kind, std::string name) : Kind(std::move(kind)), Name(std::move(name)) {}
    std::string Kind;
    std::string Name;
};

using CKLNControlList = std::vector<std::unique_ptr<CKLNCtrlBase>>;
using CControlIdConstantList = std::list<std::unique_ptr<CControlIdConstant>>;

class CKLNScreenBase : public CArchivable {
    DECLARE_SERIAL(CKLNScreenBase)
public:
    CKLNScreenBase();
    ~CKLNScreenBase() override;
    CKLNScreenBase(const CKLNScreenBase&) = delete;
    CKLNScreenBase& operator=(const CKLNScreenBase&) = delete;

    // ---- Virtual operations.
    // Archive form: version DWORD 1, Type, Name, BannerStyle, TemplateName,
    // OverrideProjTheme, LastEventTab, LastPropertyPage (both 0 while a
    // build runs), the controls, events and languages as object lists, the
    // style data.
    void Serialize(CArchive& ar) override;
    // Back to a new screen of the class (the style stays).
    virtual void InitNew();
    // Destroys the control windows, deletes every control, event and language.
    virtual void Clear();
    // Divides the screen into banner, body, control area and footer, makes
    // the header fonts and puts the controls into design mode when laid
    // out into a given rectangle. A parent that is no window changes
    // nothing.
    virtual void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t extra);
    // Background, areas, then every control; the first paint sorts the
    // controls by TabOrder.
    virtual void DrawScreen(void* window, IScreenCanvas* dc, QVPoint offset);
    // Hands the "On Ctrl Message" event, with the message as its arguments,
    // to the preview.
    virtual void OnCtrlMessage(CCtrlMessage* message);
    virtual void DestroyControlWindows();
    virtual void CreateDefaultEvents();
    // Sets the three screen messages in a list of messages.
    virtual void AddDefaultMessages(CKLNMessageList* list);
    // A focused standard button (100 to 103) is the default push button;
    // else the first visible and enabled one of Next, Cancel, Back, Help.
    virtual void UpdateDefaultButton();
    // The Screen element (the current child, else the first Screen child):
    // false without it, its Type or its Name. Events, controls and (when
    // asked) languages are replaced only when their element is there.
    virtual bool ReadXml(CXmlDocument& doc, bool readLanguages);
    // Adds a Screen child: Type, Name, BannerStyle, TemplateName,
    // OverrideProjTheme, StyleData, the type's own elements, Events,
    // Controls (without rectangles) and, when asked, Languages.
    virtual bool WriteXml(CXmlDocument& doc, bool writeLanguages);
    virtual bool ReadTypeXml(CXmlDocument& doc);
    virtual bool WriteTypeXml(CXmlDocument& doc) const;
    virtual void PruneItemMessages();
    virtual void EnsureItemMessages();
    // Expands the name, the event scripts and every message text.
    virtual void ExpandSessionVariables(const CSessionVarManager& vars);

    // Hooks of the screen types: a control's rectangle changed (custom
    // screens keep a placement record of each control), and the session
    // variable a checked radio button reports to (radio-button screens).
    virtual void OnControlRectChanged(CKLNCtrlBase& control);
    virtual bool GetPreviewVariableName(std::string& name) const;

    // ---- Preview windows, focus and pictures (KLNScreenBasePreview.cpp).
    // Every control makes its window, in TabOrder (equal TabOrders keep
    // list order), so that the windows' tab order follows it.
    virtual void CreateControlWindows(void* parent, QVPoint areaOffset, QVPoint scrollOffset);
    // Tab (Shift+Tab with previous set) from the window: a radio group is
    // left as a whole and entered at its checked button.
    virtual void MoveFocus(int32_t previous, void* window);
    // An arrow key on a radio button checks the next (left and up: the
    // previous) radio button and reports it with a "Checked" message.
    virtual void MoveRadioSelection(int32_t key, void* window);
    // Converts the banner and body pictures into the preview folder, to the
    // screen's size, and loads them; ImagesLoaded becomes 1 (pictures that
    // fail stay empty).
    virtual void LoadPreviewImages();
    // Frees the three pictures; ImagesLoaded becomes 0.
    virtual void FreePreviewImages();
    // The parts of DrawScreen (every rectangle shifted by the offset).
    void DrawAreas(void* window, IScreenCanvas* dc, QVPoint offset);
    void DrawHeaderSeparator(void* window, IScreenCanvas* dc, QVPoint offset);
    void DrawFooterSeparator(void* window, IScreenCanvas* dc, QVPoint offset);
    void DrawHeaderTexts(void* window, IScreenCanvas* dc, QVPoint offset);
    // The painting colours of the style (custom colours or the system's).
    uint32_t GetScreenBackgroundColor() const;
    uint32_t GetTopBannerColor() const;
    uint32_t GetFooterColor() const;
    uint32_t GetHeaderTextColor() const;
    uint32_t GetSeparatorDarkColor() const;
    uint32_t GetSeparatorLightColor() const;
    // The parent a layout may work in: a window of the preview host.
    static bool IsLayoutWindow(void* parent);
    // Stable ascending sort of the control list by TabOrder.
    void SortControlsByTabOrder();
    // The folder the preview's pictures are converted into.
    static std::string GetPreviewImageFolder();

    // ---- Other operations.
    // A number no other screen object of this run had or will have, given
    // at construction and never stored: caches of rendered screens key on
    // it, since a new screen may take the address of a deleted one.
    uint64_t GetSerial() const { return m_serial; }
    std::string GetTypeName() const { return ScreenTypeName(Type); }
    static std::string ScreenTypeName(uint32_t type);
    CKLNControlList& GetControlList() { return Controls; }
    void* GetParentWindow() const { return ParentWindow; }
    QVRect GetControlArea() const { return ControlArea; }
    // ScreenRect with its right and bottom edges set from the style's size
    // when that is not 0.
    QVRect GetScreenRect();
    CKLNCtrlBase* FindControlById(int32_t id) const;
    // Compared ignoring case.
    CQXEvent* FindEvent(const std::string& name) const;
    void AddDefaultEvent(const std::string& name, const std::string& args, const std::string& script);
    void RemoveEventsNotIn(const std::vector<std::string>& names);
    // Appends the message to every language that lacks it; existing texts stay.
    void AddMessageToAllLanguages(const std::string& id, const std::string& text);
    // Removes the first message with that ID from every language.
    void RemoveMessageFromAllLanguages(const std::string& id);
    // Sets a session variable of the open project for the preview.
    void SetPreviewVariable(const std::string& name, const std::string& value);

    void LoadControlIdConstants();
    void AddControlConstant(const CKLNCtrlBase* control, CXmlDocument& doc);
    void RemoveControlConstant(const CKLNCtrlBase* control, CXmlDocument& doc);
    const CControlIdConstantList* GetControlIdConstants() const { return ControlIdConstants.get(); }

    // ---- Bounded item lists of the screen types with item slots.
    // Reads countName (from the first child) and then the elements
    // itemPattern filled with 0, 1, ... (each searched after the one found
    // before) into order. A count outside 0..slots is cut to it and an entry
    // outside 0..maxIndex is dropped, each with a warning, so that the first
    // count entries are always valid. A missing element leaves its entry.
    static void ReadItemOrderXml(CXmlDocument& doc, const std::string& countName, const std::string& itemPattern,
                                 int32_t* order, int32_t slots, int32_t& count, int32_t maxIndex);
    static void WriteItemOrderXml(CXmlDocument& doc, const std::string& countName, const std::string& itemPattern,
                                  const int32_t* order, int32_t slots, int32_t count);
    // The count and the first count entries, each a DWORD. Loading fails the
    // archive (BadData) on a count outside 0..slots or an entry outside
    // 0..maxIndex; the fields are then unchanged.
    static void SerializeItemOrder(CArchive& ar, int32_t* order, int32_t slots, int32_t& count, int32_t maxIndex);

    // ---- Fields.
    uint32_t Type = kScreenTypeNone;
    std::string TemplateName;
    std::string Name;
    int32_t BannerStyle = 2;
    CKLNControlList Controls;
    CQXEventList Events;
    CKLNLanguageFileList Languages;
    int32_t OverrideProjTheme = 0;
    CStyleData StyleData;
    MessageStore MsgStore;
    int32_t ImagesLoaded = 0;
    void* FocusWindow = nullptr;
    int32_t LastPropertyPage = 0;
    int32_t LastEventTab = 0;
    std::unique_ptr<CControlIdConstantList> ControlIdConstants;
    QVRect BannerRect;
    QVRect FooterRect;
    QVRect BodyRect;
    QVRect ControlArea;
    QVRect ScreenRect;
    std::unique_ptr<CQXFontObject> TitleFont;
    std::unique_ptr<CQXFontObject> SubtitleFont;
    CImageFileLoader TopBannerImage;
    CImageFileLoader SideBannerImage;
    CImageFileLoader BodyImage;
    void* ParentWindow = nullptr;
    int32_t SortPending = 1;
    std::unique_ptr<CQXFontObject> PlainFont;
    int32_t RTL = 0;

private:
    void InitNewBase();
    void ClearBase();

    uint64_t m_serial;
};

// The kind name of a control type in the control-ID constants; "NOT_FOUND"
// for a type without one.
std::string GetControlKindName(int32_t type);
// The Name of the first Constant of the document's Constants element whose
// Value equals the ID; "NOT_FOUND" when none does.
std::string FindControlConstantName(int32_t id, CXmlDocument& doc);

// The text with the open project's session variables expanded.
std::string ExpandScreenText(const std::string& text);

// Sets, in a list of messages, the first message with that ID to the text,
// or appends one; nothing without a list.
void SetOrAddMessage(CKLNMessageList* list, const std::string& id, const std::string& text);

// Hands an event script to the services' preview host; without a host
// nothing happens.
void RunPreviewEventScript(const std::string& displayName, const std::string& argPrefix, const std::string& script);

// Makes a screen of the class of a type code; nullptr for a code without a
// class.
std::unique_ptr<CKLNScreenBase> CreateScreenByType(uint32_t type);

// Makes a control of the class of a type code; nullptr for 8, 9, 13 and
// every code without a class.
std::unique_ptr<CKLNCtrlBase> CreateControlByType(int32_t type);
