/*
 * Carries item texts from a clipboard document into every language of a screen, renumbering the
 * message IDs from old to new item numbers. The pasted languages are read into a list of their
 * own, so overlapping old and new numbers cannot overwrite a text before it is copied.
 */
#include "screens/PasteItemMessages.h"

#include "screens/ControlTypes.h"
#include "screens/KLNScreenBase.h"

#include <algorithm>

void PasteItemMessages(CXmlDocument& clipboard, CKLNScreenBase* screen, int32_t count,
                       const std::vector<int32_t>& oldNumbers, const std::vector<int32_t>& newNumbers,
                       const std::vector<std::string>& patterns, const ItemDefaultTextFunction& defaultText) {
    if (!screen) return;
    CKLNLanguageFileList pasted;
    ReadLanguagesBlock(clipboard, pasted);
    MessageStore source;
    source.SetLanguageList(&pasted);

    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // The shortest of the three lengths counts, so both number lists can be indexed by k; a
    // negative count pastes nothing.
    n = std::min({n, oldNumbers.size(), newNumbers.size()});
    for (auto& target : screen->Languages) {
        if (!target) continue;
        const CKLNLanguageFile* from = source.FindLanguage(target->Language.Primary, target->Language.Secondary);
        if (!from) from = source.FindDefaultLanguage();
        for (size_t k = 0; k < n; ++k) {
            // Items count from 0 and message IDs from 1: item 4 uses number 5. Adding as unsigned
            // avoids signed overflow at the largest number.
            const int32_t oldItem = static_cast<int32_t>(static_cast<uint32_t>(oldNumbers[k]) + 1u);
            const int32_t newItem = static_cast<int32_t>(static_cast<uint32_t>(newNumbers[k]) + 1u);
            for (const auto& pattern : patterns) {
                const std::string oldId = FormatIdPattern(pattern, oldItem);
                const std::string newId = FormatIdPattern(pattern, newItem);
                const CKLNMessageID* text = from ? FindMessageById(from->Messages, oldId) : nullptr;
                // A pasted text replaces an existing one; a default is added only where the target
                // has no such message.
                if (text) {
                    SetOrAddMessage(&target->Messages, newId, text->Text);
                } else if (!FindMessageById(target->Messages, newId)) {
                    target->Messages.push_back(std::make_unique<CKLNMessageID>(
                        newId, defaultText ? defaultText(pattern, newItem)
                                           : DefaultTextForMessagePattern(pattern, newItem)));
                }
            }
        }
    }
}
