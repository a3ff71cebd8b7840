#pragma once

#include <cstdint>

namespace orvessa::store {

// Page numbers start at 1; rows is already capped by the request layer.
struct Paging {
    int page = 1;
    int rows = 20;
    std::int64_t offset() const { return static_cast<std::int64_t>(page - 1) * rows; }
};

enum class Role { customer, technician };
const char* roleName(Role r);

// The user a request's session belongs to.
struct SessionUser {
    Role role;
    std::int64_t id;
};

} // namespace orvessa::store
