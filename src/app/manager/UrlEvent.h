#pragma once

#include <nlohmann/json.hpp>

#include "app/manager/LoadEvent.h"

namespace app {

/// The result of a request: "loadCompleted" with the decoded answer, or a silent failure.
class UrlEvent : public LoadEvent<nlohmann::json> {
public:
    using LoadEvent::LoadEvent;
};

} // namespace app
