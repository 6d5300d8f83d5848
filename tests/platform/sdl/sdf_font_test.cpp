// The desktop font: every name a player may give a song is drawn (Latin, Greek and Cyrillic
// from the atlas, other scripts baked on demand from the fallback font), the baked atlas is
// cached in the data folder and a damaged cache is baked anew, and a long name is cut with an
// ellipsis.
#include "platform/sdl/sdf_font.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/files.h"
#include "engine/font_metrics.h"
#include "engine/log.h"
#include "platform/sdl/sdf_font_cache.h"
#include "tests/support/temp_folder.h"

namespace platform::sdl {
namespace {

// Every bake in a test uses one cache folder inside that test's own temporary folder, so the first
// bake finds it empty and later ones can read what it left.
class SdfFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        const engine::Font* font = engine::Font::Default();
        // A skip in SetUp keeps the test body from running, so no test bakes from an empty path_.
        if (font == nullptr) GTEST_SKIP() << "no DejaVu font installed";
        path_ = font->Path();
    }
    // EXPECT_NE reports a failed bake but the null is still returned, so the pointer needs an
    // assert of its own before use.
    [[nodiscard]] std::unique_ptr<SdfFont> Bake() const {
        std::string error;
        auto font = SdfFont::Bake(path_, &error, cache_, SdfFont::DefaultFallbackFont());
        EXPECT_NE(font, nullptr) << error;
        return font;
    }
    // The first character of `text` without a glyph of its own (drawn as '?'), 0 when none.
    static char32_t Undrawn(const SdfFont& font, std::string_view text) {
        // The loop has no step of its own: DecodeUtf8 moves i past the character it reads.
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = engine::DecodeUtf8(text, i);
            // Looking a character up also bakes it if the atlas lacks it, so a call to Undrawn can
            // raise atlasVersion().
            if (font.Find(c).codepoint != c) return c;
        }
        return 0;
    }
    std::filesystem::path path_;
    engine::testing::TempFolder folder_;
    // Declared after folder_, because members are initialised in declaration order and this one
    // reads folder_.
    std::filesystem::path cache_ = folder_ / "font-cache";
};

TEST_F(SdfFontTest, LatinGreekAndCyrillicNamesAreInTheAtlasAndOtherScriptsAreBakedOnDemand) {
    const auto font = Bake();
    ASSERT_NE(font, nullptr);
    const int version = font->atlasVersion();
    EXPECT_EQ(Undrawn(*font, "Café für Ærø"), 0U);
    EXPECT_EQ(font->atlasVersion(), version) << "Latin-1 is baked from the start";
    for (const char* name : {"Œuvre Łódź", "Ωμέγα Άλφα", "Привет, мир", "Ёлка"}) {
        EXPECT_EQ(Undrawn(*font, name), 0U) << name;
    }
    EXPECT_GT(font->atlasVersion(), version) << "the renderer is told to upload the atlas again";
    const int baked = font->atlasVersion();
    EXPECT_EQ(Undrawn(*font, "Привет"), 0U);
    EXPECT_EQ(font->atlasVersion(), baked) << "a glyph is baked once";
    // The fallback font matters only from here on, so the checks above have run even where it is
    // missing.
    if (SdfFont::DefaultFallbackFont().empty()) GTEST_SKIP() << "fonts-droid-fallback is not installed";
    EXPECT_EQ(Undrawn(*font, "東京の夜"), 0U);
    EXPECT_GT(font->atlasVersion(), baked);
}

TEST_F(SdfFontTest, TheBakedAtlasIsCachedAndADamagedCacheIsBakedAnew) {
    const auto first = Bake();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->fromCache());
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(engine::ListDirectory(cache_, files));
    ASSERT_EQ(files.size(), 1U);
    const auto second = Bake();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(second->atlas(), first->atlas());
    EXPECT_FLOAT_EQ(second->LineWidth("Café Привет", 40), first->LineWidth("Café Привет", 40));
    EXPECT_FLOAT_EQ(second->Find(U'é').u0, first->Find(U'é').u0);

    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(files[0], bytes));
    // Keeping a third of the bytes puts the break inside the atlas, which the logged message has
    // to name.
    ASSERT_TRUE(engine::WriteFileAtomic(files[0], bytes.substr(0, bytes.size() / 3)));
    // Capture starts just before the third bake, so its complaint is the first line.
    engine::LogCapture log;
    const auto third = Bake();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->fromCache());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].text.find(files[0].string() + ": ends inside the atlas"), std::string::npos)
        << log.Lines()[0].text;
    EXPECT_TRUE(Bake()->fromCache()) << "the new bake was cached again";
}

TEST_F(SdfFontTest, ALongNameIsCutWhereAnEllipsisStillFits) {
    const auto font = Bake();
    ASSERT_NE(font, nullptr);
    const std::string name(200, 'W');
    float taken = 0;
    const std::size_t kept = font->FitWithEllipsis(name, 40, 300, taken);
    EXPECT_GT(kept, 3U);
    EXPECT_LT(kept, name.size());
    EXPECT_LE(taken, 300);
    // The advance is measured at kBakeSize and scaled here to size 40; with more than one W and a
    // pixel to spare, another letter would have fitted.
    EXPECT_GT(taken, 300 - font->Find(U'W').advance * 40 / SdfFont::kBakeSize - 1);
    EXPECT_EQ(font->FitWithEllipsis("Short", 40, 300, taken), 5U);
    EXPECT_FLOAT_EQ(taken, font->LineWidth("Short", 40));
    // Never inside a UTF-8 sequence.
    const std::string greek = "Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα";
    const std::size_t cut = font->FitWithEllipsis(greek, 40, 200, taken);
    ASSERT_LT(cut, greek.size());
    // Continuation bytes look like 10xxxxxx, so the mask turns them into 0x80. Ω is CE A9: a cut
    // before CE gives 0xC0 and passes, one before A9 gives 0x80 and fails.
    EXPECT_NE(static_cast<unsigned char>(greek[cut]) & 0xC0, 0x80);
}

}  // namespace
}  // namespace platform::sdl
