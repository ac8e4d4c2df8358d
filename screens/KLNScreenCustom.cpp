/*
 * Holds a freely composed screen in which each placed control is matched by ID with a record in
 * CustomCtrlList. AddControl creates the record, and a rectangle changed on a control is copied
 * into it; layout goes the other way and sets the control from the record. Tab order follows the
 * record order, so the Move methods only rearrange the list and the next layout renumbers the
 * controls. Code that goes from a record to its control skips records whose control is not found.
 */
#include "screens/KLNScreenCustom.h"

#include "core/Archive.h"
#include "core/ProjectContext.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/ScreenXml.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNScreenCustom, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenCustom::CKLNScreenCustom() { CKLNScreenCustom::InitNew(); }

void CKLNScreenCustom::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    CustomCtrlList.clear();
    TabCounter = 0;
    Type = kScreenCustom;
    ParentWindow = nullptr;
    // A failed load sets the document to null, so nothing from an earlier InitNew stays in it.
    if (!ControlIdDocument.LoadFile(GetProgramFolderPath() + "\\Data\\_ctrl_IDs.xml"))
        ControlIdDocument.SetDocument(nullptr);
}

void CKLNScreenCustom::Clear() {
    CKLNScreenNavigateBtnsBase::Clear();
    CustomCtrlList.clear();
}

void CKLNScreenCustom::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    // A loaded screen has the stored records only, like its controls.
    if (ar.IsLoading()) CustomCtrlList.clear();
    ar.ObjectList(CustomCtrlList);
}

bool CKLNScreenCustom::ReadTypeXml(CXmlDocument& doc) {
    // Cleared before the element is looked for, so XML without a CustomCtrlList gives an empty
    // list, not the previous records.
    CustomCtrlList.clear();
    if (!FindChildFromFirst(doc, "CustomCtrlList")) return true;
    if (!doc.EnterElement()) return true;
    while (doc.FindChildElement("CustomCtrlInfo")) {
        auto info = std::make_unique<CCustomCtrlInfo>();
        // An unreadable record ends the reading but keeps those before it, and LeaveElement below
        // still runs to match EnterElement.
        if (!info->ReadXml(doc)) break;
        CustomCtrlList.push_back(std::move(info));
    }
    doc.LeaveElement();
    return true;
}

bool CKLNScreenCustom::WriteTypeXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "CustomCtrlList")) return true;
    for (const auto& info : CustomCtrlList)
        if (info) info->WriteXml(doc);
    doc.LeaveElement();
    return true;
}

void CKLNScreenCustom::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    for (const auto& info : CustomCtrlList) {
        const CKLNCtrlBase* control = info ? FindControlById(info->ID) : nullptr;
        std::string id, text;
        if (control && control->GetMessageIdAndDefault(id, text)) SetOrAddMessage(list, id, text);
    }
}

void CKLNScreenCustom::EnsureItemMessages() {
    for (const auto& info : CustomCtrlList) {
        const CKLNCtrlBase* control = info ? FindControlById(info->ID) : nullptr;
        std::string id, text;
        if (control && control->GetMessageIdAndDefault(id, text)) AddMessageToAllLanguages(id, text);
    }
}

void CKLNScreenCustom::OnControlRectChanged(CKLNCtrlBase& control) { UpdateControlInfo(control); }

CKLNCtrlBase* CKLNScreenCustom::AddControl(std::unique_ptr<CKLNCtrlBase> control) {
    if (!control) return nullptr;
    if (control->ID == 0) {
        // Counts up from the type's first ID past those in use on this screen: if that is 500 and
        // 500 and 501 are taken, the control gets 502. A nonzero ID from the caller is kept
        // without this search.
        int32_t id = control->GetFirstId();
        while (FindControlById(id)) ++id;
        control->ID = id;
    }
    control->AddDefaultMessages(this);
    const QVRect r = control->GetRect();
    CustomCtrlList.push_back(std::make_unique<CCustomCtrlInfo>(control->ID, r.left, r.top, r.right, r.bottom));
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    CKLNCtrlBase* raw = control.get();
    Controls.push_back(std::move(control));
    AddControlConstant(raw, ControlIdDocument);
    return raw;
}

