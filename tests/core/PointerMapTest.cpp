#include "core/PointerMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

// Random sets, finds and erases against std::unordered_map, over keys that
// crowd a few slots (erase must close each gap without losing an entry
// behind it, across the table's end too) and over spread addresses.
TEST(PointerMap, AgreesWithAHashMapThroughSetsFindsAndErases) {
    static char arena[1 << 16];
    for (size_t spread : {size_t(1), size_t(8), size_t(4096)}) {
        SCOPED_TRACE(spread);
        std::mt19937 rng(static_cast<unsigned>(spread));
        std::vector<const void*> keys;
        for (size_t i = 0; i < 3000; ++i) keys.push_back(arena + (i * spread) % sizeof arena);
        CPointerMap<uint32_t> map;
        std::unordered_map<const void*, uint32_t> model;
        for (int step = 0; step < 200000; ++step) {
            const void* key = keys[rng() % keys.size()];
            switch (rng() % 3) {
            case 0:
                map.Set(key, static_cast<uint32_t>(step));
                model[key] = static_cast<uint32_t>(step);
                break;
            case 1:
                ASSERT_EQ(map.Erase(key), model.erase(key) == 1) << step;
                break;
            default: {
                const uint32_t* found = map.Find(key);
                auto it = model.find(key);
                ASSERT_EQ(found != nullptr, it != model.end()) << step;
                if (found) {
                    ASSERT_EQ(*found, it->second) << step;
                }
            }
            }
            ASSERT_EQ(map.Size(), model.size());
        }
        for (const void* key : keys) {
            const uint32_t* found = map.Find(key);
            ASSERT_EQ(found != nullptr, model.count(key) == 1);
        }
        map.Clear();
        EXPECT_EQ(map.Size(), 0u);
        EXPECT_EQ(map.Find(keys[0]), nullptr);
        EXPECT_FALSE(map.Erase(keys[0]));
    }
}
