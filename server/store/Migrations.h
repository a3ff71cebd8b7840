#pragma once

#include "store/Database.h"

namespace orvessa::store {

// Brings the database up to the newest schema version; each version runs in its own
// transaction and is recorded in PRAGMA user_version. Returns the version it found, so the
// caller knows whether the database was new (0).
int migrate(Connection& c);

// The newest schema version this build knows.
int schemaVersion();

} // namespace orvessa::store
