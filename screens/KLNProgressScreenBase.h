#pragma once
// Progress screens: one Cancel button, and two sets of standard events
// chosen by the while-installing mode (a screen shown while the patch does
// its work, or any other progress screen).
//
// XML: the element IsWhileInstallingMode, as (the start of) the type part.
// Archive form: version DWORD 1, IsWhileInstallingMode, then the base form.

#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNProgressScreenBase : public CKLNScreenBase {
    DECLARE_SERIAL(CKLNProgressScreenBase)
public:
    CKLNProgressScreenBase();

    void Serialize(CArchive& ar) override;
    // Base reset (the events follow the mode the screen has now), the
    // Cancel button, then the mode 0.
    void InitNew() override;
    void OnCtrlMessage(CCtrlMessage* message) override;
    void CreateDefaultEvents() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    // The base read, then the events of the mode read.
    bool ReadXml(CXmlDocument& doc, bool readLanguages) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;

    // The base layout, then the Cancel button at the footer's right.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // A new value switches the event set.
    void SetWhileInstallingMode(int32_t value);

    int32_t IsWhileInstallingMode = 0;
};
