#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/error_kind.h"

namespace quenlow::bridge {

// Objects keep their keys in insertion order, so that a value built in a
// meaningful order (an SQL row's columns) reaches the page in that order.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// One command request from the page. Raw bytes travel in `body`; a value that
// carries bytes uses Json's binary type, which each transport maps to its own
// byte representation (Uint8Array in the web view, {"$bytes": Base64} on the
// headless server).
struct Request {
    std::string cmd;
    Json args = Json::object();
    Json headers = Json::object();
    Bytes body;
    std::string window = "main";
    std::string origin;
};

// The answer to one request: a value, or the error the page's promise
// rejects with, its kind and its text.
struct Outcome {
    bool ok = false;
    Json value;
    ErrorKind kind = ErrorKind::failed;
    std::string error;

    static Outcome success(Json value = nullptr) { return {true, std::move(value), ErrorKind::failed, {}}; }
    static Outcome failure(ErrorKind kind, std::string error) { return {false, nullptr, kind, std::move(error)}; }
};

// A failed outcome as every transport carries it to the page:
// {"kind": "refused" | "invalid" | "failed" | "unavailable", "message": text}.
inline Json error_reply(ErrorKind kind, const std::string& message)
{
    return Json{{"kind", kind_name(kind)}, {"message", message}};
}

// Called exactly once per request, from any thread; the transport brings the
// answer back to where the page can receive it.
using Reply = std::function<void(Outcome)>;

}  // namespace quenlow::bridge
