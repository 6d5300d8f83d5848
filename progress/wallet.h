#pragma once
// The player's diamonds, the game's soft currency: collected in runs, given by the daily reward,
// spent on songs and looks. A purchase commits the debit and what it buys in one transaction of
// the settings store, so after a crash at any moment the player has either both or neither.
#include <string>
#include <vector>

#include "engine/settings_store.h"

namespace starhop {

enum class PurchaseResult { Done, NotEnoughDiamonds, BadPrice, StoreFailed };

class Wallet {
public:
    static constexpr const char* kBalanceKey = "diamondBalance";

    // Never negative: a damaged or edited negative entry reads as 0.
    [[nodiscard]] static int Balance();
    // Adds `amount` (at least 0; the balance stops at the largest integer) together with
    // `alsoWrite` in one commit. False (logged) when nothing could be stored.
    static bool Earn(int amount, std::vector<engine::SettingsStore::Setting> alsoWrite = {});
    // Takes `price` and writes `grant` in one commit, or changes nothing.
    [[nodiscard]] static PurchaseResult Purchase(int price, const std::vector<engine::SettingsStore::Setting>& grant);
};

}  // namespace starhop
