/*
 * Declares the functions that fill the server's route tables and gathers most of them in a single
 * call. The record routes go into an http::Api, while the location and admin routes are registered
 * straight on the http::Router and are handed the store with it. Those two are not part of the
 * gathered call, so whoever sets up the server calls them separately.
 */
#pragma once
// One file of routes per record. Each adds its operations to the table.

#include "http/Api.h"
#include "http/Router.h"

namespace httplib {
class Server;
}

namespace orvessa::store {
class Store;
}

namespace orvessa::routes {

void addPictureRoutes(http::Api& api);
void addCityRoutes(http::Api& api);
void addCustomerRoutes(http::Api& api);
void addTechnicianRoutes(http::Api& api);
void addKindRoutes(http::Api& api);
void addProjectkkRoutes(http::Api& api);
void addProjectRoutes(http::Api& api);
void addCollectionRoutes(http::Api& api);
void addOrderformRoutes(http::Api& api);
void addCommentRoutes(http::Api& api);
void addCouponsRoutes(http::Api& api);
void addAddressRoutes(http::Api& api);
void addNoticeRoutes(http::Api& api);
void addAccountRoutes(http::Api& api);
void addOwnedRoutes(http::Api& api);
void addBookingRoutes(http::Api& api);
void addPaymentRoutes(http::Api& api);
void addSmsRoutes(http::Api& api);

// A new function of this kind must be added here as well as declared above; with the declaration
// alone, its operations would not be reached through this call.
inline void addAllRoutes(http::Api& api) {
    addPictureRoutes(api);
    addCityRoutes(api);
    addCustomerRoutes(api);
    addTechnicianRoutes(api);
    addKindRoutes(api);
    addProjectkkRoutes(api);
    addProjectRoutes(api);
    addCollectionRoutes(api);
    addOrderformRoutes(api);
    addCommentRoutes(api);
    addCouponsRoutes(api);
    addAddressRoutes(api);
    addNoticeRoutes(api);
    addAccountRoutes(api);
    addOwnedRoutes(api);
    addBookingRoutes(api);
    addPaymentRoutes(api);
    addSmsRoutes(api);
}

// The coordinate-conversion and reverse-geocoding stand-ins (outside /massagist/).
void addLocationRoutes(http::Router& server, store::Store& store);
// The SMS outbox page for the server's own machine.
void addAdminRoutes(http::Router& server, store::Store& store);

} // namespace orvessa::routes
