#pragma once
// Everything the routes may ask of the database, one member per record.

#include "store/AccountStore.h"
#include "store/AccountWrites.h"
#include "store/AddressStore.h"
#include "store/CatalogueStore.h"
#include "store/CollectionStore.h"
#include "store/CommentStore.h"
#include "store/CouponStore.h"
#include "store/CustomerStore.h"
#include "store/Database.h"
#include "store/OrderFlow.h"
#include "store/OrderStore.h"
#include "store/SessionStore.h"
#include "store/SmsStore.h"
#include "store/TechnicianStore.h"
#include "store/ThrottleStore.h"

namespace orvessa::store {

class Store {
public:
    // Opens (or creates) the database (a SQLite file path or a PostgreSQL URI) and brings its
    // schema up to date.
    Store(const std::string& target, util::Clock clock, DatabaseOptions options = {});

    // Whether the file had no schema before (so the caller seeds it).
    bool wasNew() const { return wasNew_; }
    const util::Clock& clock() const { return clock_; }

    Database db;
    util::Clock clock_;
    AccountStore accounts;
    SessionStore sessions;
    CatalogueStore catalogue;
    CustomerStore customers;
    TechnicianStore technicians;
    OrderStore orders;
    CouponStore coupons;
    AddressStore addresses;
    CommentStore comments;
    CollectionStore collections;
    OrderFlow orderFlow;
    SmsStore sms;
    AccountWrites writes;
    ThrottleStore throttles;

private:
    bool wasNew_ = false;
};

} // namespace orvessa::store
