#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the top.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Texture2D {
    // Larger pictures are refused before decoding, so a hostile header cannot claim gigabytes.
    static constexpr int kMaxSide = 8192;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    // PNG or JPEG. Nullopt with `error` set when the bytes are not
    // a picture it can read.
    [[nodiscard]] static std::optional<Texture2D> Decode(std::span<const std::uint8_t> bytes,
                                                         std::string* error = nullptr);
    [[nodiscard]] std::vector<std::uint8_t> EncodeToPNG() const;
    // The pixel at (x, y) as 0xRRGGBBAA, y counted from the top.
    [[nodiscard]] std::uint32_t GetPixel(int x, int y) const;
};

}  // namespace engine
