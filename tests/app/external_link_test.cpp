#include <gtest/gtest.h>

#include "../bridge/bridge_fixture.h"
#include "app/external_link.h"

using namespace quenlow;

TEST(ExternalLink, only_links_the_open_rule_admits_leave_for_the_system)
{
    struct Case {
        std::string uri;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://example.com/page", true},
        {"http://example.com/", true},
        {"mailto:someone@example.com", true},
        {"tel:12345", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"quenlow://localhost/index.html", false},
        {"smb://server/share", false},
    };
    for (const auto& c : cases) {
        quenlow::testing::RecordingDesktop desktop;
        ::testing::internal::CaptureStderr();
        app::open_external_link(desktop, c.uri);
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(desktop.opened, c.opened ? std::vector<std::string>{c.uri} : std::vector<std::string>{}) << c.uri;
        EXPECT_EQ(printed.empty(), c.opened) << c.uri << ": " << printed;
    }
}
