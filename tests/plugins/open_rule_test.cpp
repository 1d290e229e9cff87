/*
 * Tests the opener plugin's link rules. matches_open_rule is compared with a std::regex built from
 * k_open_rule, on random short texts and on text in several scripts. is_installer_path is compared
 * with a name pattern on real files, link_for_desktop is checked on mailto query filtering, and
 * the shell open command is given 100,000-character values.
 */
#include <fstream>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "../bridge/bridge_fixture.h"
#include "plugins/opener/open_rule.h"

using namespace quenlow;

// The matcher must admit exactly what the rule's regular expression admits.
// Short texts from a small alphabet reach every branch: each prefix, cut
// short, followed by word and non-word characters and line breaks.
TEST(OpenRule, the_matcher_agrees_with_the_rule_on_every_short_text)
{
    const std::regex rule(plugins::k_open_rule);
    const std::vector<std::string> starts = {"", "mailto:", "tel:", "http://", "https://", "http:/", "https:", "ftp://",
                                             "Mailto:", "tel", "https//"};
    const std::string alphabet = "a_9.@ /\n\r-";
    // The fixed seed gives the same texts on every run, so a failure can be repeated. The 11
    // starts times 400 rounds make 4,400 texts.
    std::mt19937 random(7);
    for (const auto& start : starts) {
        for (int round = 0; round < 400; ++round) {
            std::string text = start;
            // Adds 0 to 4 characters. Short tails are enough to cut a scheme short or follow it
            // with each kind of character.
            int length = static_cast<int>(random() % 5);
            for (int i = 0; i < length; ++i)
                text += alphabet[random() % alphabet.size()];
            EXPECT_EQ(plugins::matches_open_rule(text), std::regex_match(text, rule)) << '"' << text << '"';
        }
    }
}

// \w is a Unicode word character, as in the rule's own engine: links with
// Chinese (or any script's) names open, punctuation and broken text do not.
TEST(OpenRule, word_characters_are_those_of_every_script)
{
    // An accented letter written as one code point and as a letter plus a combining mark must both
    // be admitted. The last three cases hold byte sequences that are not complete UTF-8, and those
    // must be refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://例子.cn/页面", true},
        {"mailto:张三@example.cn", true},
        {"http://пример.рф", true},
        {"tel:١٢٣٤", true},
        {"https://é.fr", true},
        {"https://e\u0301.fr", true},
        {"https://例", false},
        {"https://例\n.cn", false},
        {"https://—x.cn", false},
        {"https://　x.cn", false},
        {"mailto:\xe5\xbc", false},
        {"https://\xff\xfe.cn", false},
        {"https://\xe4\xbe.cn", false},
    };
    for (const auto& [value, admitted] : cases)
        EXPECT_EQ(plugins::matches_open_rule(value), admitted) << value;
}

TEST(OpenRule, the_installer_name_is_what_its_pattern_admits)
{
    const std::regex name(R"(Quenlow_[0-9A-Za-z.+-]+_setup\.exe)");
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-installer-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    auto temp = std::filesystem::canonical(pattern);
    // The expected answer is only whether std::regex_match admits the name. For example,
    // "Quenlow__setup.exe" fails because the version class needs at least one character.
    // "Quenlow_a_b_setup.exe" also fails, because '_' is not in that class.
    for (const std::string file : {"Quenlow_1.2.0_setup.exe", "Quenlow_1.0.0-rc+1_setup.exe", "Quenlow__setup.exe",
                                   "Quenlow_a_b_setup.exe", "quenlow_1_setup.exe", "Quenlow_1_setup.exe.lnk",
                                   "Quenlow_1 _setup.exe", "Quenlow_setup.exe", "Quenlow_x_setup.exe_setup.exe"}) {
        // Each file is actually created with content, so is_installer_path judges a real file
        // inside the canonical temp folder.
        std::ofstream(temp / file) << "installer";
        EXPECT_EQ(plugins::is_installer_path((temp / file).string(), temp), std::regex_match(file, name)) << file;
    }
    std::filesystem::remove_all(temp);
}

using LongValues = quenlow::testing::BridgeTest;

TEST_F(LongValues, a_very_long_link_is_answered_and_the_host_lives_on)
{
    std::string link = "https://example.com/" + std::string(100'000, 'a');
    auto opened = call("plugin:shell|open", {{"path", link}});
    EXPECT_TRUE(opened.ok) << opened.error.substr(0, 200);
    EXPECT_EQ(desktop.opened, std::vector<std::string>{link});
    // The same long link with a newline and a character appended must be refused.
    auto refused = call("plugin:shell|open", {{"path", "https://example.com/" + std::string(100'000, 'a') + "\nx"}});
    EXPECT_FALSE(refused.ok);
    // An installer-shaped name with a 100,000-digit version, for a file that was never created,
    // must be refused.
    auto installer = call("plugin:shell|open", {{"path", temp().string() + "/Quenlow_" +
                                                             std::string(100'000, '1') + "_setup.exe"}});
    EXPECT_FALSE(installer.ok);
}

TEST(OpenRule, a_mail_link_keeps_only_the_fields_a_message_is_written_with)
{
    struct Case {
        std::string link;
        std::string handed;
    };
    // attach and attachment are dropped in any letter case and when percent-encoded (%61 is 'a'),
    // as are to and in-reply-to. Empty fields from "&&" vanish, while a field with no value, such
    // as "body", is kept. Links other than mailto pass unchanged even with attach.
    const std::vector<Case> cases = {
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=Hi&body=Text", "mailto:a@b.c?subject=Hi&body=Text"},
        {"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=Hi&attach=/home/me/.ssh/id_rsa&cc=d@e.f", "mailto:a@b.c?subject=Hi&cc=d@e.f"},
        {"mailto:a@b.c?ATTACHMENT=x&Subject=Hi&BCC=g@h.i", "mailto:a@b.c?Subject=Hi&BCC=g@h.i"},
        {"mailto:a@b.c?%61ttach=/etc/passwd&%73ubject=Hi", "mailto:a@b.c?%73ubject=Hi"},
        {"mailto:a@b.c?to=x@y.z&in-reply-to=1&body", "mailto:a@b.c?body"},
        {"mailto:a@b.c?&&subject=", "mailto:a@b.c?subject="},
        {"https://example.com/?attach=x", "https://example.com/?attach=x"},
        {"tel:123?attach=x", "tel:123?attach=x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugins::link_for_desktop(c.link), c.handed) << c.link;
}
