#pragma once
// The demo data a fresh database gets, so the app shows a living service at once.

#include "store/Store.h"
#include "util/Secrets.h"

#include <string>

namespace orvessa::seed {

struct DemoAccounts {
    std::string customerPhone = "13800000001";
    std::string customerPassword; // generated when empty
    std::string technicianPhone = "13800000002";
    std::string technicianPassword; // generated when empty
    std::string welcomeCouponCode = "518518";
    util::PasswordCost cost = util::PasswordCost::interactive();
};

// Fills an empty database and draws its pictures under mediaDir. Returns the accounts with
// the passwords actually set.
DemoAccounts seedDemo(store::Store& store, const std::string& mediaDir, DemoAccounts accounts);

} // namespace orvessa::seed
