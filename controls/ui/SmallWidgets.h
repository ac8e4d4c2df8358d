#pragma once
// Small widgets: the validation error collector (one warning prompt), a
// bold static, an image preview window, a button with a drop-down arrow
// zone (message 1911 to its parent) and the button beside a read-only edit
// that offers to edit its value in all selected files.

#include "controls/ui/ImageButton.h"
#include "core/ImageObject.h"

#include <wx/font.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxTextCtrl;

class CValidationErrorList {
public:
    explicit CValidationErrorList(wxWindow* parent = nullptr);
    void AddError(const std::string& field, const std::string& error);
    // One prompt, caption "Data Validation Error", warning icon; nothing
    // without errors.
    void ShowErrors();
    std::string GetText() const;

private:
    wxWindow* m_parent;
    std::vector<std::pair<std::string, std::string>> m_errors;
};

class CBoldStatic : public wxStaticText {
public:
    CBoldStatic(wxWindow* parent, int id, const std::string& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

private:
    wxFont m_font;
};

class CImagePreviewWnd : public wxWindow {
public:
    CImagePreviewWnd(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // Reads the picture at the image path (Windows form), resized to the
    // client area; loaded stays 0 when it cannot be read.
    void LoadImage();
    // What a paint draws, into any context.
    void PaintTo(wxDC& dc);

    std::string m_strImagePath;
    int m_bFrame = 1;
    int m_bLoaded = 0;
    const CImageObject* GetImage() const { return m_image.get(); }

private:
    std::unique_ptr<CImageObject> m_image;
};

class CDropArrowButton : public CThemedImageButton {
public:
    static constexpr uint32_t kMsgDropArrow = 1911;

    CDropArrowButton(wxWindow* parent, int id, const std::string& caption = std::string(),
                     uint32_t templateStyle = kBsPushButton, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    int m_nArrowZoneWidth = 15;
    int m_bDownArrow = 0;

protected:
    void DrawTheBitmap(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                       bool disabled) override;
    void DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed, bool disabled) override;

private:
    void OnLeftUpZone(wxMouseEvent& e);
};

class CMultiEditButton : public CThemedImageButton {
public:
    // The linked edit, when given, becomes read-only and shows "Start".
    CMultiEditButton(wxWindow* parent, int id, wxTextCtrl* linkedEdit = nullptr,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetValue(const std::string& text);
    // 0 puts the stored value back into the edit.
    void RestoreValue(int flag);
    const std::string& GetStoredValue() const { return m_strValue; }

private:
    wxTextCtrl* m_pEdit;
    std::string m_strValue;
};
