/*
 * Tests how the page's relay messages are converted to and from the bridge's types. read_message
 * turns a JavaScriptCore value into JSON. read_request checks that JSON and either fills a Request
 * or returns the reason it refused. batch_answer_text, reply_text and failure_text build the text
 * sent back to the page. Requests arrive as JSON text inside a string value, with bytes tagged as
 * {"$bytes": Base64}. Every reply starts with a flag that tells whether its value carries tagged
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <jsc/jsc.h>

#include "glib/glib_ptr.h"
#include "shell/jsc_convert.h"

using quenlow::bridge::Json;
using quenlow::bridge::Request;
using quenlow::bridge::Outcome;
using quenlow::glib::adopt;
using quenlow::shell::batch_answer_text;
using quenlow::shell::failure_text;
using quenlow::shell::read_message;
using quenlow::shell::read_request;
using quenlow::shell::reply_text;

namespace {

// Reads `text` as the relay hands it over: a string value.
std::string read_text(const char* text, Request& request)
{
    auto context = adopt(jsc_context_new());
    auto value = adopt(jsc_value_new_string(context.get(), text));
    // An empty reason means the request was read, so the tests compare against "" to check for
    // success.
    Json message = read_message(value.get());
    return read_request(message, request).error();
}

}  // namespace

TEST(ReadRequest, takes_the_json_text_of_a_request)
{
    Request request;
    // The Base64 text AAEC/w== decodes to the bytes 0, 1, 2, 255. The args keep non-ASCII text and
    // mixed array values exactly as parsed.
    ASSERT_EQ(read_text(R"({"cmd":"plugin:sql|select","args":{"db":"sqlite:a.db","values":[1,"二"]},)"
                        R"("headers":{"path":"x"},"body":{"$bytes":"AAEC/w=="}})",
                        request),
              "");
    EXPECT_EQ(request.cmd, "plugin:sql|select");
    EXPECT_EQ(request.args, Json::parse(R"({"db":"sqlite:a.db","values":[1,"二"]})"));
    EXPECT_EQ(request.headers, Json::parse(R"({"path":"x"})"));
    EXPECT_EQ(request.body, (quenlow::bridge::Bytes{0, 1, 2, 255}));
}

TEST(ReadRequest, absent_or_null_members_are_empty)
{
    // A request needs only cmd. A missing member and an explicit null give the same empty
    // defaults.
    for (const char* text : {R"({"cmd":"app|version"})", R"({"cmd":"app|version","args":null,"headers":null,"body":null})"}) {
        Request request;
        ASSERT_EQ(read_text(text, request), "") << text;
        EXPECT_EQ(request.args, Json::object()) << text;
        EXPECT_EQ(request.headers, Json::object()) << text;
        EXPECT_TRUE(request.body.empty()) << text;
    }
}

TEST(ReadRequest, refuses_what_is_not_a_request_with_the_reason)
{
    // Anything that is not an object, including empty text and text that fails to parse, gets the
    // same reason. The body must be the tagged {"$bytes"} object, so a plain object with index
    // keys, the shape a typed array takes when serialized as JSON, is refused.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "the request must be an object {cmd, args, headers, body}"},
        {"not json", "the request must be an object {cmd, args, headers, body}"},
        {"null", "the request must be an object {cmd, args, headers, body}"},
        {"[1]", "the request must be an object {cmd, args, headers, body}"},
        {R"({"cmd":42})", "the request's cmd must be a string"},
        {R"({"args":{}})", "the request's cmd must be a string"},
        {R"({"cmd":"a|b","args":[1]})", "args must be an object"},
        {R"({"cmd":"a|b","headers":"x"})", "headers must be an object"},
        {R"({"cmd":"a|b","body":"text"})", "body must be a Uint8Array"},
        {R"({"cmd":"a|b","body":{"0":1,"1":2}})", "body must be a Uint8Array"},
        {R"({"cmd":"a|b","body":{"$bytes":"***"}})", "body is not valid Base64"},
    };
    for (const auto& [text, error] : cases) {
        Request request;
        EXPECT_EQ(read_text(text, request), error) << text;
    }
}

// The depth is checked on the text, before the parser recurses: 50,000 levels
// would exhaust the stack. Up to the limit a request reads as usual.
TEST(ReadRequest, a_request_nested_deeper_than_the_limit_is_refused_before_it_is_parsed)
{
    // Builds args.x as `levels` nested empty arrays inside the outer object and the args object,
    // so the text nests levels + 2 deep. With 511 arrays that is 513 levels, which is refused;
    // with 510 it is exactly 512, which is accepted.
    auto nested = [](std::size_t levels) {
        return R"({"cmd":"plugin:path|basename","args":{"x":)" + std::string(levels, '[') + std::string(levels, ']') + "}}";
    };
    for (std::size_t levels : {std::size_t{50'000}, std::size_t{511}}) {
        Request request;
        EXPECT_EQ(read_text(nested(levels).c_str(), request), "the request nests deeper than 512 levels") << levels;
        // cmd stays empty, so nothing of a refused request was read.
        EXPECT_EQ(request.cmd, "") << levels;
    }
    Request request;
    EXPECT_EQ(read_text(nested(510).c_str(), request), "");
    EXPECT_EQ(request.cmd, "plugin:path|basename");
}

TEST(ReadRequest, refuses_a_value_that_is_not_text)
{
    auto context = adopt(jsc_context_new());
    auto object = adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    Json message = read_message(object.get());
    // A value that is not a string reads as discarded JSON. read_request then refuses it like any
    // other non-object.
    EXPECT_TRUE(message.is_discarded());
    Request request;
    EXPECT_EQ(read_request(message, request).error(), "the request must be an object {cmd, args, headers, body}");
}

TEST(BatchAnswerText, marks_each_answer_as_a_value_or_an_error)
{
    // A batch answer is [1, reply] on success and [0, error] on failure. The bytes {104, 105} come
    // back tagged as aGk=, with the reply's flag set to true.
    EXPECT_EQ(batch_answer_text(Outcome::success(Json::array({1, 7}))), "[1,[false,[1,7]]]");
    EXPECT_EQ(batch_answer_text(Outcome::success(Json::binary({104, 105}))), R"([1,[true,{"$bytes":"aGk="}]])");
    EXPECT_EQ(batch_answer_text(Outcome::failure(quenlow::bridge::ErrorKind::failed, "NOT NULL constraint failed: p.v \"x\"")),
              R"([0,{"kind":"failed","message":"NOT NULL constraint failed: p.v \"x\""}])");
}

TEST(FailureText, carries_the_kind_and_the_message_as_json)
{
    using quenlow::bridge::ErrorKind;
    EXPECT_EQ(failure_text(ErrorKind::refused, "forbidden path: /etc"), R"({"kind":"refused","message":"forbidden path: /etc"})");
    // Quotes and newlines in the message are escaped as JSON, not passed through raw.
    EXPECT_EQ(failure_text(ErrorKind::invalid, "plugin:fs|stat: \"x\"\n"),
              R"({"kind":"invalid","message":"plugin:fs|stat: \"x\"\n"})");
    EXPECT_EQ(failure_text(ErrorKind::unavailable, "x"), R"({"kind":"unavailable","message":"x"})");
}

TEST(ReplyText, keeps_key_order_and_tags_bytes_at_any_depth)
{
    // The keys are set out of alphabetical order, so the expected text proves that insertion order
    // is kept. The last case shows that one binary member at any depth makes the whole reply's
    // flag true.
    Json row = Json::object();
    row["zeta"] = 1;
    row["alpha"] = "二";
    row["mid"] = nullptr;
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json::array({row}), R"([false,[{"zeta":1,"alpha":"二","mid":null}]])"},
        {"1.0.0", R"([false,"1.0.0"])"},
        {nullptr, "[false,null]"},
        {Json::binary({0, 1, 2, 255}), R"([true,{"$bytes":"AAEC/w=="}])"},
        {Json::binary({}), R"([true,{"$bytes":""}])"},
        {Json{{"name", "a"}, {"data", Json::binary({104, 105})}}, R"([true,{"name":"a","data":{"$bytes":"aGk="}}])"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(reply_text(value), text) << value.dump();
}
