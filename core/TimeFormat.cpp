/*
 * Formats through a short-lived C locale; the text comes back empty if that locale cannot be
 * created or 256 bytes do not hold it.
 */
#include "core/TimeFormat.h"

#include <clocale>
#include <locale.h>

std::string FormatLocalTimeC(const char* format, std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[256];
    size_t n = 0;
    if (locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        n = strftime_l(buf, sizeof buf, format, &tm, c);
        freelocale(c);
    }
    return std::string(buf, n);
}
