#include "screens/ScreenItemList.h"

#include "screens/ControlTypes.h"

std::string ScreenMessageText(const CKLNScreenBase& screen, const std::string& messageId) {
    return ExpandScreenText(screen.MsgStore.GetMessage(messageId));
}

int32_t ItemListCount(int32_t count, int32_t slots) { return count < 0 ? 0 : (count > slots ? slots : count); }

bool ItemListAdd(int32_t* order, int32_t slots, int32_t& count, int32_t index) {
    if (count < 0) count = 0;
    if (count >= slots) return false;
    order[count++] = index;
    return true;
}

void ItemListClear(int32_t* order, int32_t slots) {
    for (int32_t i = 0; i < slots; ++i) order[i] = kNoItem;
}

bool ItemListIsShown(const int32_t* order, int32_t slots, int32_t count, int32_t index) {
    const int32_t n = ItemListCount(count, slots);
    for (int32_t i = 0; i < n; ++i)
        if (order[i] == index) return true;
    return false;
}

bool ItemListRemove(int32_t* order, int32_t slots, int32_t& count, int32_t index) {
    const int32_t n = ItemListCount(count, slots);
    for (int32_t p = 0; p < n; ++p) {
        if (order[p] != index) continue;
        for (int32_t i = p; i + 1 < slots; ++i) order[i] = order[i + 1];
        order[slots - 1] = kNoItem;
        count = n - 1;
        return true;
    }
    return false;
}

std::string FormatItemId(const char* pattern, int32_t number) {
    // Never a printf format: the pattern may come from a table or a caller.
    return pattern ? FormatIdPattern(pattern, number) : std::string();
}
