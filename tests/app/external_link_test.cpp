/*
 * Tests how an external link is followed. Addresses the open rule admits go to the desktop, and
 * the page hears nothing about them. Addresses the rule refuses, or that the desktop cannot open,
 * are logged on stderr and reported to the page in a script. That script dispatches a CustomEvent
 * whose detail is JSON. detail_of strips the fixed wrapper and parses the rest, so tests can
 * compare the detail as data. Each case gets a fresh RecordingDesktop and FakeApp, so recorded
 * calls never carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include "../bridge/bridge_fixture.h"
#include "app/external_link.h"
#include "fake_app.h"

using namespace quenlow;
using quenlow::testing::FakeApp;
using quenlow::testing::RecordingDesktop;

namespace {

// The detail object of a link-failure script, read back as the page reads it.
bridge::Json detail_of(const std::string& script)
{
    // The exact prefix and suffix every link-failure script is expected to have; only one JSON
    // object may sit between them.
    const std::string before = "window.dispatchEvent(new CustomEvent(\"quenlow:link-failed\", { detail: ";
    const std::string after = " }));";
    EXPECT_EQ(script.substr(0, before.size()), before) << script;
    // Fails with the script's text when it is too short to hold both the prefix and the suffix.
    EXPECT_GE(script.size(), before.size() + after.size()) << script;
    EXPECT_EQ(script.substr(script.size() - after.size()), after) << script;
    // The slice between the two parts: it starts at the end of the prefix and is as long as the
    // whole script minus both wrapper lengths.
    return bridge::Json::parse(script.substr(before.size(), script.size() - before.size() - after.size()));
}

}  // namespace

TEST(ExternalLink, only_links_the_open_rule_admits_leave_for_the_system_and_the_page_hears_of_the_rest)
{
    // A case's refused flag has three states. An empty flag means the desktop opened the link.
    // True means the open rule turned it down before the desktop was asked. False means the rule
    // admitted it but the desktop failed with desktop_error.
    struct Case {
        std::string uri;
        std::optional<std::string> desktop_error;
        std::optional<bool> refused;  // none: it opened
        std::string printed;
    };
    // The first four addresses are admitted. The file, javascript, quenlow and smb addresses are
    // refused by the rule. The last address is admitted but fails in the desktop.
    const std::vector<Case> cases = {
        {"https://example.com/page", std::nullopt, std::nullopt, ""},
        {"http://example.com/", std::nullopt, std::nullopt, ""},
        {"mailto:someone@example.com", std::nullopt, std::nullopt, ""},
        {"tel:12345", std::nullopt, std::nullopt, ""},
        {"file:///etc/passwd", std::nullopt, true,
         "[window] not opening file:///etc/passwd: the open rule does not admit it\n"},
        {"javascript:alert(1)", std::nullopt, true, "[window] not opening javascript:alert(1): the open rule does not admit it\n"},
        {"quenlow://localhost/index.html", std::nullopt, true,
         "[window] not opening quenlow://localhost/index.html: the open rule does not admit it\n"},
        {"smb://server/share", std::nullopt, true, "[window] not opening smb://server/share: the open rule does not admit it\n"},
        {"https://example.com/x", "no application handles it", false,
         "[window] cannot open https://example.com/x: no application handles it\n"},
    };
    for (const auto& c : cases) {
        RecordingDesktop desktop;
        // Setting an error here makes the recording desktop report failure for this open.
        desktop.open_error = c.desktop_error;
        FakeApp app;
        ::testing::internal::CaptureStderr();
        app::follow_external_link(desktop, app, c.uri);
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, c.printed) << c.uri;
        // !c.refused tests whether the optional is empty, not what it holds. Only links that
        // opened expect a recorded address and no page call. A desktop failure, whose flag is
        // false, is expected to leave opened empty, just like a refusal.
        EXPECT_EQ(desktop.opened, !c.refused ? std::vector<std::string>{c.uri} : std::vector<std::string>{}) << c.uri;
        if (!c.refused) {
            EXPECT_TRUE(app.page_calls.empty()) << c.uri;
            continue;
        }
        ASSERT_EQ(app.page_calls.size(), 1u) << c.uri;
        // The refused flag in the detail tells the rule's refusal (true) apart from the desktop's
        // failure (false).
        EXPECT_EQ(detail_of(app.page_calls[0].body), bridge::Json({{"uri", c.uri}, {"refused", *c.refused}})) << c.uri;
    }
}

// The refused link's page call is completed first with an error and then with true. Only the error
// adds a line, and that line names the address and the error text.
TEST(ExternalLink, a_notice_the_page_cannot_take_is_logged)
{
    RecordingDesktop desktop;
    FakeApp app;
    ::testing::internal::CaptureStderr();
    app::follow_external_link(desktop, app, "smb://server/share");
    ASSERT_EQ(app.page_calls.size(), 1u);
    app.page_calls[0].done(bridge::Error{"the page is not there yet"});
    app.page_calls[0].done(true);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
              "[window] not opening smb://server/share: the open rule does not admit it\n"
              "[window] cannot tell the page that smb://server/share did not open: the page is not there yet\n");
}

// The addresses try to close the string and the call, to end a script element, to carry line and
// paragraph separators and non-ASCII text, and to hold bytes that are not UTF-8. Every byte of
// each script must be ASCII with no newline, and the parsed detail must still hold the flag.
TEST(ExternalLink, the_address_enters_the_pages_script_only_as_json_text)
{
    for (const std::string& uri : {std::string("smb://x/\"}));alert(1);//"), std::string("smb://x/\\\"</script>"),
                                  std::string("smb://x/\u2028\u2029换行"), std::string("smb://x/\xff\xfe")}) {
        std::string script = app::link_failure_script(uri, {.refused = true, .reason = ""});
        for (char c : script)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != '\n') << script;
        auto detail = detail_of(script);
        // Text that is not UTF-8 arrives with its bad bytes replaced.
        if (uri.back() != '\xfe') {
            // Only the last address ends in that byte, so each of the other three must come back
            // exactly as given.
            EXPECT_EQ(detail["uri"], uri) << script;
        }
        EXPECT_EQ(detail["refused"], true);
    }
}
