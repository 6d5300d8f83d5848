/*
 * Reads a text file from beneath the assets root. The path is normalised and checked before it is
 * joined to the root, and each refusal returns nothing and fills in the error if the caller asked
 * for one.
 */
#include "engine/text_assets.h"

#include <filesystem>

#include "engine/files.h"
#include "engine/paths.h"

namespace engine {

std::optional<TextAsset> LoadTextAsset(std::string_view relativePath, std::string* error) {
    // Normalising first lets one look at the first element suffice: "a/../b.txt" becomes "b.txt"
    // and passes, while "a/../../b.txt" becomes "../b.txt" and is refused.
    const std::filesystem::path relative = std::filesystem::path(relativePath).lexically_normal();
    const bool escapes =
        relative.empty() || relative.is_absolute() || (relative.begin() != relative.end() && *relative.begin() == "..");
    if (escapes) {
        if (error != nullptr) *error = "text asset \"" + std::string(relativePath) + "\": not a path inside the assets";
        return std::nullopt;
    }
    const std::filesystem::path root = AssetsRoot();
    if (root.empty()) {
        if (error != nullptr) *error = "text asset \"" + std::string(relativePath) + "\": no assets folder";
        return std::nullopt;
    }
    const std::filesystem::path file = root / relative;
    TextAsset asset{std::string(relativePath), {}};
    std::string readError;
    if (!FileExists(file)) {
        if (error != nullptr) *error = "text asset " + file.string() + ": no such file";
        return std::nullopt;
    }
    if (!ReadFile(file, asset.text, &readError)) {
        if (error != nullptr) *error = "text asset " + readError;
        return std::nullopt;
    }
    return asset;
}

}  // namespace engine
