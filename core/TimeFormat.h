#pragma once
// Dates and times in the C locale, whatever the process's locale is: logs
// and reports are compared byte for byte.

#include <ctime>
#include <string>

// strftime of the local time in the C locale.
std::string FormatLocalTimeC(const char* format, std::time_t when);
