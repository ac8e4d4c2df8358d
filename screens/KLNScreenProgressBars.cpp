#include "screens/KLNScreenProgressBars.h"

#include "core/Archive.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenProgressBars, CKLNProgressScreenBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenProgressBars::CKLNScreenProgressBars() { CKLNScreenProgressBars::InitNew(); }

CKLNScreenProgressBars::~CKLNScreenProgressBars() { CKLNScreenBase::Clear(); }

void CKLNScreenProgressBars::InitNew() {
    CKLNProgressScreenBase::InitNew();
    Type = kScreenProgressBars;
    auto label = [&](int32_t id, int32_t tab, const char* msg) {
        auto* t = AppendScreenControl<CKLNCtrlStaticText>(*this, id, tab, 1, 1, msg);
        t->IsHeading = 0;
        return t;
    };
    auto bar = [&](int32_t id, int32_t tab, const char* msg) {
        auto* b = AppendScreenControl<CKLNCtrlProgressBar>(*this, id, tab, 1, 1, msg);
        b->Min = 0;
        b->Max = 100;
    };
    label(203, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS")->UsePrefix = 0;
    label(211, 2, "IDS_CTRL_STATICTEXT_LABEL_01");
    label(212, 3, "IDS_CTRL_STATICTEXT_LABEL_02");
    bar(900, 4, "IDS_CTRL_PROGRESS_BAR_01");
    label(213, 5, "IDS_CTRL_STATICTEXT_LABEL_03");
    label(214, 6, "IDS_CTRL_STATICTEXT_LABEL_04");
    bar(901, 7, "IDS_CTRL_PROGRESS_BAR_02");
}

void CKLNScreenProgressBars::AddDefaultMessages(CKLNMessageList* list) {
    CKLNProgressScreenBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS",
                    "Please wait while setup actions are performed on your system.");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_LABEL_01", "Progress One");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_LABEL_02", "Performing Actions...");
    SetOrAddMessage(list, "IDS_CTRL_PROGRESS_BAR_01", "");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_LABEL_03", "Progress Two");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_LABEL_04", "Performing Actions...");
    SetOrAddMessage(list, "IDS_CTRL_PROGRESS_BAR_02", "");
}

void CKLNScreenProgressBars::Serialize(CArchive& ar) {
    CKLNProgressScreenBase::Serialize(ar);
    ar.Version();
}
