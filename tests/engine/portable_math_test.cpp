// The level's own sine, cosine and arc tangents: close to the C library's, exact where the
// C library is exact, and the same bits on every build.
#include "engine/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

namespace portable = engine::portable;

TEST(PortableMath, AgreesWithTheCLibraryToAFewUlpsOfFloat) {
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i * 0.0031415;  // about -63 .. 63 radians, through every quadrant
        EXPECT_NEAR(portable::Sin(x), std::sin(x), 1e-14) << x;
        EXPECT_NEAR(portable::Cos(x), std::cos(x), 1e-14) << x;
        EXPECT_NEAR(portable::Atan2(std::sin(x), std::cos(x) * 1.7), std::atan2(std::sin(x), std::cos(x) * 1.7), 1e-14)
            << x;
        const double unit = i / 20000.0;
        EXPECT_NEAR(portable::Asin(unit), std::asin(unit), 1e-7) << unit;  // steep at +-1
    }
    EXPECT_NEAR(portable::Sin(1e5), std::sin(1e5), 1e-9);
}

TEST(PortableMath, EdgesAndSignsMatchTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double y, x;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{-0.0, 1.0}, Case{0.0, -1.0}, Case{-0.0, -1.0}, Case{1.0, 0.0},
                         Case{-1.0, 0.0}, Case{1.0, inf}, Case{1.0, -inf}, Case{inf, 1.0}, Case{-inf, 1.0},
                         Case{inf, inf}, Case{-inf, -inf}, Case{1e-300, 1e300}, Case{3.0, -4.0}}) {
        const double ours = portable::Atan2(c.y, c.x);
        const double theirs = std::atan2(c.y, c.x);
        EXPECT_NEAR(ours, theirs, 1e-15) << c.y << ", " << c.x;
        EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << c.y << ", " << c.x;
    }
    EXPECT_EQ(portable::Sin(0.0), 0.0);
    EXPECT_TRUE(std::signbit(portable::Sin(-0.0)));
    EXPECT_EQ(portable::Cos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(portable::Sin(inf)));
    EXPECT_TRUE(std::isnan(portable::Cos(std::nan(""))));
    EXPECT_TRUE(std::isnan(portable::Atan2(std::nan(""), 1.0)));
    EXPECT_EQ(portable::Asin(2.0), portable::Asin(1.0));  // clamped, not NaN
}

// Every build (desktop, browser, server) must produce these same bits, or a run recorded on one
// will not verify on another. The sum is over the raw bit patterns of many results, so one last
// bit that differs anywhere changes it.
TEST(PortableMath, ResultsAreTheSameBitsOnEveryBuild) {
    std::uint64_t sum = 0;
    for (int i = -5000; i <= 5000; ++i) {
        const float x = static_cast<float>(i) * 0.0123F;
        sum = sum * 31 + std::bit_cast<std::uint32_t>(portable::Sin(x));
        sum = sum * 31 + std::bit_cast<std::uint32_t>(portable::Cos(x));
        sum = sum * 31 + std::bit_cast<std::uint32_t>(portable::Atan2(x, 1.5F - x));
    }
    EXPECT_EQ(sum, 3015326220234161832u) << "a build whose arithmetic differs: " << sum;
}

}  // namespace
