#pragma once
#include <string>
#include "low/Gui.h"
#include "high/High.h"
