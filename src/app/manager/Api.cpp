/*
 * Builds the operation texts that carry their own values and the paging variables for list
 * requests. A constant table maps an operation to its row count; paging turns an entry into
 * variables, and paged puts them in front of the caller's own.
 */
#include "app/manager/Api.h"

#include <array>

namespace app::api {

// The id becomes part of the operation text: "7" gives "customer_uploadImg?id=7".
std::string customer_uploadImg(std::string_view customerId) {
    return "customer_uploadImg?id=" + std::string(customerId);
}

std::string orderform_alipayOrder(std::string_view orderId) { return "orderform_alipay?id=" + std::string(orderId); }

// Uses the same operation as the order payment; the variables tell them apart, `id` for an order,
// `cId` with `money` for a recharge.
std::string orderform_alipayRecharge(std::string_view customerId, std::string_view money) {
    return "orderform_alipay?cId=" + std::string(customerId) + "&money=" + std::string(money);
}

namespace {

// One table row: an operation with the paging it takes. A list operation without a row here is
// sent without paging variables.
struct Paging {
    std::string_view operation;
    int rows;
    bool page; // whether `page` 1 is sent too
};

// Only page 1 is ever asked for; the row counts are the lists' own sizes.
constexpr std::array kPaging = {
    Paging{customer_findByTechnician, 100, true},
    Paging{technician_findTechnicianByProjectkkAndDatetime, 50, true},
    Paging{technician_findTechnicianByProjectkk, 50, true},
    Paging{technician_showCollectedTechnicians, 100, true},
    Paging{kind_pageQuery, 100, true},
    Paging{projectkk_pageQueryByKindId, 100, false},
    Paging{projectkk_findProjectByTechnicianId, 100, true},
    Paging{projectkk_findProjectByCollection, 100, true},
    Paging{project_pageQueryByPkId, 20, true},
    Paging{orderform_pageQueryByCustomerAndState, 100, true},
    Paging{orderform_pageQueryByTechnicianAndState, 100, true},
    Paging{orderform_findCurrentOrderform, 20, false},
    Paging{coupons_showViableCouponses, 100, true},
    Paging{coupons_showUsedCouponses, 100, true},
    Paging{coupons_showOutOfDateCouponses, 100, true},
    Paging{address_showAddresses, 100, true},
    Paging{notice_findAll, 100, true},
};

} // namespace

// Compares whole names by content and stops at the first match. kind_pageQuery gives page=1,
// rows=100, while projectkk_pageQueryByKindId gives rows=100 alone.
UrlVars paging(std::string_view operation) {
    for (const auto& p : kPaging) {
        if (p.operation != operation) continue;
        UrlVars v;
        if (p.page) v.emplace_back("page", "1");
        v.emplace_back("rows", std::to_string(p.rows));
        return v;
    }
    return {};
}

// `vars` is taken by value so its strings can be moved over. An operation without paging returns
// them unchanged. Names are not merged, so a caller passing its own `rows` for a paged operation
// would send it twice.
UrlVars paged(std::string_view operation, UrlVars vars) {
    UrlVars v = paging(operation);
    v.insert(v.end(), std::make_move_iterator(vars.begin()), std::make_move_iterator(vars.end()));
    return v;
}

} // namespace app::api
