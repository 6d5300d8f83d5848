#include "engine/font_metrics.h"

#include <gtest/gtest.h>

#include "engine/files.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::PreferredWidth;

const engine::Font& DefaultFont() {
    const engine::Font* font = engine::Font::Default();
    if (font == nullptr) throw std::runtime_error("DejaVuSans.ttf is installed with fonts-dejavu-core");
    return *font;
}

TEST(FontMetrics, WidthsComeFromTheFontsAdvancesAndKerning) {
    EXPECT_EQ(DefaultFont().Path().filename(), "DejaVuSans.ttf");
    // At 2048 px per em a pixel is one font unit: DejaVu Sans gives "A" an advance of 1401 units.
    EXPECT_FLOAT_EQ(PreferredWidth("A", 2048.0F), 1401.0F);
    EXPECT_FLOAT_EQ(PreferredWidth("", 40.0F), 0.0F);
    EXPECT_NEAR(PreferredWidth("Score 120", 64.0F), 2.0F * PreferredWidth("Score 120", 32.0F), 1e-3);
    // The font kerns "AV" tighter than the two letters set apart.
    EXPECT_LT(PreferredWidth("AV", 32.0F), PreferredWidth("A", 32.0F) + PreferredWidth("V", 32.0F));
    EXPECT_LT(PreferredWidth("iiii", 32.0F), PreferredWidth("WWWW", 32.0F));
}

TEST(FontMetrics, MeasuresTheWidestLineAndDecodesUtf8) {
    EXPECT_FLOAT_EQ(PreferredWidth("short\nmuch longer line\nmid", 20.0F), PreferredWidth("much longer line", 20.0F));
    // A precomposed "é" (two bytes) is one glyph, as wide as "e" in this font, not two glyphs.
    EXPECT_FLOAT_EQ(PreferredWidth("\xC3\xA9", 30.0F), PreferredWidth("e", 30.0F));
    EXPECT_GT(PreferredWidth("\xE2\x98\x85", 30.0F), 0.0F);  // a star sign from the font
    // Broken sequences measure as replacement characters, one per bad byte.
    const float replacement = PreferredWidth("\xEF\xBF\xBD", 30.0F);
    EXPECT_FLOAT_EQ(PreferredWidth("\xC3", 30.0F), replacement);
    EXPECT_FLOAT_EQ(PreferredWidth("\xFF\xFE", 30.0F), PreferredWidth("\xEF\xBF\xBD\xEF\xBF\xBD", 30.0F));
}

TEST(FontMetrics, DecodeUtf8RejectsMalformedSequences) {
    struct Case {
        const char* bytes;
        char32_t first;
        std::size_t consumed;
    };
    for (const Case c : {Case{"a", U'a', 1}, Case{"\xC3\xA9", U'\u00E9', 2}, Case{"\xF0\x9F\x8E\xB5", U'\U0001F3B5', 4},
                         Case{"\xC0\xAF", 0xFFFD, 1}, Case{"\xED\xA0\x80", 0xFFFD, 1}, Case{"\xE2\x98", 0xFFFD, 1},
                         Case{"\x80", 0xFFFD, 1}, Case{"\xF4\x90\x80\x80", 0xFFFD, 1}}) {
        std::size_t index = 0;
        EXPECT_EQ(engine::DecodeUtf8(c.bytes, index), c.first) << c.bytes;
        EXPECT_EQ(index, c.consumed) << c.bytes;
    }
}

TEST(FontMetrics, LoadNamesAMissingOrBrokenFile) {
    engine::testing::TempFolder folder;
    std::string error;
    EXPECT_EQ(engine::Font::Load(folder / "none.ttf", &error), nullptr);
    EXPECT_NE(error.find((folder / "none.ttf").string()), std::string::npos) << error;
    ASSERT_TRUE(engine::WriteFileAtomic(folder / "bad.ttf", "not a font at all, only text"));
    EXPECT_EQ(engine::Font::Load(folder / "bad.ttf", &error), nullptr);
    EXPECT_NE(error.find((folder / "bad.ttf").string()), std::string::npos) << error;
    EXPECT_GT(DefaultFont().LineHeight(20.0F), 20.0F);
}

}  // namespace
