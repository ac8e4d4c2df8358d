#pragma once
// Small helpers over lists and arrays of strings. They work on any standard
// sequence of std::string (std::list, std::vector, std::deque); a position is
// the container's const_iterator, and end() stands for "no position".

#include <string>
#include <vector>

// A copy of the string at pos; pos moves to the next element (end() after
// the last one). The caller passes a valid position.
template <class List>
std::string GetNextListString(const List& list, typename List::const_iterator& pos) {
    (void)list;
    std::string s = *pos;
    ++pos;
    return s;
}

// The position of the first entry that compares greater than s (byte-wise,
// case-sensitive), end() when there is none. Inserting before it keeps an
// ascending list sorted, a new string going after entries equal to it.
template <class List>
typename List::const_iterator FindSortedInsertPosition(const List& list, const std::string& s) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->compare(s) > 0) return it;
    return list.end();
}

// A copy of the string at index; an empty string for an index outside the
// array.
std::string CopyStringArrayItem(const std::vector<std::string>& array, int index);
