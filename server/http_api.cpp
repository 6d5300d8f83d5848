/*
 * Turns each HTTP request into one call on the ScoreServer and writes the Reply it returns as a
 * line of JSON. BindRoutes installs the routes first, then the handlers for errors, exceptions and
 * logging that httplib calls around them. The handlers hold no state of their own: path captures,
 * query values and raw bodies are passed on as text, and the ScoreServer interprets them.
 */
#include "server/http_api.h"

#include <httplib.h>

#include <chrono>

#include "server/score_server.h"

namespace starhop {

namespace {

void Send(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    // A reply that asks the client to wait carries the same value in its body and in the standard
    // header.
    if (reply.body.contains("retryAfter")) response.set_header("Retry-After", reply.body["retryAfter"].dump());
    // The replace handler swaps invalid UTF-8 for the replacement character; the default one would
    // throw while the answer is being written.
    response.set_content(reply.body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                         "application/json");
}

// A missing parameter and an empty one look the same to the ScoreServer.
std::string Query(const httplib::Request& request, const char* key) {
    return request.has_param(key) ? request.get_param_value(key) : std::string();
}

}  // namespace

// The handlers keep references to server and log, so both must outlive the serving of requests by
// http.
void BindRoutes(httplib::Server& http, ScoreServer& server, JsonLog& log, std::size_t maxBodyBytes) {
    http.set_payload_max_length(maxBodyBytes);
    http.Post("/v1/runs", [&](const httplib::Request& request, httplib::Response& response) {
        Send(response, server.SubmitRun(request.body));
    });
    http.Get("/v1/songs",
             [&](const httplib::Request&, httplib::Response& response) { Send(response, server.Songs()); });
    http.Post("/v1/songs", [&](const httplib::Request& request, httplib::Response& response) {
        Send(response, server.RegisterSong(request.body));
    });
    // The pattern takes exactly 64 lowercase hex digits; an id of another length or in capitals
    // matches no route and ends as a 404.
    http.Get(R"(/v1/songs/([0-9a-f]{64})/leaderboard)",
             [&](const httplib::Request& request, httplib::Response& response) {
                 Send(response, server.Leaderboard(request.matches[1], Query(request, "limit")));
             });
    http.Get(R"(/v1/songs/([0-9a-f]{64})/leaderboard/around/([0-9a-f]{64}))",
             [&](const httplib::Request& request, httplib::Response& response) {
                 // matches[1] is the song and matches[2] the player, in the order of the path's
                 // groups.
                 Send(response, server.Around(request.matches[1], request.matches[2], Query(request, "span")));
             });
    http.Get(R"(/v1/players/([0-9a-f]{64}))", [&](const httplib::Request& request, httplib::Response& response) {
        Send(response, server.PlayerInfo(request.matches[1]));
    });
    http.Post(R"(/v1/players/([0-9a-f]{64})/name)", [&](const httplib::Request& request, httplib::Response& response) {
        Send(response, server.SetName(request.matches[1], request.body));
    });
    http.Get("/healthz",
             [&](const httplib::Request&, httplib::Response& response) { Send(response, server.Health()); });

    // Whatever no route takes, and bodies over the limit, still answer in JSON.
    http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // httplib also calls this for error statuses that a route set itself; those have a body
        // from Send, which must not be replaced.
        if (!response.body.empty()) return;
        nlohmann::ordered_json body;
        body["accepted"] = false;
        if (response.status == 413) {
            body["reason"] = "too large";
            body["error"] = "the request body is larger than this server takes";
        } else if (response.status == 404) {
            body["reason"] = "not found";
            body["error"] = "no such endpoint: " + request.method + " " + request.path;
        } else {
            body["reason"] = "http";
            body["error"] = "the request could not be served (HTTP " + std::to_string(response.status) + ")";
        }
        response.set_content(body.dump() + "\n", "application/json");
    });
    http.set_exception_handler([&](const httplib::Request& request, httplib::Response& response, std::exception_ptr e) {
        // Stays "unknown" when what was thrown does not derive from std::exception.
        std::string what = "unknown";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {}
        log.Error("request_failed", {{"method", request.method}, {"path", request.path}, {"error", what}});
        response.status = 500;
        response.set_content(
            nlohmann::ordered_json{{"accepted", false}, {"reason", "server"}, {"error", what}}.dump() + "\n",
            "application/json");
    });
    http.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        log.Info("request", {{"method", request.method},
                             {"path", request.path},
                             {"status", response.status},
                             {"remote", request.remote_addr},
                             {"bytes", request.body.size()}});
    });
}

}  // namespace starhop
