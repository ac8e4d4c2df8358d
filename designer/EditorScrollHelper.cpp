/*
 * Keeps a page, document extent and position for each axis and drives the scroll target from them.
 * SetDocumentSize stores the extents and lets Refresh fit both bars to the client area, while
 * OnScroll turns one request into a clamped move. Page requests step by the page that Refresh
 * sets, so they move nothing until it has run on an axis that needs a bar.
 */
#include "designer/EditorScrollHelper.h"

#include <algorithm>
#include <cstdint>

void CEditorScrollHelper::SetDocumentSize(int32_t width, int32_t height) {
    m_doc[kHorz] = std::max(width, 0);
    m_doc[kVert] = std::max(height, 0);
    if (m_target && m_target->Exists()) Refresh();
}

void CEditorScrollHelper::Refresh() {
    if (!m_target || !m_target->Exists()) return;
    int32_t client[2] = {0, 0};
    m_target->GetClientSize(client[kHorz], client[kVert]);
    // A bar shown now takes room that is the page's once it may go.
    if (m_target->HasBar(kVert)) client[kHorz] += m_target->BarExtent(kVert);
    if (m_target->HasBar(kHorz)) client[kVert] += m_target->BarExtent(kHorz);
    int32_t scroll[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
        const Axis axis = static_cast<Axis>(a);
        // Read before SetBar replaces it: the contents move by the old bar position minus the new
        // one.
        const int32_t barPos = m_target->GetBarPos(axis);
        if (client[a] < m_doc[a]) {
            // The position scales with the page: 100 at page 200 becomes 150 at page 300. A page
            // of 0 means the axis had no bar, so the test also prevents a division by zero.
            if (m_page[a] > 0 && m_pos[a] > 0)
                m_pos[a] = static_cast<int32_t>(static_cast<double>(m_pos[a]) * client[a] / m_page[a]);
            m_page[a] = client[a];
            // The far edge is reached at document - page, as scrolling
            // reaches it; never below 0.
            m_pos[a] = std::clamp(m_pos[a], 0, m_doc[a] - client[a]);
            m_target->SetBar(axis, Bar{0, m_doc[a] - 1, m_page[a], m_pos[a]});
            scroll[a] = barPos - m_pos[a];
        } else {
            m_page[a] = 0;
            m_pos[a] = 0;
            m_target->SetBar(axis, Bar{});
            scroll[a] = barPos;
        }
    }
    if (scroll[kHorz] != 0 || scroll[kVert] != 0) m_target->ScrollContents(scroll[kHorz], scroll[kVert]);
}

int32_t CEditorScrollHelper::OnScroll(Axis axis, int32_t code) {
    int64_t delta = 0;
    switch (code) {
    case kLineUp: delta = -kLineStep; break;
    case kLineDown: delta = kLineStep; break;
    case kPageUp: delta = -static_cast<int64_t>(m_page[axis]); break;
    case kPageDown: delta = m_page[axis]; break;
    case kThumbPosition:
    case kThumbTrack:
        if (!m_target) return 0;
        delta = static_cast<int64_t>(m_target->GetTrackPos(axis)) - m_pos[axis];
        break;
    default: return 0;
    }
    // With document 500 and page 200 the limit is 300, so a line down from 280 changes the
    // position by 20, not 60.
    const int64_t limit = std::max<int64_t>(0, static_cast<int64_t>(m_doc[axis]) - m_page[axis]);
    const int64_t target = std::clamp<int64_t>(m_pos[axis] + delta, 0, limit);
    const int32_t change = static_cast<int32_t>(target - m_pos[axis]);
    if (change == 0) return 0;
    m_pos[axis] = static_cast<int32_t>(target);
    if (m_target) {
        Bar bar{0, std::max(m_doc[axis] - 1, 0), m_page[axis], m_pos[axis]};
        m_target->SetBar(axis, bar);
        if (axis == kHorz)
            m_target->ScrollContents(-change, 0);
        else
            m_target->ScrollContents(0, -change);
    }
    return change;
}