// The control is read up to the last call, so the caller may delete it only after this returns.
void CKLNScreenCustom::RemoveControl(CKLNCtrlBase* control) {
    if (!control) return;
    control->RemoveMessages(this);
    auto it = std::find_if(CustomCtrlList.begin(), CustomCtrlList.end(),
                           [&](const auto& info) { return info && info->ID == control->ID; });
    if (it != CustomCtrlList.end()) CustomCtrlList.erase(it);
    RemoveControlConstant(control, ControlIdDocument);
}

CCustomCtrlInfo* CKLNScreenCustom::FindControlInfo(int32_t id) const {
    for (const auto& info : CustomCtrlList)
        if (info && info->ID == id) return info.get();
    return nullptr;
}

// Only refreshes an existing record; a control without one gets nullptr and no record is created.
CCustomCtrlInfo* CKLNScreenCustom::UpdateControlInfo(const CKLNCtrlBase& control) {
    CCustomCtrlInfo* info = FindControlInfo(control.ID);
    if (info) info->SetRect(control.GetRect());
    return info;
}

namespace {
CCustomCtrlInfoList::iterator FindFirst(CCustomCtrlInfoList& list, int32_t id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& info) { return info && info->ID == id; });
}
} // namespace

void CKLNScreenCustom::MoveControlLater(int32_t id) {
    auto it = FindFirst(CustomCtrlList, id);
    if (it == CustomCtrlList.end() || it + 1 == CustomCtrlList.end()) return;
    std::iter_swap(it, it + 1);
}

void CKLNScreenCustom::MoveControlToEnd(int32_t id) {
    auto it = FindFirst(CustomCtrlList, id);
    if (it == CustomCtrlList.end()) return;
    // Moving B to the end of A B C D gives A C D B; the others keep their relative order, which a
    // plain swap would not ensure.
    std::rotate(it, it + 1, CustomCtrlList.end());
}

void CKLNScreenCustom::MoveControlToFront(int32_t id) {
    auto it = FindFirst(CustomCtrlList, id);
    if (it == CustomCtrlList.end()) return;
    // Moving C to the front of A B C D gives C A B D.
    std::rotate(CustomCtrlList.begin(), it, it + 1);
}

void CKLNScreenCustom::MoveControlEarlier(int32_t id) {
    // Searched from the end of the list.
    auto rit = std::find_if(CustomCtrlList.rbegin(), CustomCtrlList.rend(),
                            [&](const auto& info) { return info && info->ID == id; });
    if (rit == CustomCtrlList.rend()) return;
    // The base of a reverse iterator points one past the element found, hence the step back. If
    // two records share an ID, this method moves the later one, while the other three act on the
    // earlier.
    auto it = std::prev(rit.base());
    if (it == CustomCtrlList.begin()) return;
    std::iter_swap(it, it - 1);
}

// ---------------------------------------------------------------- layout

void CKLNScreenCustom::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ParentWindow = parent;
    LayoutCustomControls({0, extra});
}

void CKLNScreenCustom::LayoutCustomControls(QVPoint scrollOffset) {
    TabCounter = 1;
    for (size_t n = 0; n < CustomCtrlList.size(); ++n) {
        const CCustomCtrlInfo* record = CustomCtrlList[n].get();
        CKLNCtrlBase* control = record ? FindControlById(record->GetID()) : nullptr;
        if (!control) continue;
        const QVRect rect = record->GetRect();
        control->TabOrder = TabCounter;
        control->LoadTexts(MsgStore);
        control->SetRect(rect, scrollOffset);
        std::string id, defaultText;
        if (control->GetMessageIdAndDefault(id, defaultText)) {
            std::string text = ExpandScreenText(MsgStore.GetMessage(id));
            // A text that comes back equal to its own ID counts as missing. The default is then
            // stored for later lookups and shown right away.
            if (text == id) {
                AddMessageToAllLanguages(id, defaultText);
                text = defaultText;
            }
            control->SetText(text);
        }
        if (auto* radio = dynamic_cast<CKLNCtrlRadioButton*>(control)) {
            radio->StartID = 604;
            radio->EndID = 635;
        }
        // Reached only for records with a control, so skipped ones leave no gap in the tab order.
        ++TabCounter;
    }
}
