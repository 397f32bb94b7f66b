// The wall map as pixels, for home stations round the globe (two of them with the antipode on
// land): every pixel of the map disc is taken back to the earth and looked up in the Natural
// Earth land rings, so land filled on the wrong side of a ring that wraps round the antipode,
// a sea drawn as land or a coast in the wrong place shows as pixels of the wrong colour.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/file_handle.h"
#include "support/land_rings.h"
#include "wallmap/drawing.h"
#include "wallmap/wallmap.h"

namespace {

using testing_support::land;
using testing_support::LatLon;

struct Home {
    const char* name;
    double latitude, longitude_east;
};

constexpr Home kHomes[] = {
    {"seattle", 47.6, -122.33}, {"london", 51.5, -0.12},
    {"sydney", -33.87, 151.21}, {"south_pacific", -30.0, -170.0},  // antipode in the Sahara
    {"north_pole", 90.0, 0.0},  // antipode at the South Pole, in Antarctica
    {"null_island", 0.0, 0.0},
};

constexpr int kWidth = 1000;

enum class Shown : std::uint8_t { land, sea, other };

struct Rgb {
    int r, g, b;
};

Rgb rgb_of(Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

class WallMapPixels : public testing::TestWithParam<Home> {
  protected:
    void SetUp() override {
        const Home& h = GetParam();
        request_.paper = {"a4", 210.0, 297.0};
        request_.format = OutputFormat::png;
        request_.png_width_px = kWidth;
        request_.home = {"", "", "", "", h.latitude, h.longitude_east};
        request_.date = "2026-12-22";

        std::filesystem::create_directories(TALVOREN_TEST_OUTPUT_DIR);
        // One file per test: the tests of one home run side by side under ctest -j.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        path_ = std::string(TALVOREN_TEST_OUTPUT_DIR) + "/wallmap_" + test + ".png";
        {
            FileHandle file = open_file(path_.c_str(), "wb");
            ASSERT_TRUE(file);
            ASSERT_TRUE(render_wallmap(request_, file.get()));
        }
        surface_.reset(cairo_image_surface_create_from_png(path_.c_str()));
        ASSERT_EQ(cairo_surface_status(surface_.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(surface_.get()), kWidth);
        ASSERT_EQ(cairo_image_surface_get_height(surface_.get()), png_height(request_));
    }

    Rgb pixel(int px, int py) const {
        cairo_surface_t* s = surface_.get();
        const unsigned char* row =
            cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
        std::uint32_t v = 0;
        std::memcpy(&v, row + 4 * px, 4);
        return {static_cast<int>(v >> 16 & 0xff), static_cast<int>(v >> 8 & 0xff),
                static_cast<int>(v & 0xff)};
    }

    Shown shown(int px, int py) const {
        const Rgb p = pixel(px, py);
        return near(p, rgb_of(kLand))  ? Shown::land
               : near(p, rgb_of(kSea)) ? Shown::sea
                                       : Shown::other;
    }

    double scale() const { return kWidth / request_.paper.width_mm; }  // pixels per mm

    WallmapRequest request_;
    std::string path_;
    SurfacePtr surface_{nullptr, &cairo_surface_destroy};
};

TEST_P(WallMapPixels, LandAndSeaAgreeWithTheLandRings) {
    const Layout layout = layout_for(request_.paper);
    const double cx = layout.centre.x * scale(), cy = layout.centre.y * scale();
    const double radius = layout.radius * scale();
    const LatLon home{GetParam().latitude, GetParam().longitude_east};
    const int height = png_height(request_);

    // Pixels of pure land or sea colour with no outline, label or line among their
    // neighbours are compared; right at a coast either colour is fair.
    std::vector<int> wrong(static_cast<std::size_t>(kWidth) * height, 0);
    long compared = 0, agreeing = 0;
    for (int py = 1; py + 1 < height; ++py) {
        for (int px = 1; px + 1 < kWidth; ++px) {
            const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
            if (std::hypot(dx, dy) > radius - 2.0) {
                continue;
            }
            const Shown here = shown(px, py);
            bool clean = here != Shown::other;
            for (int ny = -1; ny <= 1 && clean; ++ny) {
                for (int nx = -1; nx <= 1 && clean; ++nx) {
                    clean = shown(px + nx, py + ny) == here;
                }
            }
            if (!clean) {
                continue;
            }
            const bool land_here =
                land().is_land(testing_support::earth_position(dx, dy, radius, home));
            ++compared;
            if ((here == Shown::land) == land_here) {
                ++agreeing;
            } else {
                wrong[static_cast<std::size_t>(py) * kWidth + px] = 1;
            }
        }
    }
    const double percent = 100.0 * agreeing / std::max(1L, compared);
    std::printf("%-14s %.3f %% of %ld pixels agree\n", GetParam().name, percent, compared);
    EXPECT_GE(percent, 99.5);
    EXPECT_GT(compared, 0.8 * std::acos(-1.0) * radius * radius * 0.8);

    // No patch of wrong pixels bigger than a few: a wrongly filled ring shows as a large one.
    long largest = 0;
    std::pair<int, int> where{0, 0};
    for (int start = 0; start < kWidth * height; ++start) {
        if (wrong[start] != 1) {
            continue;
        }
        long size = 0;
        std::vector<int> todo{start};
        wrong[start] = 2;
        while (!todo.empty()) {
            const int k = todo.back();
            todo.pop_back();
            ++size;
            for (const int step :
                 {-1, 1, -kWidth, kWidth, -kWidth - 1, -kWidth + 1, kWidth - 1, kWidth + 1}) {
                const int n = k + step;
                if (n >= 0 && n < kWidth * height && wrong[n] == 1) {
                    wrong[n] = 2;
                    todo.push_back(n);
                }
            }
        }
        if (size > largest) {
            largest = size;
            where = {start % kWidth, start / kWidth};
        }
    }
    EXPECT_LE(largest, 8) << "a patch of the wrong colour at pixel (" << where.first << ", "
                          << where.second << ")";
}

TEST_P(WallMapPixels, HomeIsMarkedAtTheCentre) {
    const Layout layout = layout_for(request_.paper);
    const Rgb centre = pixel(static_cast<int>(layout.centre.x * scale()),
                             static_cast<int>(layout.centre.y * scale()));
    EXPECT_TRUE(near(centre, rgb_of(kHome))) << centre.r << " " << centre.g << " " << centre.b;
}

INSTANTIATE_TEST_SUITE_P(Homes, WallMapPixels, testing::ValuesIn(kHomes),
                         [](const testing::TestParamInfo<Home>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
