#pragma once
// Our font dialog: face, style, size, the effects with the Anti-alias
// check, and the script, with the system font dialog's control ids.

#include "controls/ui/QVDialog.h"
#include "core/QXFont.h"

#include <cstdint>

class wxCheckBox;
class wxComboBox;
class wxStaticText;

// Flags of the dialog, with the Windows values.
enum : uint32_t { kCfScreenFonts = 0x1, kCfEffects = 0x100, kCfTtOnly = 0x40000 };

class CQXFontDialog : public CQVDialog {
public:
    enum {
        IDD = 221,
        IDC_FACE_LABEL = 1088, IDC_FACE = 1136, IDC_STYLE_LABEL = 1089, IDC_STYLE = 1137,
        IDC_SIZE_LABEL = 1090, IDC_SIZE = 1138, IDC_EFFECTS = 1072, IDC_STRIKEOUT = 1040,
        IDC_UNDERLINE = 1041, IDC_ANTIALIAS = 1700, IDC_SCRIPT_LABEL = 1094, IDC_SCRIPT = 1140,
        IDC_SAMPLE_GROUP = 1073, IDC_SAMPLE = 1092, IDC_APPLY = 1026, IDC_HELP = 1038,
        IDC_COLOR_LABEL = 1091, IDC_COLOR = 1139, IDC_1093 = 1093,
    };

    CQXFontDialog(const QXLogFont& font, uint32_t flags, wxWindow* parent);

    int32_t m_bAntiAlias = 1;
    int32_t m_bShowAntiAlias = 1;

    // The font as chosen (the one given until OK).
    const QXLogFont& GetLogFont() const { return m_font; }
    int32_t GetPointSize() const;

    wxComboBox* GetFaceCombo() const { return m_face; }
    wxComboBox* GetStyleCombo() const { return m_style; }
    wxComboBox* GetSizeCombo() const { return m_size; }
    wxCheckBox* GetAntiAliasCheck() const { return m_antiAlias; }

protected:
    void OnInitDialog() override;
    void OnOK(wxCommandEvent& e);

private:
    void UpdateSample();

    QXLogFont m_font;
    uint32_t m_flags;
    wxComboBox* m_face = nullptr;
    wxComboBox* m_style = nullptr;
    wxComboBox* m_size = nullptr;
    wxComboBox* m_script = nullptr;
    wxCheckBox* m_strike = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxCheckBox* m_antiAlias = nullptr;
    wxStaticText* m_sample = nullptr;
};
