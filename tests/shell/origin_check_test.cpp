#include <gtest/gtest.h>

#include "shell/origin_check.h"

using quenlow::shell::origin_of;

TEST(OriginOf, names_scheme_host_and_port_only)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"quenlow://localhost/index.html", "quenlow://localhost"},
        {"quenlow://localhost/notes/3?x=1#y", "quenlow://localhost"},
        {"QUENLOW://LocalHost/", "quenlow://localhost"},
        {"http://localhost:1420/", "http://localhost:1420"},
        {"quenlow://localhost.example.com/", "quenlow://localhost.example.com"},
        {"quenlow://user@localhost/", "quenlow://localhost"},
        {"https://example.com", "https://example.com"},
        {"about:blank", ""},
        {"data:text/html,<p>", ""},
        {"not a uri", ""},
    };
    for (const auto& [uri, origin] : cases)
        EXPECT_EQ(origin_of(uri), origin) << uri;
}
