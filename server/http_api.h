#pragma once
// The score server's requests on HTTP (cpp-httplib): routes, body limits, JSON answers and one
// access-log line per request.
#include <cstddef>

namespace httplib {
class Server;
}

namespace starhop {

class ScoreServer;
class JsonLog;

void BindRoutes(httplib::Server& http, ScoreServer& server, JsonLog& log, std::size_t maxBodyBytes);

}  // namespace starhop
