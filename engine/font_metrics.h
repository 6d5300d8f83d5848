#pragma once
// Text measurement from a TrueType font's real glyph advances and kerning. Font sizes are in
// pixels per em. The default font (DejaVu Sans) is found at run time.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font {
public:
    // Nullptr with `error` naming the file when it is missing or not a TrueType font.
    [[nodiscard]] static std::unique_ptr<Font> Load(const std::filesystem::path& path, std::string* error = nullptr);
    // DejaVu Sans from the system's fonts (or the assets' fonts/ folder); loaded once. Nullptr
    // (logged once) when no copy is found.
    [[nodiscard]] static const Font* Default();
    // Where Default() looks, in order.
    [[nodiscard]] static std::vector<std::filesystem::path> DefaultFontCandidates();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Width of the widest line of UTF-8 `text` ("\n" separates lines); invalid bytes measure as
    // U+FFFD. Allocates nothing.
    [[nodiscard]] float PreferredWidth(std::string_view text, float fontSize) const;
    // Distance between baselines of two lines.
    [[nodiscard]] float LineHeight(float fontSize) const;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    struct Impl;
    Font(std::filesystem::path path, std::unique_ptr<Impl> impl);

    std::filesystem::path path_;
    std::unique_ptr<Impl> impl_;
};

// PreferredWidth in the default font; 0 when no font is available.
[[nodiscard]] float PreferredWidth(std::string_view text, float fontSize);

// Decodes one UTF-8 sequence at `text[index]`, advancing `index`; malformed input yields U+FFFD
// and consumes one byte.
[[nodiscard]] char32_t DecodeUtf8(std::string_view text, std::size_t& index);

}  // namespace engine
