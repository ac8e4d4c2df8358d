#pragma once
#include <wx/frame.h>
#include "low/Low.h"
#include "high/High.h"
