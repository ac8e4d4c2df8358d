/*
 * Reads an array element by index, giving an empty string when out of range.
 */
#include "core/StringListHelpers.h"

std::string CopyStringArrayItem(const std::vector<std::string>& array, int index) {
    if (index < 0 || static_cast<size_t>(index) >= array.size()) return std::string();
    return array[static_cast<size_t>(index)];
}
