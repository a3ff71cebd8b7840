#pragma once

#include "store/Database.h"

namespace orvessa::store {

// Brings the database up to the newest schema version, recorded in the database (SQLite: PRAGMA
// user_version, one transaction per version; PostgreSQL: a schema_version table, all pending
// versions in one transaction under a lock that instances starting together share). Returns the
// version it found, so the caller knows whether the database was new (0).
int migrate(Connection& c);
// The same up to the given version only (tests make an older database so).
int migrate(Connection& c, int version);

// The newest schema version this build knows.
int schemaVersion();

} // namespace orvessa::store
