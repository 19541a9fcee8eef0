#pragma once

#include <nlohmann/json_fwd.hpp>

namespace torvane {

// Objects keep their members in the order they were added or read.
using Json = nlohmann::ordered_json;

}  // namespace torvane
