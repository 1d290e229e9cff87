#include "plugins/opener/open_rule.h"

#include <algorithm>
#include <array>

#include <glib.h>
#include <sys/stat.h>

#include "bridge/path_scope.h"

namespace quenlow::plugins {

namespace {

bool is_word(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The length in bytes of the word character at the start of `text`, as the
// rule's \w means it: any Unicode letter, mark, decimal digit, letter number,
// connector punctuation or joiner, so that links such as "https://例子.cn/"
// and "mailto:张三@..." match. 0 when the text starts with anything else.
std::size_t word_character_length(std::string_view text)
{
    if (text.empty())
        return 0;
    gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
        return 0;
    GUnicodeType type = g_unichar_type(c);
    bool word = g_unichar_isalpha(c) || g_unichar_ismark(c) || type == G_UNICODE_DECIMAL_NUMBER ||
                type == G_UNICODE_LETTER_NUMBER || type == G_UNICODE_CONNECT_PUNCTUATION || c == 0x200C ||
                c == 0x200D;
    return word ? static_cast<std::size_t>(g_utf8_next_char(text.data()) - text.data()) : 0;
}

// A header field's name as a mail program reads it: percent-escapes
// decoded, letters in lower case.
std::string field_name(std::string_view field)
{
    std::string_view raw = field.substr(0, field.find('='));
    std::string name;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%' && i + 2 < raw.size() && g_ascii_isxdigit(raw[i + 1]) && g_ascii_isxdigit(raw[i + 2])) {
            c = static_cast<char>(g_ascii_xdigit_value(raw[i + 1]) * 16 + g_ascii_xdigit_value(raw[i + 2]));
            i += 2;
        }
        name.push_back(g_ascii_tolower(c));
    }
    return name;
}

}  // namespace

// The rule matched by hand, in one pass: a regular-expression engine that
// backtracks recursively runs out of stack on a long link. A whole match of
// the rule means: one of the prefixes, a word character, at least one more
// character, and no line break anywhere ("." stops at one), so nothing can
// ride along on a second line.
bool matches_open_rule(std::string_view value)
{
    constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://", "https://"};
    if (value.find_first_of("\n\r") != std::string_view::npos)
        return false;
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
        if (!value.starts_with(prefix))
            return false;
        std::size_t word = word_character_length(value.substr(prefix.size()));
        return word > 0 && value.size() > prefix.size() + word;
    });
}

// "Quenlow_", one or more of [0-9A-Za-z.+-], "_setup" and the package's kind.
bool is_installer_name(std::string_view name)
{
    constexpr std::string_view head = "Quenlow_";
    constexpr std::array<std::string_view, 4> tails = {"_setup.exe", "_setup.deb", "_setup.rpm", "_setup.AppImage"};
    return std::any_of(tails.begin(), tails.end(), [&](std::string_view tail) {
        if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
            return false;
        auto middle = name.substr(head.size(), name.size() - head.size() - tail.size());
        return std::all_of(middle.begin(), middle.end(),
                           [](char c) { return (is_word(c) && c != '_') || c == '.' || c == '+' || c == '-'; });
    });
}

bool is_installer_path(std::string_view value, const std::filesystem::path& temp)
{
    std::filesystem::path path(value);
    if (!path.is_absolute() || value.find('\0') != std::string_view::npos)
        return false;
    std::string file = path.filename().string();
    if (!is_installer_name(file))
        return false;
    auto folder = bridge::real_path(path.parent_path().string());
    if (!folder || *folder != temp)
        return false;
    // The file itself must not be a link to somewhere else.
    struct stat info {};
    return lstat((*folder / file).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bridge::Result<void> require_open_rule(std::string_view value, const std::filesystem::path& temp)
{
    if (matches_open_rule(value) || is_installer_path(value, temp))
        return {};
    return bridge::Error{std::string("Scoped command argument at position 0 must match regex validation ") + k_open_rule,
                         bridge::ErrorKind::refused};
}

std::string link_for_desktop(std::string_view link)
{
    constexpr std::string_view mailto = "mailto:";
    auto query = link.find('?');
    if (!link.starts_with(mailto) || query == std::string_view::npos)
        return std::string(link);
    constexpr std::array<std::string_view, 4> kept = {"subject", "body", "cc", "bcc"};
    std::string result(link.substr(0, query));
    char separator = '?';
    std::string_view fields = link.substr(query + 1);
    for (;;) {
        auto end = fields.find('&');
        std::string_view field = fields.substr(0, end);
        if (std::find(kept.begin(), kept.end(), field_name(field)) != kept.end()) {
            result += separator;
            result += field;
            separator = '&';
        }
        if (end == std::string_view::npos)
            break;
        fields.remove_prefix(end + 1);
    }
    return result;
}

bool link_may_open_externally(std::string_view uri)
{
    return matches_open_rule(uri);
}

}  // namespace quenlow::plugins
