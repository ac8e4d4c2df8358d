#pragma once
// The License Agreement screen (type 125): the agreement in a scrolling
// text (400) with the agree (602) and disagree (603) radio buttons below.
// Checked is 0 while the agree button is the selected one, 1 otherwise.
//
// Type XML: Checked. Archive form: the base form, version DWORD 1, Checked.

#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNCtrlScrollingText;

class CKLNScreenLicenseAgreement : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenLicenseAgreement)
public:
    CKLNScreenLicenseAgreement();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    // Keeps the choice made in the preview (when its windows exist).
    void DestroyControlWindows() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    // The layout's model step: the agreement's text and file from the
    // messages, the file read when SpecifyType is 0 (its text as it is, or
    // the error text), the buttons' texts, and Checked shown by the buttons.
    void LoadLayoutTexts();
    // The navigate layout and the texts, then the agreement above the two
    // buttons at the bottom of the control area (the disagree button ends 5
    // pixels below it).
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;

    int32_t Checked = 0;
};

// The read-only scrolling text of the text screens (400, tab order 1).
CKLNCtrlScrollingText* AppendBodyScrollingText(CKLNScreenBase& screen);
// Reads the text screens' file into the scrolling text: its text (with the
// session variables expanded when asked), or the error text with the path.
std::string ReadScreenTextFile(const std::string& path, bool expand);
