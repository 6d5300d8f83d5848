/*
 * Checks that a slot table's ids stop working once their slot is released, even after the slot is
 * taken again. The index in an id picks the slot, and the generation tells one holder from the
 * next. Both tests acquire, release, then look up through stale or invented ids.
 */
#include "engine/slot_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::SlotId;
using engine::SlotTable;

TEST(SlotTable, AReusedSlotKeepsOldIdsOut) {
    SlotTable<int> table;
    const SlotId first = table.Acquire();
    *table.Find(first) = 7;
    const SlotId second = table.Acquire();
    EXPECT_TRUE(table.Release(first));
    EXPECT_FALSE(table.Release(first));
    EXPECT_EQ(table.Find(first), nullptr);

    // The freed index comes back under a new generation, so the old id keeps failing.
    const SlotId reused = table.Acquire();
    EXPECT_EQ(reused.index, first.index);
    EXPECT_NE(reused.generation, first.generation);
    EXPECT_EQ(table.Find(first), nullptr);
    ASSERT_NE(table.Find(reused), nullptr);
    EXPECT_EQ(*table.Find(reused), 0);  // a fresh value, not the last tenant's
    EXPECT_EQ(table.IdAt(reused.index), reused);
    EXPECT_EQ(table.LiveCount(), 2);
    EXPECT_NE(table.Find(second), nullptr);
}

TEST(SlotTable, MadeUpAndFreedIdsFindNothing) {
    SlotTable<int> table;
    EXPECT_EQ(table.Find(SlotId{}), nullptr);
    static_cast<void>(table.Acquire());
    // Index 0 is live here, so generation 0 alone must make the lookup fail.
    EXPECT_EQ(table.Find(SlotId{0, 0}), nullptr);
    const SlotId gone = table.Acquire();
    static_cast<void>(table.Release(gone));
    EXPECT_EQ(table.AtIndex(gone.index), nullptr);
    EXPECT_FALSE(table.IdAt(gone.index).valid());

    std::vector<std::uint32_t> visited;
    table.ForEachLive([&](int& value) { visited.push_back(static_cast<std::uint32_t>(value)); });
    EXPECT_EQ(visited.size(), 1u);
}

}  // namespace
