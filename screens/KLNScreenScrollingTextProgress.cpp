/*
 * Lays out a scrolling body between two instruction texts and guarantees the body half of the
 * control area. The instruction texts are measured first; when they would take too much,
 * ShrinkToFit cuts them down, and the body gets what lies between them.
 */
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
    // The tab orders leave 2 free for the body, which is created last but sits between the two
    // texts.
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

// ---------------------------------------------------------------- layout

void CKLNScreenScrollingTextProgress::ShrinkToFit(QVRect& top, QVRect& bottom, int32_t limit) {
    // Each text keeps its outer edge and loses pixels on the side facing the body. Heights 60 and
    // 50 with limit 90 first become 50 and 50, then 45 and 45. Equal heights lose two pixels a
    // round, so the sum can end one below the limit: 10 and 10 with limit 19 give 9 and 9.
    while (int64_t{top.Height()} + bottom.Height() > limit) {
        const int32_t t = top.Height(), q = bottom.Height();
        // Ends the loop when the limit is negative, which no pair of empty rectangles could meet.
        if (t <= 0 && q <= 0) return;  // nothing left to take
        if (q < t) --top.bottom;
        else if (q > t) ++bottom.top;
        else {
            --top.bottom;
            ++bottom.top;
        }
    }
}

void CKLNScreenScrollingTextProgress::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top,
                                                   int32_t right, int32_t bottom, int32_t extra) {
    CKLNProgressScreenBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    auto* topText = FindScreenControl<CKLNCtrlStaticText>(*this, 203);
    if (topText) topText->UsePrefix = 0;
    auto* bottomText = FindScreenControl<CKLNCtrlStaticText>(*this, 204);
    if (bottomText) bottomText->UsePrefix = 0;
    auto* body = FindScreenControl<CKLNCtrlScrollingText>(*this, 400);
    if (!topText || !bottomText || !body) return;
    // Loaded only while empty, so a new layout does not overwrite text the body already holds.
    if (body->DisplayText.empty()) body->DisplayText = ScreenMessageText(*this, "IDS_CTRL_SCROLLTEXT_BODY");
    topText->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS"));
    bottomText->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"));

    const QVRect a = ControlArea;
    const int32_t least = static_cast<int32_t>(a.Height() * 0.5);
    QVRect t = a;
    t.bottom = a.top + WrappedTextHeight(parent, topText->GetFont(this), a, topText->DisplayText);
    QVRect q = a;
    q.top = a.bottom - WrappedTextHeight(parent, bottomText->GetFont(this), a, bottomText->DisplayText);
    // The 10 stands for the two gaps of 5 around the body. In an area 200 high the texts may share
    // 200 - 100 - 10 = 90; cut to 45 each, they leave the body from 50 to 150, exactly the half
    // reserved for it.
    if (int64_t{t.Height()} + q.Height() + least + 10 > a.Height()) ShrinkToFit(t, q, a.Height() - least - 10);
    topText->Rect = t;
    body->Rect = {a.left, t.bottom + 5, a.right, q.top - 5};
    bottomText->Rect = q;
}
