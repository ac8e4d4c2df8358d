#include "controls/CommandItemIds.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandItemIds, EveryCommandFitsTheToolkitAndComesBack) {
    struct Case { int32_t command, item; };
    const Case cases[] = {
        {5100, 5100},     // the toolkit's own ids stay
        {32766, 32766},   // below the limit: unchanged
        {32767, 5994},    // the first moved id
        {32773, 6000},
        {33241, 6468},
        {57600, 30827},
        {59393, 32620},   // the status bar, the highest command
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemIdOfCommand(c.command), c.item) << c.command;
        EXPECT_LT(ItemIdOfCommand(c.command), 32767) << c.command;
        if (c.command >= kFirstMovedCommand) {
            EXPECT_EQ(CommandOfItemId(c.item), c.command) << c.item;
        }
    }
}

} // namespace
