#include "shell/ui/DesignView.h"

CDesignView::CDesignView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    SetBackgroundColour(wxColour(0xFF, 0xFF, 0xFF));
}
