/*
 * Tests the installer signature check directly through signature_verifies, and through the bridge
 * fixture's fs write_file and shell open commands. The first test runs a table of content and
 * signature pairs, then replaces the public key with use_public_key. The other two write
 * installer-named files with and without a matching signature, and check that the unverified ones
 * are refused and removed from disk.
 */
#include "../bridge/bridge_fixture.h"

using namespace quenlow;
using quenlow::testing::BridgeTest;
using quenlow::testing::TestSigningKey;

namespace {

// Copies the characters without a terminating zero, so a signature covers exactly the visible
// text.
bridge::Bytes bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

}  // namespace

using InstallerCheck = BridgeTest;

TEST_F(InstallerCheck, only_the_update_keys_signature_of_exactly_these_bytes_verifies)
{
    const TestSigningKey& key = TestSigningKey::installed();
    const std::string good = key.sign("installer");
    std::string flipped = good;
    // Whatever character sits at index 3, the result differs from it: 'A' becomes 'B', and
    // anything else becomes 'A'.
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string content;
        std::string signature;
        bool verifies;
    };
    // The cases cover one changed byte, one appended newline, a signature of other text, a damaged
    // signature, text that is not Base64, valid Base64 of only five bytes, and an empty signature.
    // Only the exact signed bytes with their own signature must verify.
    const std::vector<Case> cases = {
        {"the signed bytes", "installer", good, true},
        {"one byte changed", "installes", good, false},
        {"a byte added", "installer\n", good, false},
        {"another text's signature", "installer", key.sign("other"), false},
        {"a damaged signature", "installer", flipped, false},
        {"not Base64", "installer", "not base64!", false},
        {"a signature too short", "installer", bridge::base64_encode(bytes_of("short")), false},
        {"no signature", "installer", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugins::installer::signature_verifies(bytes_of(c.content), c.signature), c.verifies) << c.name;

    // The good signature must fail both with an empty key and with a 32-byte key of sevens.
    plugins::installer::use_public_key("");
    EXPECT_FALSE(plugins::installer::signature_verifies(bytes_of("installer"), good)) << "a build without a key";
    plugins::installer::use_public_key(bridge::base64_encode(bridge::Bytes(32, 7)));
    EXPECT_FALSE(plugins::installer::signature_verifies(bytes_of("installer"), good)) << "another key";
    TestSigningKey::installed();
}

TEST_F(InstallerCheck, an_installer_that_does_not_verify_is_never_written_and_an_old_one_is_removed)
{
    auto installer = temp() / "Quenlow_2.0.0_setup.deb";
    put(installer, "old");
    const std::string signature = TestSigningKey::installed().sign("package");
    // Both requests fail. The first has no signature, and the second signs "package" while the
    // body is "tampered". Each time the existing "old" file must be gone, not just left unchanged.
    for (const auto& headers : {bridge::Json{{"path", installer.string()}, {"options", "{}"}},
                                bridge::Json{{"path", installer.string()}, {"options", "{}"}, {"signature", signature}}}) {
        bridge::Outcome outcome = call(bridge::Request{.cmd = "plugin:fs|write_file", .headers = headers, .body = bytes_of("tampered")});
        EXPECT_EQ(outcome.kind, bridge::ErrorKind::refused);
        EXPECT_EQ(outcome.error, "the installer's signature does not verify; nothing was written");
        EXPECT_FALSE(std::filesystem::exists(installer));
    }
    ASSERT_TRUE(write_installer(installer, "package").ok);
    EXPECT_EQ(read(installer), "package");
}

TEST_F(InstallerCheck, only_an_installer_still_holding_its_verified_bytes_is_opened)
{
    auto verified = temp() / "Quenlow_2.0.0_setup.deb";
    ASSERT_TRUE(write_installer(verified, "package").ok);
    auto changed = temp() / "Quenlow_2.0.1_setup.deb";
    ASSERT_TRUE(write_installer(changed, "package").ok);
    // changed passed the check and was then overwritten, so open must fail on content that no
    // longer matches what was verified, even though the path was once verified.
    put(changed, "replaced after the check");
    auto unchecked = temp() / "Quenlow_2.0.2_setup.deb";
    put(unchecked, "never checked");

    EXPECT_TRUE(call("plugin:shell|open", {{"path", verified.string()}}).ok);
    for (const auto& file : {changed, unchecked}) {
        bridge::Outcome refused = call("plugin:shell|open", {{"path", file.string()}});
        EXPECT_EQ(refused.kind, bridge::ErrorKind::refused);
        EXPECT_EQ(refused.error, "the installer's signature was not verified; it was removed and not opened");
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"file://" + verified.string()});
}
