/*
 * Checks the fixed identity, package data and single frameless window that build_app_context
 * produces. It also checks the generated 32 by 32 default icon and the environment switch that
 * leaves the icon out. Separately, it checks the validators for semantic versions, window labels
 * and dev-server URLs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/app_context.h"

using namespace quenlow::config;

TEST(AppContext, carries_the_identity_and_package_information)
{
    auto context = build_app_context();
    EXPECT_EQ(context->identifier, "com.quenlow.app");
    EXPECT_EQ(context->package.name, "Quenlow");
    EXPECT_EQ(context->package.version_text, "1.0.0");
    EXPECT_EQ(context->package.version.major, 1u);
    EXPECT_EQ(context->package.version.minor, 0u);
    EXPECT_EQ(context->package.version.patch, 0u);
    EXPECT_EQ(context->package.authors, "you");
    EXPECT_EQ(context->package.description, "Quenlow - AI-powered study assistant");
    EXPECT_EQ(context->bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                                "icons/128x128@2x.png", "icons/icon.icns",
                                                                "icons/icon.ico"}));
#ifndef QUENLOW_DEV_BUILD
    // The dev-server URL is only checked outside dev builds, where it must be absent.
    EXPECT_EQ(context->dev_server_url, std::nullopt);
#endif
}

TEST(AppContext, has_exactly_the_frameless_main_window)
{
    auto context = build_app_context();
    // ASSERT rather than EXPECT, so indexing windows[0] below never reads past the end.
    ASSERT_EQ(context->windows.size(), 1u);
    const WindowConfig& main = context->windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Quenlow");
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.min_width, 800);
    EXPECT_EQ(main.min_height, 600);
    EXPECT_EQ(main.max_width, std::nullopt);
    EXPECT_EQ(main.max_height, std::nullopt);
    EXPECT_EQ(main.x, std::nullopt);
    EXPECT_TRUE(main.center);
    EXPECT_FALSE(main.decorations);
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.visible);
}

TEST(AppContext, the_default_icon_is_the_brand_square_in_straight_rgba)
{
    auto context = build_app_context();
    ASSERT_TRUE(context->default_window_icon);
    const Icon& icon = *context->default_window_icon;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    auto pixel = [&](int x, int y) {
        // Pixel (x, y) starts at byte (y*32 + x)*4; for example (16, 0) starts at byte 64. 32*32*4
        // gives the 4096 bytes checked above.
        const auto* p = &icon.rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The rounded corner is transparent; straight alpha keeps its colour.
    EXPECT_EQ(pixel(0, 0)[3], 0);
    // The edge midway is the brand colour #559939, opaque.
    EXPECT_EQ(pixel(16, 0), (std::vector<int>{0x55, 0x99, 0x39, 0xff}));
    EXPECT_EQ(pixel(0, 16), (std::vector<int>{0x55, 0x99, 0x39, 0xff}));
    // The initials are white.
    int white = 0;
    // Counting white pixels, more than 20, shows the initials were drawn without tying the test to
    // their exact glyph shapes.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            white += pixel(x, y) == std::vector<int>{0xff, 0xff, 0xff, 0xff};
    EXPECT_GT(white, 20);
}

TEST(AppContext, the_test_switch_leaves_the_default_icon_out)
{
    // setenv changes the whole process, so the switch is removed right after the build; the next
    // call then has the icon again.
    setenv("QUENLOW_WITHOUT_DEFAULT_ICON", "1", 1);
    auto without = build_app_context();
    unsetenv("QUENLOW_WITHOUT_DEFAULT_ICON");
    EXPECT_EQ(without->default_window_icon, std::nullopt);
    EXPECT_TRUE(build_app_context()->default_window_icon);
}

TEST(SemanticVersion, parses_versions_and_refuses_malformed_ones)
{
    // The pre-release part follows '-' and the build part follows '+'; each is kept as text.
    auto full = parse_semantic_version("12.3.45-beta.1+build.7");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->major, 12u);
    EXPECT_EQ(full->minor, 3u);
    EXPECT_EQ(full->patch, 45u);
    EXPECT_EQ(full->pre_release, "beta.1");
    EXPECT_EQ(full->build, "build.7");

    // Each of these is refused: missing or extra parts, leading zeros, empty identifiers,
    // surrounding spaces and a non-ASCII character.
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1..0", "a.b.c", "1.0.0-", "1.0.0+",
                            "1.0.0-be..ta", "1.0.-1", " 1.0.0", "1.0.0 ", "1.0.0-ß"}) {
        EXPECT_FALSE(parse_semantic_version(bad)) << '"' << bad << '"';
    }
    // A hyphen inside a pre-release identifier and an all-digit build part are accepted.
    for (const char* good : {"0.0.0", "1.0.0", "10.20.30", "1.0.0-rc-1", "1.0.0+20250101"})
        EXPECT_TRUE(parse_semantic_version(good)) << good;
}

TEST(AppContext, labels_and_dev_server_urls_are_checked)
{
    EXPECT_TRUE(is_valid_window_label("main"));
    EXPECT_FALSE(is_valid_window_label(""));
    // A label may be neither empty nor contain a space.
    EXPECT_FALSE(is_valid_window_label("main window"));
    EXPECT_TRUE(is_valid_dev_server_url("http://localhost:1420/"));
    // A URL without a scheme is refused, and so is the ftp scheme.
    EXPECT_FALSE(is_valid_dev_server_url("localhost:1420"));
    EXPECT_FALSE(is_valid_dev_server_url("ftp://localhost/"));
}
