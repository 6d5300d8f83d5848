/*
 * Turns picture bytes into RGBA pixels, and pixels back into PNG, through stb_image and its
 * writer. Decode orders its checks so that the full decode, which needs memory for the whole
 * picture, comes last: data size, signature, PNG chunk walk, then the dimensions from the header.
 * EncodeToPNG and GetPixel rely on the layout Decode produces, four bytes a pixel with no padding
 * between rows.
 */
#include "engine/texture2d.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace engine {
namespace {

bool IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// stb_image grows its buffer by each chunk's declared length before reading it, so a few
// hostile bytes could make it ask for gigabytes: every chunk must fit in what is there.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    // The first chunk follows the 8-byte signature.
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and checksum, four each. The loop
    // condition also keeps the subtraction below from wrapping.
    while (at + 12 <= bytes.size()) {
        const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) |
                                     (std::uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
        // With 100 bytes in all and a chunk at 8, the declared length may be 80 at most.
        if (length > bytes.size() - at - 12) return false;
        if (bytes[at + 4] == 'I' && bytes[at + 5] == 'E' && bytes[at + 6] == 'N' && bytes[at + 7] == 'D') return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    // The data ran out before an IEND chunk, which counts as damage too.
    return false;
}

}  // namespace

std::optional<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto fail = [&](std::string message) -> std::optional<Texture2D> {
        if (error != nullptr) *error = "picture: " + std::move(message);
        return std::nullopt;
    };
    // stb_image takes the length as an int, hence the upper limit.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("no data");
    // Pictures come as PNG or JPEG; the other formats stb_image knows are refused, which keeps
    // their decoders away from downloaded bytes.
    if (IsPng(bytes)) {
        if (!PngChunksFit(bytes)) return fail("damaged PNG: a chunk runs past the end of the data");
    } else if (!IsJpeg(bytes)) {
        return fail("not a PNG or JPEG picture");
    }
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
    // The final 4 asks for RGBA whatever the file holds, so grey and RGB pictures also give four
    // bytes a pixel.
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
    // A buffer that does not match the dimensions gives an empty result, since the writer would
    // trust them and could read past its end.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return png;
    }
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // vector through the context argument.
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
    // Outside the picture the result is 0, which a fully transparent black pixel gives as well.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // In a picture 100 wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{pixels[at]} << 24) | (std::uint32_t{pixels[at + 1]} << 16) |
           (std::uint32_t{pixels[at + 2]} << 8) | pixels[at + 3];
}

}  // namespace engine
