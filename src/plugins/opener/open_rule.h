#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/result.h"

namespace quenlow::plugins {

// The built-in rule for values `plugin:shell|open` may open: web, mail and
// telephone links.
inline constexpr const char* k_open_rule = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

bool matches_open_rule(std::string_view value);

// The file name of a downloaded installer: "Quenlow_" + version + "_setup"
// and the kind of package (".exe", ".deb", ".rpm" or ".AppImage").
bool is_installer_name(std::string_view name);

// The downloaded installer: an absolute path to an installer's file name
// directly inside the private temporary folder `temp`.
bool is_installer_path(std::string_view value, const std::filesystem::path& temp);

// Fails with the refusal text when neither the built-in rule nor the
// installer rule admits `value`.
bridge::Result<void> require_open_rule(std::string_view value, const std::filesystem::path& temp);

// The link as the desktop is handed it: a mailto: link keeps only its
// subject, body, cc and bcc fields (some mail programs attach the local file
// an "attach" field names); every other link stays as it is.
std::string link_for_desktop(std::string_view link);

// For the web view's navigation policy: a link the page follows (or opens in
// a new window) is handed to the system only when the built-in rule admits it;
// the window itself never navigates away from the application.
bool link_may_open_externally(std::string_view uri);

}  // namespace quenlow::plugins
