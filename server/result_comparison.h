#pragma once
// Claimed against verified result lines, field by field in the verified line's order, so fields a
// later build adds to the result line are compared without a change here.
#include <nlohmann/json.hpp>
#include <string>

namespace starhop {

struct ResultDifference {
    std::string field;   // empty when the lines agree
    std::string reason;  // "score: claimed 999, verified 113"
};

[[nodiscard]] ResultDifference FirstDifference(const nlohmann::ordered_json& claimed,
                                               const nlohmann::ordered_json& verified);

}  // namespace starhop
