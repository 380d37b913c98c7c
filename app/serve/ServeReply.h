#pragma once

// A refusal carries its reason as JSON: the page shows the text as it stands.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace serve_reply {

inline void fail(httplib::Response& response, int status, const std::string& reason)
{
    response.status = status;
    response.set_content(nlohmann::json{{"error", reason}}.dump(), "application/json");
}

}  // namespace serve_reply
