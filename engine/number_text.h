#pragma once
// A number for a person to read in a message: the shortest text that reads back as the same
// value, in plain decimals ("100000", "0.3") unless it is too large or small for them.
#include <string>

namespace engine {

[[nodiscard]] std::string NumberText(double value);
// Shortest as a float: 0.3F reads "0.3", not the double it widens to.
[[nodiscard]] std::string NumberText(float value);

}  // namespace engine
