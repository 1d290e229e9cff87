/*
 * Tests the bridge's argument readers against JSON arguments, each through a table of cases.
 * find_arg, arg_or_null, find_text and text_or_empty return pointers, references or defaults and
 * never fail. text_arg, quoted_text_arg, optional_text_arg, text_list_arg, flag_arg, object_arg
 * and reject_unknown_options throw failures whose text failure_of captures as "kind: reason". The
 * cases pin down how each reader treats null: as missing for the required readers and as absent
 * for the optional ones.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/args.h"
#include "bridge/command_failure.h"

namespace {

using quenlow::bridge::Json;
using quenlow::testing::failure_of;
namespace bridge = quenlow::bridge;

// One reading of a reader: the arguments, what it reads from them and the
// text it fails with, if it does. A failed reading leaves the value as it
// was made.
template <typename T>
struct ReadCase {
    const char* name;
    Json args;
    T value;
    // nullopt when the reading must succeed.
    std::optional<std::string> failure;
};

// Each case starts from a value-initialised T and assigns only when read returns. After a failure
// the value is still T{}, which is why failing text cases expect "".
template <typename T, typename Read>
void expect_reads(const std::vector<ReadCase<T>>& cases, Read read)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        T value{};
        EXPECT_EQ(failure_of([&] { value = read(c.args); }), c.failure);
        EXPECT_EQ(value, c.value);
    }
}

TEST(Args, find_arg_tells_a_null_argument_from_a_missing_one)
{
    struct Case {
        const char* name;
        Json args;
        std::optional<Json> found;
    };
    const std::vector<Case> cases = {
        {"given", {{"label", "main"}}, Json("main")},
        {"given as null", {{"label", nullptr}}, Json(nullptr)},
        {"left out", Json::object(), std::nullopt},
        {"arguments that are not an object", Json::array({"label"}), std::nullopt},
        {"arguments that are text", Json("label"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer means left out or non-object arguments, while a member given as null is
        // found as a JSON null, which tells the two apart.
        const Json* found = bridge::find_arg(c.args, "label");
        ASSERT_EQ(found != nullptr, c.found.has_value());
        if (found) {
            EXPECT_EQ(*found, *c.found);
        }
    }
}

TEST(Args, arg_or_null_reads_a_member_in_place)
{
    Json args = {{"clientConfig", {{"url", "https://example.org/"}}}};
    // Equal addresses prove a reference into args rather than a copy. A missing member or
    // non-object arguments give a null JSON value instead of a failure.
    EXPECT_EQ(&bridge::arg_or_null(args, "clientConfig"), &args["clientConfig"]);
    EXPECT_TRUE(bridge::arg_or_null(args, "data").is_null());
    EXPECT_TRUE(bridge::arg_or_null(Json::array(), "data").is_null());
}

TEST(Args, find_text_and_text_or_empty_take_only_text)
{
    struct Case {
        const char* name;
        Json args;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"text", {{"ext", ".md"}}, ".md"},
        {"empty text", {{"ext", ""}}, ""},
        {"a number", {{"ext", 3}}, std::nullopt},
        {"a list of text", {{"ext", Json::array({".md"})}}, std::nullopt},
        {"null", {{"ext", nullptr}}, std::nullopt},
        {"left out", Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a string value yields text. Empty text is still found, but text_or_empty cannot
        // tell it from a missing member, since both give "".
        const std::string* text = bridge::find_text(c.args, "ext");
        ASSERT_EQ(text != nullptr, c.text.has_value());
        if (text) {
            EXPECT_EQ(*text, *c.text);
        }
        EXPECT_EQ(bridge::text_or_empty(c.args, "ext"), c.text.value_or(""));
    }
}

TEST(Args, text_arg_tells_a_missing_argument_from_one_of_the_wrong_type)
{
    // Null counts as missing, and a wrong-type failure names the JSON type it met.
    const char* missing = "invalid: missing text argument path";
    expect_reads<std::string>(
        {
            {"text", {{"path", "/tmp/a"}}, "/tmp/a", std::nullopt},
            {"a number", {{"path", 7}}, "", "invalid: wrong type for text argument path: number"},
            {"a list", {{"path", Json::array({"/tmp/a"})}}, "", "invalid: wrong type for text argument path: array"},
            {"null", {{"path", nullptr}}, "", missing},
            {"left out", Json::object(), "", missing},
        },
        [&](const Json& args) { return bridge::text_arg(args, "path"); });
}

TEST(Args, quoted_text_arg_reads_text_in_place_and_quotes_the_name_it_misses)
{
    Json given = {{"db", "sqlite:quenlow.db"}};
    // Another in-place check. The failure texts below quote the name in double quotes, unlike
    // text_arg's.
    EXPECT_EQ(&bridge::quoted_text_arg(given, "db"), &given["db"].get_ref<const std::string&>());
    const char* missing = "invalid: missing text argument \"query\"";
    expect_reads<std::string>(
        {
            {"text", {{"query", "SELECT 1"}}, "SELECT 1", std::nullopt},
            {"a number", {{"query", 1}}, "", "invalid: wrong type for text argument \"query\": number"},
            {"null", {{"query", nullptr}}, "", missing},
            {"left out", Json::object(), "", missing},
        },
        [&](const Json& args) { return bridge::quoted_text_arg(args, "query"); });
}

TEST(Args, optional_text_arg_falls_back_only_when_the_argument_is_absent_or_null)
{
    // The fallback is used only for null or left out; a wrong type still fails, leaving the value
    // "".
    expect_reads<std::string>(
        {
            {"text", {{"kind", "warning"}}, "warning", std::nullopt},
            {"null", {{"kind", nullptr}}, "info", std::nullopt},
            {"left out", Json::object(), "info", std::nullopt},
            {"a flag", {{"kind", true}}, "", "invalid: wrong type for text argument kind: boolean"},
        },
        [&](const Json& args) { return bridge::optional_text_arg(args, "kind", "info"); });
}

TEST(Args, text_list_arg_takes_a_list_of_text_only)
{
    // An element that is not text gets its own message, apart from the wrong-type one, which names
    // "string" for plain text.
    const char* missing = "invalid: missing list argument paths";
    expect_reads<std::vector<std::string>>(
        {
            {"a list of text", {{"paths", {"a", "b"}}}, {"a", "b"}, std::nullopt},
            {"an empty list", {{"paths", Json::array()}}, {}, std::nullopt},
            {"a list with a number", {{"paths", Json::array({"a", 2})}}, {},
             "invalid: every entry of paths must be text"},
            {"text", {{"paths", "a"}}, {}, "invalid: wrong type for list argument paths: string"},
            {"null", {{"paths", nullptr}}, {}, missing},
            {"left out", Json::object(), {}, missing},
        },
        [&](const Json& args) { return bridge::text_list_arg(args, "paths"); });
}

TEST(Args, flag_arg_is_false_unless_given_as_true)
{
    // Only booleans are accepted; null and left out both read false.
    expect_reads<bool>(
        {
            {"true", {{"recursive", true}}, true, std::nullopt},
            {"false", {{"recursive", false}}, false, std::nullopt},
            {"null", {{"recursive", nullptr}}, false, std::nullopt},
            {"left out", Json::object(), false, std::nullopt},
            {"text", {{"recursive", "yes"}}, false, "invalid: argument recursive must be true or false"},
        },
        [&](const Json& args) { return bridge::flag_arg(args, "recursive"); });
}

TEST(Args, object_arg_is_empty_when_absent_and_refuses_other_values)
{
    // On failure the value stays a default-constructed Json, which is null, hence the nullptr
    // expectation.
    expect_reads<Json>(
        {
            {"an object", {{"options", {{"recursive", true}}}}, {{"recursive", true}}, std::nullopt},
            {"null", {{"options", nullptr}}, Json::object(), std::nullopt},
            {"left out", Json::object(), Json::object(), std::nullopt},
            {"a list", {{"options", Json::array()}}, nullptr, "invalid: argument options must be an object"},
        },
        [&](const Json& args) { return bridge::object_arg(args, "options"); });
}

TEST(Args, reject_unknown_options_names_the_first_option_it_cannot_honour)
{
    struct Case {
        const char* name;
        Json options;
        std::optional<std::string> failure;
    };
    // An unknown option set to null is ignored; only one with a value is refused, and the failure
    // names it.
    const std::vector<Case> cases = {
        {"a known option", {{"recursive", true}}, std::nullopt},
        {"an unknown option left null", {{"baseDir", nullptr}}, std::nullopt},
        {"no option", Json::object(), std::nullopt},
        {"an unknown option", {{"recursive", true}, {"baseDir", 1}}, "invalid: option baseDir is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of([&] { bridge::reject_unknown_options(c.options, {"recursive"}); }), c.failure);
    }
}

}  // namespace
