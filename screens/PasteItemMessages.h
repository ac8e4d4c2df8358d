#pragma once
// After items of a list-like screen were pasted from the clipboard: gives
// the pasted items' messages, in every language of the screen, the texts
// that the clipboard's Languages block holds for the items' old numbers.

#include "core/XmlDocument.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKLNScreenBase;

// The default text of an item's message: pattern and item number (1-based).
using ItemDefaultTextFunction = std::function<std::string(const std::string& pattern, int32_t itemNumber)>;

// clipboard is positioned on its root. For each pasted item k (count,
// bounded by both number lists), each pattern gives the old ID (old number
// + 1) and the new ID (new number + 1). Each language of the screen takes
// the clipboard's text of the old ID from the clipboard language that
// matches it (or the clipboard's default language). When the clipboard has
// no such text, a text the language already has for the new ID stays, and
// otherwise the item type's default text is used, so a message ID never
// becomes a text. No message box is shown. The screen's current language
// does not change.
void PasteItemMessages(CXmlDocument& clipboard, CKLNScreenBase* screen, int32_t count,
                       const std::vector<int32_t>& oldNumbers, const std::vector<int32_t>& newNumbers,
                       const std::vector<std::string>& patterns,
                       const ItemDefaultTextFunction& defaultText = ItemDefaultTextFunction());
