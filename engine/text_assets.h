#pragma once
// Text assets read by a path relative to the assets root.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct TextAsset {
    std::string name;  // the relative path it was loaded from
    std::string text;
};

// Loads <assets root>/<relativePath>. A missing file, an absolute path or a path climbing out of
// the root ("..") gives nullopt with `error` naming the file.
[[nodiscard]] std::optional<TextAsset> LoadTextAsset(std::string_view relativePath, std::string* error = nullptr);

}  // namespace engine
