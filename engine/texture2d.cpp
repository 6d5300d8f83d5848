#include "engine/texture2d.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>

namespace engine {

std::optional<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto fail = [&](std::string message) -> std::optional<Texture2D> {
        if (error != nullptr) *error = "picture: " + std::move(message);
        return std::nullopt;
    };
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("no data");
    const int size = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
        return fail(stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unknown format");
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return fail(std::to_string(width) + "x" + std::to_string(height) + " is larger than allowed");
    }
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
    if (decoded == nullptr) return fail(stbi_failure_reason() != nullptr ? stbi_failure_reason() : "cannot decode");
    Texture2D texture;
    texture.width = width;
    texture.height = height;
    texture.pixels.assign(decoded, decoded + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(decoded);
    return texture;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> png;
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return png;
    }
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* begin = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), begin, begin + size);
        },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
}

std::uint32_t Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{pixels[at]} << 24) | (std::uint32_t{pixels[at + 1]} << 16) |
           (std::uint32_t{pixels[at + 2]} << 8) | pixels[at + 3];
}

}  // namespace engine
