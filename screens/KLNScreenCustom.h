#pragma once
// The free-layout screen (type 170): any controls placed by the user, with
// one placement record per control. The order of the records is the tab
// order of the screen.
//
// Type XML: CustomCtrlList with one CustomCtrlInfo per record (on this
// screen the controls' rectangles live only there). Archive form: the base
// form, version DWORD 1, the records as an object list.

#include "core/XmlDocument.h"
#include "screens/CustomCtrlInfo.h"
#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNScreenCustom : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenCustom)
public:
    CKLNScreenCustom();

    void Serialize(CArchive& ar) override;
    // Navigate reset, no records, type 170, the control-ID constants file
    // loaded (empty when it is missing or not XML).
    void InitNew() override;
    void Clear() override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    void EnsureItemMessages() override;
    void OnControlRectChanged(CKLNCtrlBase& control) override;
    // The navigate layout, then the listed controls; extra is the vertical
    // scroll offset of the control windows.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // In record order: tab order counted from 1, texts (a message missing
    // from the current language is added to every language with the
    // control's default text), rectangle, and one radio group 604 to 635.
    // Records without a control are skipped.
    void LayoutCustomControls(QVPoint scrollOffset);

    // Gives a control without ID the first free ID of its type, adds its
    // messages to every language that lacks them, appends its record and
    // the control, and its constant entry. Returns the control.
    CKLNCtrlBase* AddControl(std::unique_ptr<CKLNCtrlBase> control);
    // Removes the control's messages, its record and its constant entry;
    // the caller takes the control out of the list and deletes it.
    void RemoveControl(CKLNCtrlBase* control);
    // Copies the control's rectangle into its record; the record or nullptr.
    CCustomCtrlInfo* UpdateControlInfo(const CKLNCtrlBase& control);
    CCustomCtrlInfo* FindControlInfo(int32_t id) const;
    // Tab-order moves of the first record with the ID.
    void MoveControlLater(int32_t id);
    void MoveControlToEnd(int32_t id);
    void MoveControlToFront(int32_t id);
    void MoveControlEarlier(int32_t id);

    CXmlDocument ControlIdDocument;
    CCustomCtrlInfoList CustomCtrlList;
    int32_t TabCounter = 0;
};
