/*
 * Registers the list tests' record for serialization and simulates real clicks, pumping events
 * after the move so the pointer arrives before the button.
 */
#include "ListUiRecord.h"

#include "tests/ui/UiTestSupport.h"

#include <wx/uiaction.h>
#include <wx/window.h>

IMPLEMENT_SERIAL(CListUiRecord, CArchivable, 1)

namespace qvtest {

void ClickAt(wxWindow* window, int x, int y, bool twice) {
    wxUIActionSimulator sim;
    const wxPoint p = window->ClientToScreen(wxPoint(x, y));
    sim.MouseMove(p);
    PumpUi();
    if (twice) sim.MouseDblClick();
    else sim.MouseClick();
    PumpUi();
}

} // namespace qvtest
