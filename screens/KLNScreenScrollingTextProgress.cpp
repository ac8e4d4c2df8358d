#include "screens/KLNScreenScrollingTextProgress.h"

#include "core/Archive.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/ScreenItemList.h"

#include <tuple>

IMPLEMENT_SERIAL(CKLNScreenScrollingTextProgress, CKLNProgressScreenBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenScrollingTextProgress::CKLNScreenScrollingTextProgress() { CKLNScreenScrollingTextProgress::InitNew(); }

CKLNScreenScrollingTextProgress::~CKLNScreenScrollingTextProgress() { CKLNScreenBase::Clear(); }

void CKLNScreenScrollingTextProgress::InitNew() {
    CKLNProgressScreenBase::InitNew();
    Type = kScreenScrollingTextProgress;
    for (auto [id, tab, msg] : {std::tuple{203, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS"},
                                std::tuple{204, 3, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"}}) {
        auto* t = AppendScreenControl<CKLNCtrlStaticText>(*this, id, tab, 1, 1, msg);
        t->IsHeading = 0;
        t->UsePrefix = 0;
    }
    AppendBodyScrollingText(*this)->TabOrder = 2;
}

void CKLNScreenScrollingTextProgress::AddDefaultMessages(CKLNMessageList* list) {
    CKLNProgressScreenBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Performing Actions: ");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_BODY", "");
}

void CKLNScreenScrollingTextProgress::Serialize(CArchive& ar) {
    CKLNProgressScreenBase::Serialize(ar);
    ar.Version();
}
