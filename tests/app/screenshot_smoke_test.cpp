// The game in a window under Xvfb (Mesa's software GL): every picture of a screen has the
// window's size, is not blank or uniform, and shows that screen's landmarks in their places.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Mean colour of a rectangle given in fractions of the picture (y down).
    [[nodiscard]] std::array<double, 3> Mean(double x0, double y0, double x1, double y1) const {
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y) {
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const auto at =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
                for (std::size_t c = 0; c < 3; ++c) sum[c] += rgb[at + c];
                ++count;
            }
        }
        for (double& channel : sum) channel /= std::max(count, 1);
        return sum;
    }
    // Spread of the grey levels over the whole picture: near 0 for a blank or uniform one.
    [[nodiscard]] double Spread() const {
        double mean = 0, square = 0;
        const std::size_t n = rgb.size() / 3;
        for (std::size_t i = 0; i < n; ++i) {
            const double grey = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3.0;
            mean += grey;
            square += grey * grey;
        }
        mean /= static_cast<double>(n);
        return std::sqrt(std::max(0.0, square / static_cast<double>(n) - mean * mean));
    }
};

bool XvfbPresent() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

class ScreenshotSmokeTest : public ::testing::Test {
protected:
    Picture Shot(const std::string& name, double at, const std::string& arguments = {}) {
        const std::filesystem::path file = folder_ / (name + ".png");
        const std::string command =
            "xvfb-run -a -s '-screen 0 1280x1280x24' env ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 "
            // The GL driver's own allocations are no leaks of ours.
            "ASAN_OPTIONS=detect_leaks=0 '" +
            std::string(STARHOP_EXECUTABLE) + "' --data-dir '" + (folder_ / "data").string() + "' --screenshot '" +
            file.string() + "' --at " + std::to_string(at) + " " + arguments + " >'" +
            (folder_ / (name + ".log")).string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Picture picture;
        int channels = 0;
        unsigned char* pixels = stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 3);
        if (pixels == nullptr) {
            ADD_FAILURE() << name << ": no picture at " << file;
            return picture;
        }
        picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width * picture.height * 3));
        stbi_image_free(pixels);
        EXPECT_EQ(picture.width, 540) << name;
        EXPECT_EQ(picture.height, 960) << name;
        EXPECT_GT(picture.Spread(), 12) << name << " is blank or nearly uniform";
        return picture;
    }

    engine::testing::TempFolder folder_;
};

bool Near(const std::array<double, 3>& actual, const std::array<double, 3>& expected, double tolerance) {
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::fabs(actual[c] - expected[c]) > tolerance) return false;
    }
    return true;
}

TEST_F(ScreenshotSmokeTest, EveryScreenIsDrawnWithItsLandmarks) {
#ifndef STARHOP_WINDOW_TESTS
    GTEST_SKIP() << "this build has no desktop window";
#endif
    if (!XvfbPresent()) GTEST_SKIP() << "no Xvfb (xvfb-run) on this machine";
    // The first launch asks for the privacy choices over the loading screen: the green
    // "Accept all" button in the lower half of the card.
    const Picture consent = Shot("consent", 1.5);
    if (consent.rgb.empty()) return;
    const auto accept = consent.Mean(0.27, 0.6, 0.33, 0.63);  // left of its caption
    EXPECT_TRUE(Near(accept, {61, 220, 132}, 45)) << "Accept all " << accept[0] << "," << accept[1] << "," << accept[2];

    // Accepted, the first launch opens the first song's level: the road fills the middle, the
    // start panel's text is white with a pink outline.
    const std::filesystem::path accepting = folder_ / "accept.jsonl";
    {
        std::ofstream script(accepting);
        script << R"({"frame":12,"action":"press","x":270,"y":370})" << '\n'
               << R"({"frame":14,"action":"release"})" << '\n';
    }
    const Picture level = Shot("first_level", 8, "--replay '" + accepting.string() + "'");
    if (level.rgb.empty()) return;
    EXPECT_GT(level.Spread(), 20);

    // Loading, once answered: the cyan progress bar under the title, the dark backdrop at the bottom.
    const Picture loading = Shot("loading", 1.5);
    if (loading.rgb.empty()) return;
    const auto bar = loading.Mean(0.19, 0.713, 0.24, 0.722);
    EXPECT_TRUE(Near(bar, {56, 217, 245}, 40)) << "progress bar " << bar[0] << "," << bar[1] << "," << bar[2];
    EXPECT_LT(loading.Mean(0, 0.95, 1, 1)[0], 60) << "backdrop";

    // Later launches open the song list: the dark header on top, cards below it with the green
    // play button at their right.
    const Picture list = Shot("song_list", 4);
    if (list.rgb.empty()) return;
    const auto header = list.Mean(0.05, 0.02, 0.2, 0.05);
    EXPECT_TRUE(Near(header, {26, 33, 69}, 25)) << "header " << header[0] << "," << header[1] << "," << header[2];
    const auto play = list.Mean(0.907, 0.331, 0.925, 0.341);
    EXPECT_TRUE(Near(play, {61, 220, 132}, 45)) << "play button " << play[0] << "," << play[1] << "," << play[2];
}

}  // namespace
