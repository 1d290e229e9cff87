#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::config {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre_release;  // after "-", empty when none
    std::string build;        // after "+", empty when none
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" (no leading zeros, no empty parts).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string version_text;
    std::string authors;
    std::string description;
};

// A window of the configuration. Fields the configuration does not set keep
// the defaults below.
struct WindowConfig {
    std::string label;
    std::string url = "index.html";
    std::string title;
    int width = 800, height = 600;
    std::optional<int> min_width, min_height, max_width, max_height;
    std::optional<int> x, y;
    bool center = false;
    bool decorations = true;
    bool resizable = true;
    bool visible = true;
    bool focus = true;
};

// The default window icon: straight 8-bit RGBA, rows from the top.
struct Icon {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Everything compiled into the program that the shell starts from. Built once
// per process and never changed afterwards.
struct AppContext {
    std::string identifier;
    PackageInfo package;
    std::vector<WindowConfig> windows;
    // Set only in a development build: the page then comes from this server
    // instead of the embedded asset table.
    std::optional<std::string> dev_server_url;
    std::vector<std::string> bundle_icons;
    std::optional<Icon> default_window_icon;
};

// Builds the context from the compiled values. Throws std::runtime_error when
// one of them does not parse (a build mistake; the compiled values parse).
// QUENLOW_WITHOUT_DEFAULT_ICON=1 in the environment leaves the default icon
// out, so that tests can start the program the way a build without one would.
std::shared_ptr<const AppContext> build_app_context();

// The checks build_app_context applies, exposed for tests.
bool is_valid_window_label(std::string_view label);
bool is_valid_dev_server_url(const std::string& url);

}  // namespace quenlow::config
