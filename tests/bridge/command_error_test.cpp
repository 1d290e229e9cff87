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
using quenlow::bridge::Outcome;
using quenlow::bridge::Request;
using quenlow::bridge::Result;
using quenlow::testing::failure_of;
using quenlow::testing::request_for;
namespace bridge = quenlow::bridge;

TEST(CommandError, a_failure_names_the_command_before_its_reason)
{
    Request request = request_for("plugin:fs|mkdir");
    EXPECT_EQ(failure_of([&] { bridge::fail(request, "disk is full"); }), "plugin:fs|mkdir: disk is full");
}

TEST(CommandError, a_result_fails_the_command_only_when_it_failed)
{
    Request request = request_for("plugin:fs|read_dir");
    struct Case {
        const char* name;
        Result<int> result;
        int value;
        std::optional<std::string> with_command;
        std::optional<std::string> as_it_stands;
    };
    const std::vector<Case> cases = {
        {"a value", Result<int>(7), 7, std::nullopt, std::nullopt},
        {"a failure", Result<int>(Error{"no such folder"}), 0, "plugin:fs|read_dir: no such folder", "no such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int with_command = 0;
        int as_it_stands = 0;
        EXPECT_EQ(failure_of([&] { with_command = bridge::checked(request, c.result); }), c.with_command);
        EXPECT_EQ(failure_of([&] { as_it_stands = bridge::checked(c.result); }), c.as_it_stands);
        EXPECT_EQ(with_command, c.value);
        EXPECT_EQ(as_it_stands, c.value);
    }
}

TEST(CommandError, an_action_fails_the_command_only_when_it_failed)
{
    Request request = request_for("plugin:process|restart");
    struct Case {
        const char* name;
        Result<void> done;
        std::optional<std::string> with_command;
        std::optional<std::string> as_it_stands;
    };
    const std::vector<Case> cases = {
        {"done", Result<void>(), std::nullopt, std::nullopt},
        {"failed", Result<void>(Error{"forbidden path: /etc"}), "plugin:process|restart: forbidden path: /etc",
         "forbidden path: /etc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of([&] { bridge::check(request, c.done); }), c.with_command);
        EXPECT_EQ(failure_of([&] { bridge::check(c.done); }), c.as_it_stands);
    }
}

TEST(CommandError, answer_errors_answers_what_the_work_threw_exactly_once)
{
    struct Case {
        const char* name;
        std::function<void(const bridge::Reply&)> work;
        Outcome answer;
    };
    const std::vector<Case> cases = {
        {"an answer", [](const bridge::Reply& reply) { reply(Outcome::success(3)); }, Outcome::success(3)},
        {"a command error", [](const bridge::Reply&) { throw CommandError("database not loaded: sqlite:a.db"); },
         Outcome::failure("database not loaded: sqlite:a.db")},
        {"another error", [](const bridge::Reply&) { throw std::runtime_error("bad_alloc"); },
         Outcome::failure("sql command failed: bad_alloc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Outcome> answers;
        bridge::Reply reply = [&](Outcome outcome) { answers.push_back(std::move(outcome)); };
        bridge::answer_errors(reply, "sql command failed: ", [&] { c.work(reply); });
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(answers[0].ok, c.answer.ok);
        EXPECT_EQ(answers[0].value, c.answer.value);
        EXPECT_EQ(answers[0].error, c.answer.error);
    }
}

}  // namespace
