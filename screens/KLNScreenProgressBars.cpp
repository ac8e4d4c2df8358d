/*
 * Builds a progress page: a top text, then two groups of two labels and a bar. InitNew creates the
 * seven controls, and LayoutScreen fills them from the messages and stacks them from the top of
 * ControlArea. If the stack is too tall, ShrinkGapsToFit narrows the gaps; if that is not enough,
 * the controls are stacked again from the bottom up and the upper ones lose their room.
 */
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
    // Returns the control so that the caller can adjust it, as is done for the top text's
    // UsePrefix.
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
    // The screen adds no fields of its own, but the version is still part of the stored form.
    ar.Version();
}

// ---------------------------------------------------------------- layout

bool CKLNScreenProgressBars::ShrinkGapsToFit(std::array<int32_t, 6>& gaps, int32_t heights, int32_t available) {
    for (;;) {
        int64_t sum = heights;
        for (int32_t g : gaps) sum += g;
        if (sum <= available) return true;
        bool any = false;
        for (int32_t& g : gaps)
            if (g > 5) {
                --g;
                any = true;
            }
        if (!any) return false;
    }
}

void CKLNScreenProgressBars::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, int32_t extra) {
    CKLNProgressScreenBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    auto* topText = FindScreenControl<CKLNCtrlStaticText>(*this, 203);
    if (topText) topText->UsePrefix = 0;
    // T, L1, L2, B1, L3, L4, B2.
    static const int32_t kIds[7] = {203, 211, 212, 900, 213, 214, 901};
    static const char* const kMessages[7] = {
        "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "IDS_CTRL_STATICTEXT_LABEL_01", "IDS_CTRL_STATICTEXT_LABEL_02",
        "IDS_CTRL_PROGRESS_BAR_01",            "IDS_CTRL_STATICTEXT_LABEL_03", "IDS_CTRL_STATICTEXT_LABEL_04",
        "IDS_CTRL_PROGRESS_BAR_02"};
    // The space above each control, in the order of kIds; entry 0 is not used because the top text
    // starts at the area's top.
    static const int32_t kFirstGaps[7] = {0, 30, 5, 5, 10, 5, 5};
    CKLNCtrlBase* ctl[7];
    for (int i = 0; i < 7; ++i) {
        const bool bar = i == 3 || i == 6;
        ctl[i] = bar ? static_cast<CKLNCtrlBase*>(FindScreenControl<CKLNCtrlProgressBar>(*this, kIds[i]))
                     : static_cast<CKLNCtrlBase*>(FindScreenControl<CKLNCtrlStaticText>(*this, kIds[i]));
        // The steps below index all seven controls, so one missing control ends the layout before
        // any text or rectangle is set.
        if (!ctl[i]) return;
    }
    for (int i = 0; i < 7; ++i) {
        const std::string text = ScreenMessageText(*this, kMessages[i]);
        // A bar takes its message as Caption, the other controls through SetText.
        if (auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(ctl[i])) bar->Caption = text;
        else ctl[i]->SetText(text);
    }

    const QVRect a = ControlArea;
    auto heightOf = [&](int i) {
        if (auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(ctl[i]))
            return WrappedTextHeight(parent, bar->GetFont(this), a, "||") + 4;
        auto* text = static_cast<CKLNCtrlStaticText*>(ctl[i]);
        // An empty label still gets the height of one line, so its row does not close up; only the
        // top text is measured as empty. The reference keeps the temporary string alive until the
        // return.
        const std::string& shown = (i != 0 && text->DisplayText.empty()) ? std::string("||") : text->DisplayText;
        return WrappedTextHeight(parent, text->GetFont(this), a, shown);
    };
    QVRect rc[7];
    int32_t heights[7] = {};
    rc[0] = a;
    rc[0].bottom = a.top + heightOf(0);
    heights[0] = rc[0].Height();
    int32_t y = rc[0].bottom;
    // First pass: y is the bottom of the stack so far. A hidden control gets a zero-height
    // rectangle at y.
    for (int i = 1; i < 7; ++i) {
        rc[i] = a;
        if (ctl[i]->Visible) {
            rc[i].top = y + kFirstGaps[i];
            rc[i].bottom = rc[i].top + heightOf(i);
            y = rc[i].bottom;
        } else {
            rc[i].top = rc[i].bottom = y;
            if (i == 1) y += kFirstGaps[1];  // a hidden first label keeps its gap
        }
        heights[i] = rc[i].Height();
    }

    if (int64_t{y} - a.top > a.Height()) {
        // The same gaps as kFirstGaps without its unused first entry, so gaps[i - 1] lies above
        // control i. All six count here, whether or not a control is hidden.
        std::array<int32_t, 6> gaps = {30, 5, 5, 10, 5, 5};
        int64_t sum = 0;
        for (int32_t h : heights) sum += h;
        if (ShrinkGapsToFit(gaps, ClampLayoutCoordinate(sum), a.Height())) {
            for (int i = 1; i < 7; ++i) {
                rc[i].top = rc[i - 1].bottom + gaps[static_cast<size_t>(i - 1)];
                rc[i].bottom = rc[i].top + heights[i];
            }
        } else {
            bool collapsed = false;
            // Works upwards from the area's bottom with gaps of 5. The first control to reach the
            // top is cut off there, and all above it collapse to zero height. With an area from 0
            // to 150 and heights 15, 15, 19, 15, 15, 19 below the top text, the last bar spans 131
            // to 150 and the first label 27 to 42.
            for (int i = 6; i >= 1; --i) {
                if (collapsed) {
                    rc[i].top = rc[i].bottom = a.top;
                    continue;
                }
                rc[i].bottom = i == 6 ? a.bottom : rc[i + 1].top - 5;
                rc[i].top = rc[i].bottom - heights[i];
                if (rc[i].top <= a.top) {
                    rc[i].top = a.top;
                    // The control below may start less than 5 pixels under the top, which would
                    // put this bottom above the area and turn the rectangle over.
                    if (rc[i].bottom < a.top) rc[i].bottom = a.top;
                    collapsed = true;
                }
            }
            if (collapsed) rc[0].top = rc[0].bottom = a.top;
            else rc[0].bottom = rc[1].top - 5;
        }
    }
    for (int i = 0; i < 7; ++i) {
        QVRect r = rc[i];
        // A last bound for all paths above: bottoms are cut at the area's edge, and a visible
        // control that starts below it is hidden.
        if (r.bottom > a.bottom) r.bottom = a.bottom;
        ctl[i]->Rect = r;
        if (ctl[i]->Visible && r.top > a.bottom) ctl[i]->SetVisible(0);
    }
}
