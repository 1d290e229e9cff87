#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "bridge/error_kind.h"

namespace quenlow::bridge {

// Why a fallible function did not do its work, in words the page or the log
// can show as they stand, and what kind of failure it is (most are work that
// was attempted and failed).
struct Error {
    std::string message;
    ErrorKind kind = ErrorKind::failed;
};

// The value of a function that can fail, or the error that says why it did
// not produce one. A result is checked before its value is read; reading the
// value of a failure throws the failure's own text, so that a missed check
// still answers the page with the reason.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        check();
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        check();
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        check();
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The failure's text; empty for a success.
    const std::string& error() const
    {
        static const std::string none;
        return ok() ? none : std::get<1>(m_state).message;
    }

    // The failure's kind; `failed` for a success, which has none.
    ErrorKind kind() const { return ok() ? ErrorKind::failed : std::get<1>(m_state).kind; }

private:
    void check() const
    {
        if (!ok())
            throw std::runtime_error(std::get<1>(m_state).message);
    }

    std::variant<T, Error> m_state;
};

// The result of an action that produces nothing but can fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }

    // The failure's text; empty for a success.
    const std::string& error() const
    {
        static const std::string none;
        return m_error ? m_error->message : none;
    }

    // The failure's kind; `failed` for a success, which has none.
    ErrorKind kind() const { return m_error ? m_error->kind : ErrorKind::failed; }

private:
    std::optional<Error> m_error;
};

}  // namespace quenlow::bridge
