#pragma once
// Our items of the property grid: the text item with its own in-place edit
// (the edit's context menu, shortcuts and Lua escaping), the number item
// with a spin button, the colour item ("#RRGGBB" with a swatch and the
// colour dialog) and the font item ("%s; %ipt" with our font dialog).

#include "controls/GridItemValues.h"
#include "controls/ui/ContextMenuEdit.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQXFont;
class CKLNXTPPropertyGridItem;

// To the grid window after a button-driven change of a text item; the
// first value points at the text (double quotes trimmed), for the call.
inline constexpr uint32_t kMsgGridItemChanged = 1147;

// The in-place edit of a text item.
class CKLNXTPPropertyGridInplaceEdit : public CContextMenuEdit {
public:
    CKLNXTPPropertyGridInplaceEdit();
    void SetItem(CKLNXTPPropertyGridItem* item) { m_item = item; }
    void SetLuaEscaping(bool on) { m_luaEscaping = on; }
    bool GetLuaEscaping() const { return m_luaEscaping; }
    bool RunCommand(int id) override;

protected:
    bool IsInPlaceGrid() const override { return true; }
    void AfterInsertDialog() override;

private:
    CKLNXTPPropertyGridItem* m_item = nullptr;
};

class CKLNXTPPropertyGridItem : public wxStringProperty {
public:
    CKLNXTPPropertyGridItem(const std::string& caption, const std::string& value, std::string* bound = nullptr);

    int32_t m_nType = -1;  // 1: no File Path insert; 2: button-driven changes
    int32_t m_bOwnEdit = 1;
    int32_t m_bLuaEscaping = 0;
    int32_t m_bButtonPressed = 0;

    // A button at the right of the value (before the item is edited).
    void SetHasButton(bool on) { m_hasButton = on; }
    // What the owner does on a button press (the grid's own handling).
    std::function<void(CKLNXTPPropertyGridItem&)> onButton;

    // With choices the row has a drop-down button offering them; the value
    // stays editable text. Type 3 ("multiline") has a button that does
    // nothing.
    void SetChoiceList(std::vector<std::string> choices);
    const std::vector<std::string>& GetChoiceList() const { return m_choices; }
    // Takes the choice as the user's change; false for an index out of range.
    bool ChooseFromList(size_t index);
    // Picks the choice the drop-down button offers: an index, or -1 for
    // none. Unset, a menu under the button asks the user.
    std::function<int(CKLNXTPPropertyGridItem&)> pickChoice;

    // The value changed by the user: set, the grid's owner told, and after a
    // button press the grid window gets message 1147.
    virtual void OnValueChanged(const std::string& text);
    void OnInplaceButtonDown();

    CKLNXTPPropertyGridInplaceEdit& GetInplaceEdit() { return m_edit; }
    std::string GetText() const;

    // Called by the editor with its new text control.
    void AttachEdit(wxWindow* control);

    const wxPGEditor* DoGetEditorClass() const override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& e) override;
    void OnSetValue() override;

private:
    void DropDownChoices();

    bool m_hasButton = false;
    std::vector<std::string> m_choices;
    std::string* m_bound;
    CKLNXTPPropertyGridInplaceEdit m_edit;
};

class CKLNXTPPropertyGridItemNumberSpin : public wxIntProperty {
public:
    CKLNXTPPropertyGridItemNumberSpin(const std::string& caption, int32_t number, int32_t* bound = nullptr);

    int32_t m_nMin = 0;  // 0: no limit on that side
    int32_t m_nMax = 0;

    void SetNumber(int32_t number);
    int32_t GetNumber() const { return m_number; }
    // A step of the spin: clamped, set, and the owner told.
    void SpinBy(int32_t delta);
    void Reset();

    const wxPGEditor* DoGetEditorClass() const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
    void OnSetValue() override;

private:
    int32_t m_number = 0;
    int32_t* m_bound;
};

class CQXPropertyGridItemColor : public wxStringProperty {
public:
    // Colours are 0x00BBGGRR.
    CQXPropertyGridItemColor(const std::string& caption, uint32_t color, uint32_t* bound = nullptr);

    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    void BindColor(uint32_t* bound);
    // The colour dialog; true when a different colour was chosen.
    bool ChooseColor(wxWindow* parent);

    const wxPGEditor* DoGetEditorClass() const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
    void OnSetValue() override;
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& data) override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& e) override;

private:
    uint32_t m_color = 0;
    uint32_t* m_bound = nullptr;
};

class CQXPropertyGridItemFont : public wxStringProperty {
public:
    CQXPropertyGridItemFont(const std::string& caption, CQXFont* font);
    void SetFontPointer(CQXFont* font);
    // Our font dialog; true on OK (the font and the text then changed).
    bool ChooseFont(wxWindow* parent);

    const wxPGEditor* DoGetEditorClass() const override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& e) override;

private:
    CQXFont* m_font;
};

// Colour values of the grid items and 0x00BBGGRR.
GridColor GridColorOf(uint32_t colorref);
uint32_t ColorRefOf(const GridColor& color);
