/*
 * Answers the preview window's questions from plain values, without touching a window. The sizes
 * chain: the client size comes from the start screen, the frame is added to it, and the resulting
 * window size is centred on the display. The key and HTML rules stand alone.
 */
#include "screens/PreviewSessionRules.h"

#include "screens/KLNScreenBase.h"
#include "screens/SystemMetrics.h"

#include <algorithm>

// Width and height are judged separately: a screen of 600 by 0, below the cap, opens at 600 by
// 362.
QVSize PreviewClientSize(const CKLNScreenBase* start) {
    QVSize size{kDefaultPreviewClientWidth, kDefaultPreviewClientHeight};
    if (!start) return size;
    if (start->StyleData.ScreenW >= 1) size.cx = std::min<int32_t>(start->StyleData.ScreenW, kMaxWindowExtent);
    if (start->StyleData.ScreenH >= 1) size.cy = std::min<int32_t>(start->StyleData.ScreenH, kMaxWindowExtent);
    return size;
}

QVSize PreviewWindowSize(QVSize client) {
    return {client.cx + 2 * kMetricDialogFrame, client.cy + kMetricCaption + 2 * kMetricDialogFrame};
}

// A window larger than the display gets a negative origin: (800 - 1001) / 2 gives -100.
QVPoint PreviewWindowOrigin(QVSize display, QVSize window) {
    return {(display.cx - window.cx) / 2, (display.cy - window.cy) / 2};
}

PreviewKeyAction ClassifyPreviewKey(int32_t key, bool control, bool systemKey) {
    // Tested first, so Alt with Enter or Escape is offered as a mnemonic too.
    if (systemKey) return PreviewKeyAction::OfferMnemonic;
    switch (key) {
    case 0x0D: return PreviewKeyAction::EnterThenDispatch;
    case 0x41: return control ? PreviewKeyAction::SelectAll : PreviewKeyAction::Dispatch;
    case 0x1B: return PreviewKeyAction::Escape;
    default: return PreviewKeyAction::Dispatch;
    }
}

bool EnterStaysInField(uint32_t screenType, bool focusIsEditField, bool focusIsMultiLine) {
    const bool custom = screenType == kScreenCustom || screenType == kScreenCustomProgress;
    return custom && focusIsEditField && focusIsMultiLine;
}

std::string PreparePreviewHtml(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.find("<HTML") != std::string::npos) return text;
    return "<html>\r\n" + text + "\r\n</html>";
}
