/*
 * Builds the program's single AppContext from compiled-in constants and checks each value that has
 * a syntax. The version must be a semantic version and the window label may use only the allowed
 * characters. In development builds the development-server URL must be http or https with a host.
 * A value that fails any check stops start-up with a runtime_error that names it.
 */
#include "config/app_context.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include <glib.h>

#include "config/app_info.h"
#include "config/default_icon.h"
#include "config/origin.h"

namespace quenlow::config {

namespace {

#ifdef QUENLOW_DEV_BUILD
constexpr bool k_dev_build = true;
#else
constexpr bool k_dev_build = false;
#endif

bool parse_number(std::string_view text, std::uint64_t& out)
{
    // Empty text and leading zeros are refused: "0" passes, "01" does not.
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be digits that fit in 64 bits; an overflow reports out of range and
    // fails.
    return error == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t run = 0;
    for (char c : text) {
        if (c == '.') {
            if (run == 0)
                return false;
            run = 0;
        } else if (g_ascii_isalnum(c) || c == '-') {
            ++run;
        } else {
            return false;
        }
    }
    // A trailing dot leaves run at zero: "a.b" passes, while "a." and "a..b" fail.
    return run > 0;
}

bool without_icon_requested()
{
    const char* value = std::getenv("QUENLOW_WITHOUT_DEFAULT_ICON");
    // Only the exact value "1" counts; if the variable is unset or holds any other text, the icon
    // is kept.
    return value && std::string_view(value) == "1";
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text)
{
    SemanticVersion version;
    // Build metadata is cut off first, so a '-' inside it is not taken as the start of the
    // pre-release: "1.2.3-rc.1+b-7" gives build "b-7", pre-release "rc.1" and core "1.2.3".
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build))
            return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release))
            return std::nullopt;
        text = text.substr(0, dash);
    }
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = text.find('.');
        bool last = i == 2;
        if (last != (dot == std::string_view::npos))
            return std::nullopt;
        if (!parse_number(text.substr(0, dot), *parts[i]))
            return std::nullopt;
        text = last ? std::string_view{} : text.substr(dot + 1);
    }
    return version;
}

bool is_valid_window_label(std::string_view label)
{
    if (label.empty())
        return false;
    return std::ranges::all_of(label, [](char c) { return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; });
}

bool is_valid_dev_server_url(const std::string& url)
{
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    std::string_view scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    // Computed before the unref because scheme points into the storage of uri.
    bool ok = (scheme == "http" || scheme == "https") && host && *host;
    g_uri_unref(uri);
    return ok;
}

std::shared_ptr<const AppContext> build_app_context()
{
    // Returned as a pointer to const, so every holder shares one context that none of them can
    // change.
    auto context = std::make_shared<AppContext>();
    context->identifier = k_identifier;

    auto version = parse_semantic_version(k_version);
    if (!version)
        throw std::runtime_error(std::string("the version does not parse: ") + k_version);
    context->package = {k_product_name, *version, k_version, k_authors, k_description};

    WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = k_product_name;
    main.width = 1200;
    main.height = 800;
    main.min_width = 800;
    main.min_height = 600;
    main.center = true;
    main.decorations = false;
    if (!is_valid_window_label(main.label))
        throw std::runtime_error("the window label does not parse: " + main.label);
    context->windows.push_back(std::move(main));

    // Only development builds load from a server; a release build never assigns dev_server_url.
    if (k_dev_build) {
        if (!is_valid_dev_server_url(k_dev_server_url))
            throw std::runtime_error(std::string("the development-server URL does not parse: ") + k_dev_server_url);
        context->dev_server_url = k_dev_server_url;
    }

    context->bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                             "icons/icon.ico"};

    // The icon's pixels are copied from the compiled-in table into the context's own vector.
    if (!without_icon_requested()) {
        context->default_window_icon = Icon{k_default_icon_size, k_default_icon_size,
                                            {k_default_icon_pixels.begin(), k_default_icon_pixels.end()}};
    }
    return context;
}

}  // namespace quenlow::config
