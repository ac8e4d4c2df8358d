#pragma once
// The Radio Buttons screen (type 135): a top instruction text, the 32 radio
// buttons of the items (604 + item), one group, and a bottom instruction
// text; the session variable Variable receives the ID of the picked button.
//
// Type XML: NumRadioButtons, Radio0.., Cols, Distribute, DefaultSelection,
// Variable. Archive form: the base form, version DWORD 1, ItemCount, the
// shown items, Cols, Distribute, DefaultSelection, Variable (text).

#include "screens/KLNScreenNavigateBtnsBase.h"
#include "screens/ScreenItemList.h"

#include <array>

class CKLNScreenRadioButtons : public CKLNScreenNavigateBtnsBase, public CShownItemList<32> {
    DECLARE_SERIAL(CKLNScreenRadioButtons)
public:
    static constexpr int32_t kFirstId = 604;
    static constexpr int32_t kLastId = 635;

    CKLNScreenRadioButtons();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    // A click on a radio button makes it the default selection and, when it
    // is enabled and checked, sets the screen's variable in the preview.
    void OnCtrlMessage(CCtrlMessage* message) override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void PruneItemMessages() override;
    void EnsureItemMessages() override;
    // The navigate layout, then the texts and the shown items in Cols
    // columns (above 4 is set to 4); items that do not fit are hidden
    // (never shown again here), and the bottom text with them.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    int32_t GetItemsHeight(void* parent);
    bool GetPreviewVariableName(std::string& name) const override;

    void RemoveItem(int32_t item);
    void ResetItemMessageIds();

    int32_t Cols = 4;
    int32_t Distribute = 1;
    int32_t DefaultSelection = -99;
    std::string Variable = "%RadioSelection%";
    std::array<std::string, kSlots> CaptionIds;
};
