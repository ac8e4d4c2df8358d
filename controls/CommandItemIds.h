#pragma once
// The toolkit's menu and tool ids end below 32767, the commands' ids do not:
// a command from 32767 up is moved down by a fixed offset in a menu or a
// toolbar (32773 .. 59393 become 6000 .. 32620, above the toolkit's own
// ids), and back when it is chosen. Lower ids (the toolkit's own) stay;
// no command lies between 5994 and 32766.
#include <cstdint>

constexpr int32_t kItemIdOffset = 26773;
constexpr int32_t kFirstMovedCommand = 0x7FFF;

constexpr int32_t ItemIdOfCommand(int32_t id) { return id >= kFirstMovedCommand ? id - kItemIdOffset : id; }
constexpr int32_t CommandOfItemId(int32_t itemId) {
    return itemId >= kFirstMovedCommand - kItemIdOffset && itemId < kFirstMovedCommand ? itemId + kItemIdOffset
                                                                                        : itemId;
}
