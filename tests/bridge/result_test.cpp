/*
 * Checks that a Result keeps a success value apart from an Error even when both hold the same
 * text. It also checks that reading the value of a failure throws a std::runtime_error that
 * carries the error's text.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "bridge/result.h"

namespace {

using quenlow::bridge::Error;
using quenlow::bridge::Result;

// A text result must tell its value from its error, which is text too.
TEST(Result, a_text_value_and_an_error_text_stay_apart)
{
    Result<std::string> value(std::string("database not loaded"));
    Result<std::string> failure(Error{"database not loaded"});

    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "database not loaded");
    // A success answers an empty error text rather than throwing, so error() can be read without
    // testing the result first.
    EXPECT_EQ(value.error(), "");
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.error(), "database not loaded");
}

TEST(Result, reading_the_value_of_a_failure_throws_its_text)
{
    Result<int> failure(Error{"the sql text holds no statement"});
    try {
        (void)failure.value();
        FAIL() << "the value of a failure was read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the sql text holds no statement");
    }
}

}  // namespace
