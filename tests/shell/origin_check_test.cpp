/*
 * Tests the two origin helpers against tables. origin_of reduces a URI to its lower-cased scheme,
 * host and port, and drops the path, query, fragment and user info. It yields empty text for URIs
 * without a host and for text that is not a URI. documents_pattern_of turns an origin into a
 * pattern for all of that origin's documents, with the port left out.
 */
#include <gtest/gtest.h>

#include "shell/origin_check.h"

using quenlow::shell::documents_pattern_of;
using quenlow::shell::origin_of;

TEST(OriginOf, names_scheme_host_and_port_only)
{
    // Each pair is an input URI and its expected origin. The localhost.example.com case shows that
    // the host is kept whole, not cut at a known prefix.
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

TEST(DocumentsPatternOf, admits_the_origins_documents_without_naming_its_port)
{
    // An IPv6 host keeps its brackets once the port is removed, so the colons inside the brackets
    // are never taken as a port separator.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"quenlow://localhost", "quenlow://localhost/*"},
        {"http://localhost:1420", "http://localhost/*"},
        {"https://example.com:8443", "https://example.com/*"},
        {"http://[::1]:1420", "http://[::1]/*"},
        {"http://[::1]", "http://[::1]/*"},
    };
    for (const auto& [origin, pattern] : cases)
        EXPECT_EQ(documents_pattern_of(origin), pattern) << origin;
}
