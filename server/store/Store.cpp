/*
 * Opens the database, builds the stores on it and then migrates the schema, remembering whether
 * there was none before.
 */
#include "store/Store.h"

#include "store/Migrations.h"

namespace orvessa::store {

// Members are built in the order the class declares them: db and clock_ must precede the stores,
// and sms must precede writes, which takes it.
Store::Store(const std::string& target, util::Clock clock, DatabaseOptions options)
    : db(target, options),
      clock_(std::move(clock)),
      accounts(db),
      sessions(db, clock_),
      catalogue(db),
      customers(db),
      technicians(db, clock_),
      orders(db),
      coupons(db, clock_),
      addresses(db),
      comments(db),
      collections(db),
      orderFlow(db, clock_),
      sms(db, clock_),
      writes(db, clock_, sms),
      throttles(db, clock_) {
    auto c = db.acquire();
    wasNew_ = migrate(*c) == 0;
}

} // namespace orvessa::store
