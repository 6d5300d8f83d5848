#pragma once
// An asset bundle as it was downloaded: opaque bytes, read by whoever knows their format.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AssetBundle {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Frees the bytes (and, for callers that loaded objects from them, marks them gone).
    void Unload() { std::vector<std::uint8_t>().swap(bytes); }
};

}  // namespace engine
