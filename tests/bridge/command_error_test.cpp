/*
 * Tests how bridge failures become text and outcomes. fail throws with a kind, and checked and
 * check turn a failed Result into a thrown failure of that Result's kind. answer_errors converts
 * whatever its work throws into exactly one reply, and naming_command puts the command name before
 * every failure except refusals. failure_of renders a failure as "kind: reason", which every
 * expected text follows.
 */
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/command_error.h"
#include "bridge/command_failure.h"

namespace {

using quenlow::bridge::CommandError;
using quenlow::bridge::Error;
using quenlow::bridge::ErrorKind;
using quenlow::bridge::Outcome;
using quenlow::bridge::Result;
using quenlow::testing::failure_of;
namespace bridge = quenlow::bridge;

TEST(CommandError, a_failure_carries_its_kind_and_reason)
{
    EXPECT_EQ(failure_of([] { bridge::fail(ErrorKind::failed, "disk is full"); }), "failed: disk is full");
    EXPECT_EQ(failure_of([] { bridge::fail(ErrorKind::unavailable, "no keyring"); }), "unavailable: no keyring");
}

TEST(CommandError, a_result_fails_the_command_with_its_kind_only_when_it_failed)
{
    struct Case {
        const char* name;
        Result<int> result;
        int value;
        std::optional<std::string> failure;
    };
    // An Error built from a reason alone has kind failed, as the "failed:" prefix shows.
    const std::vector<Case> cases = {
        {"a value", Result<int>(7), 7, std::nullopt},
        {"a failure", Result<int>(Error{"no such folder"}), 0, "failed: no such folder"},
        {"a refusal", Result<int>(Error{"forbidden path: /etc", ErrorKind::refused}), 0, "refused: forbidden path: /etc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // When checked throws, the assignment never runs and value stays 0.
        int value = 0;
        EXPECT_EQ(failure_of([&] { value = bridge::checked(c.result); }), c.failure);
        EXPECT_EQ(value, c.value);
    }
}

TEST(CommandError, an_action_fails_the_command_with_its_kind_only_when_it_failed)
{
    struct Case {
        const char* name;
        Result<void> done;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases = {
        {"done", Result<void>(), std::nullopt},
        {"failed", Result<void>(Error{"cannot restart"}), "failed: cannot restart"},
        {"invalid", Result<void>(Error{"bad option", ErrorKind::invalid}), "invalid: bad option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of([&] { bridge::check(c.done); }), c.failure);
    }
}

TEST(CommandError, answer_errors_answers_what_the_work_threw_exactly_once)
{
    struct Case {
        const char* name;
        std::function<void(const bridge::Reply&)> work;
        Outcome answer;
    };
    // A CommandError keeps its kind and message, while any other exception becomes kind failed
    // with its what() text.
    const std::vector<Case> cases = {
        {"an answer", [](const bridge::Reply& reply) { reply(Outcome::success(3)); }, Outcome::success(3)},
        {"a command error",
         [](const bridge::Reply&) { throw CommandError(ErrorKind::invalid, "database not loaded: sqlite:a.db"); },
         Outcome::failure(ErrorKind::invalid, "database not loaded: sqlite:a.db")},
        {"another error", [](const bridge::Reply&) { throw std::runtime_error("bad_alloc"); },
         Outcome::failure(ErrorKind::failed, "bad_alloc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Outcome> answers;
        bridge::Reply reply = [&](Outcome outcome) { answers.push_back(std::move(outcome)); };
        bridge::answer_errors(reply, [&] { c.work(reply); });
        // Exactly one answer: work that replies itself gets no second reply, and thrown work gets
        // one.
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(answers[0].ok, c.answer.ok);
        EXPECT_EQ(answers[0].value, c.answer.value);
        EXPECT_EQ(answers[0].kind, c.answer.kind);
        EXPECT_EQ(answers[0].error, c.answer.error);
    }
}

TEST(CommandError, every_failure_but_a_refusal_names_the_command_before_its_reason)
{
    struct Case {
        ErrorKind kind;
        const char* message;
    };
    // Refusals pass through unprefixed; every other kind gets "command: " before its reason.
    const std::vector<Case> cases = {
        {ErrorKind::invalid, "plugin:fs|mkdir: missing text argument path"},
        {ErrorKind::failed, "plugin:fs|mkdir: missing text argument path"},
        {ErrorKind::unavailable, "plugin:fs|mkdir: missing text argument path"},
        {ErrorKind::refused, "missing text argument path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(bridge::kind_name(c.kind)));
        std::vector<Outcome> answers;
        bridge::Reply named = bridge::naming_command("plugin:fs|mkdir", [&](Outcome o) { answers.push_back(std::move(o)); });
        named(Outcome::failure(c.kind, "missing text argument path"));
        // A success passes through the naming wrapper unchanged, value included.
        named(Outcome::success(1));
        ASSERT_EQ(answers.size(), 2U);
        EXPECT_EQ(answers[0].kind, c.kind);
        EXPECT_EQ(answers[0].error, c.message);
        EXPECT_TRUE(answers[1].ok);
        EXPECT_EQ(answers[1].value, 1);
    }
}

}  // namespace
