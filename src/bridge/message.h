#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The answer to one request: a value, or the error text the page's promise
// rejects with.
struct Outcome {
    bool ok = false;
    Json value;
    std::string error;

    static Outcome success(Json value = nullptr) { return {true, std::move(value), {}}; }
    static Outcome failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Called exactly once per request, from any thread; the transport brings the
// answer back to where the page can receive it.
using Reply = std::function<void(Outcome)>;

}  // namespace quenlow::bridge
