/*
 * Keeps the balance as one integer in the player preferences, read afresh for each operation and
 * written back through a single SetAll together with the caller's other settings.
 */
#include "progress/wallet.h"

#include <algorithm>
#include <limits>

#include "engine/log.h"
#include "engine/player_prefs.h"

namespace starhop {

int Wallet::Balance() { return std::max(engine::PlayerPrefs::GetInt(kBalanceKey), 0); }

bool Wallet::Earn(int amount, std::vector<engine::SettingsStore::Setting> alsoWrite) {
    if (amount < 0) {
        engine::LogError("diamonds: refusing to earn " + std::to_string(amount));
        return false;
    }
    const int balance = Balance();
    // Capping by the remaining room avoids signed overflow, which adding first could cause: with 5
    // left below the maximum, earning 10 adds 5.
    const int room = std::numeric_limits<int>::max() - balance;
    alsoWrite.push_back({kBalanceKey, balance + std::min(amount, room)});
    return engine::PlayerPrefs::SetAll(alsoWrite);
}

PurchaseResult Wallet::Purchase(int price, const std::vector<engine::SettingsStore::Setting>& grant) {
    if (price < 0) return PurchaseResult::BadPrice;
    const int balance = Balance();
    // A price equal to the balance passes and leaves 0.
    if (price > balance) return PurchaseResult::NotEnoughDiamonds;
    std::vector<engine::SettingsStore::Setting> changes = grant;
    changes.push_back({kBalanceKey, balance - price});
    return engine::PlayerPrefs::SetAll(changes) ? PurchaseResult::Done : PurchaseResult::StoreFailed;
}

}  // namespace starhop
