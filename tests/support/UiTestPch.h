// The window tests' precompiled headers: the toolkit's, as the window
// libraries have them, and the test framework's.
#pragma once
#include "controls/ui/WxPch.h"
#include "tests/support/TestPch.h"

#include <wx/uiaction.h>
