/*
 * Checks Base64 encoding and the conversion that carries binary JSON values through plain JSON as
 * {"$bytes": text} objects, both ways and at any depth.
 */
#include <gtest/gtest.h>

#include "bridge/base64.h"
#include "bridge/json_bytes.h"

using namespace quenlow::bridge;

TEST(Base64, round_trips_every_length_and_refuses_what_is_not_base64)
{
    Bytes bytes;
    for (int length = 0; length < 8; ++length) {
        auto back = base64_decode(base64_encode(bytes));
        ASSERT_TRUE(back) << length;
        EXPECT_EQ(*back, bytes);
        // Each pass adds one byte, so lengths 0 to 7 cover every remainder of the 3-byte groups
        // and so every padding case.
        bytes.push_back(static_cast<std::uint8_t>(250 + length));
    }
    EXPECT_EQ(base64_encode({'a', 'b', 'c', 'd'}), "YWJjZA==");
    for (const char* bad : {"YWJjZA=", "YWJj*A==", "Y===", "YW=j", "=AAA", "YWJjZA==YWJj"})
        EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(JsonBytes, bytes_become_tagged_text_and_back_at_any_depth)
{
    Json value = {{"data", Json::binary({0, 1, 255})}, {"list", {1, Json::binary({})}}, {"text", "$bytes"}};
    Json tagged = bytes_to_tagged(value);
    EXPECT_EQ(tagged, Json::parse(R"({"data": {"$bytes": "AAH/"}, "list": [1, {"$bytes": ""}], "text": "$bytes"})"));
    EXPECT_EQ(tagged_to_bytes(tagged).value(), value);
    // A tag whose text is not Base64 makes the whole conversion fail with an error, even when the
    // tag is nested inside a list.
    EXPECT_EQ(tagged_to_bytes(Json::parse(R"({"list": [{"$bytes": "not base64"}]})")).error(), "$bytes is not Base64");
    // An object with more members is data, not bytes.
    Json other = Json::parse(R"({"$bytes": "AAH/", "name": "x"})");
    EXPECT_EQ(tagged_to_bytes(other).value(), other);
}
