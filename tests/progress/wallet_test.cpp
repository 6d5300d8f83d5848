/*
 * Checks that a purchase or an earning changes the diamond balance and the entries that come with
 * it together or not at all. Wallet works on the store PlayerPrefs is bound to, and the tests read
 * the outcome back through both. Two tests disturb that store from outside: one locks the database
 * file through a second SQLite connection, the other kills a buying child process. They then bind
 * the same file again to see what was committed.
 */
#include "progress/wallet.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "engine/player_prefs.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

class WalletTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(engine::PlayerPrefs::Bind(Store()));
    }
    [[nodiscard]] std::filesystem::path Store() const { return folder_ / "prefs.db"; }
    // Writes the entry directly, without Wallet's checks, so a test can store even -20.
    static void SetBalance(int diamonds) { engine::PlayerPrefs::SetInt(Wallet::kBalanceKey, diamonds); }
};

TEST_F(WalletTest, APurchaseCompletesOrChangesNothing) {
    struct Case {
        int balance;
        int price;
        PurchaseResult result;
        int balanceAfter;
        bool granted;
    };
    const Case cases[] = {
        {100, 60, PurchaseResult::Done, 40, true},
        {60, 60, PurchaseResult::Done, 0, true},
        {59, 60, PurchaseResult::NotEnoughDiamonds, 59, false},
        {0, 1, PurchaseResult::NotEnoughDiamonds, 0, false},
        {0, 0, PurchaseResult::Done, 0, true},
        {50, -5, PurchaseResult::BadPrice, 50, false},
        {-20, 10, PurchaseResult::NotEnoughDiamonds, 0, false},  // a damaged negative entry reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", price " + std::to_string(c.price));
        SetBalance(c.balance);
        // All cases share one store, so a grant from an earlier row would otherwise pass for this
        // one's.
        engine::PlayerPrefs::DeleteKey("ownedSkinComet");
        EXPECT_EQ(Wallet::Purchase(c.price, {{"ownedSkinComet", 1}}), c.result);
        EXPECT_EQ(Wallet::Balance(), c.balanceAfter);
        EXPECT_EQ(engine::PlayerPrefs::HasKey("ownedSkinComet"), c.granted);
    }
}

TEST_F(WalletTest, EarningAddsAndStopsAtTheLargestBalance) {
    EXPECT_TRUE(Wallet::Earn(25, {{"dailyRewardDay", 9}}));
    EXPECT_EQ(Wallet::Balance(), 25);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("dailyRewardDay"), 9);
    EXPECT_FALSE(Wallet::Earn(-3));
    EXPECT_EQ(Wallet::Balance(), 25);
    // From one below the limit, earning 10 keeps 1 and drops 9 rather than overflowing, and still
    // counts as a success.
    SetBalance(std::numeric_limits<int>::max() - 1);
    EXPECT_TRUE(Wallet::Earn(10));
    EXPECT_EQ(Wallet::Balance(), std::numeric_limits<int>::max());
}

TEST_F(WalletTest, AStoreThatCannotCommitLeavesBalanceAndGoodsAsTheyWere) {
    SetBalance(80);
    // Another process holds the write lock past the store's patience.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Store().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Wallet::Purchase(30, {{"ownedWorldDune", 1}}), PurchaseResult::StoreFailed);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Wallet::Balance(), 80);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ownedWorldDune"));
    engine::PlayerPrefs::Reset();
    ASSERT_TRUE(engine::PlayerPrefs::Bind(Store()));
    EXPECT_EQ(Wallet::Balance(), 80);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ownedWorldDune"));
}

// A process buying as fast as it can is killed at arbitrary moments; whatever was committed, the
// diamonds left and the prices of what is owned always add up to what there was.
TEST_F(WalletTest, AKillDuringPurchasesLosesNeitherDiamondsNorGoods) {
    constexpr int kStart = 100000;
    constexpr int kItems = 400;
    // Prices run from 7 to 19, so all 400 items cost 5185 together and the start balance never
    // runs out.
    const auto price = [](int item) { return 7 + item % 13; };
    SetBalance(kStart);
    // An SQLite connection must not be carried over a fork, so the parent lets go of the store
    // before each one.
    engine::PlayerPrefs::Reset();
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!engine::PlayerPrefs::Bind(Store())) _exit(2);
            for (int item = 0; item < kItems; ++item) {
                const std::string key = "owned" + std::to_string(item);
                // Items bought in earlier rounds are skipped: one paid for twice would have its
                // price counted only once below.
                if (!engine::PlayerPrefs::HasKey(key)) (void)Wallet::Purchase(price(item), {{key, 1}});
            }
            // _exit keeps the child from running the parent's test teardown and exit handlers.
            _exit(0);
        }
        // The kill comes between 1.5 ms (round 0) and 26.8 ms (round 11) after the fork.
        usleep(static_cast<useconds_t>(1500 + round * 2300));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone, and its file locks with it, before the parent opens the store.
        waitpid(child, &status, 0);
        ASSERT_TRUE(engine::PlayerPrefs::Bind(Store()));
        int spent = 0;
        int owned = 0;
        for (int item = 0; item < kItems; ++item) {
            if (engine::PlayerPrefs::HasKey("owned" + std::to_string(item))) {
                spent += price(item);
                ++owned;
            }
        }
        // Purchases add up over the rounds, hence the comparison with kStart: an item of price 12
        // granted without payment would give 100012.
        EXPECT_EQ(Wallet::Balance() + spent, kStart) << "round " << round << ", " << owned << " owned";
        engine::PlayerPrefs::Reset();
    }
}

}  // namespace
}  // namespace starhop
