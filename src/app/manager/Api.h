#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

/// Variables of a GET request, in the order they are sent.
using UrlVars = std::vector<std::pair<std::string, std::string>>;

/// Every operation of the booking server, spelled once. Screens name operations through these
/// constants only.
namespace api {

// Pictures and cities
inline constexpr const char* picture_findByType = "picture_findByType";
inline constexpr const char* city_findAll = "city_findAll";
// Customers and their account
inline constexpr const char* customer_login = "customer_login.action";
inline constexpr const char* customer_logout = "customer_logout";
inline constexpr const char* customer_testPhoneNumIsExist = "customer_testPhoneNumIsExist";
inline constexpr const char* customer_regist = "customer_regist";
inline constexpr const char* customer_forgetPassword = "customer_forgetPassword";
inline constexpr const char* customer_personalSetting = "customer_personalSetting";
inline constexpr const char* customer_addCoupons = "customer_addCoupons";
inline constexpr const char* customer_sendMessage = "customer_sendMessage";
inline constexpr const char* customer_findByTechnician = "customer_findByTechnician";
// Technicians
inline constexpr const char* technician_findTechnicianByProjectkkAndDatetime =
    "technician_findTechnicianByProjectkkAndDatetime";
inline constexpr const char* technician_findTechnicianByProjectkk = "technician_findTechnicianByProjectkk";
inline constexpr const char* technician_findById = "technician_findById";
inline constexpr const char* technician_testNextFourDay = "technician_testNextFourDay";
inline constexpr const char* technician_queryPlanByDate = "technician_queryPlanByDate";
inline constexpr const char* technician_showCollectedTechnicians = "technician_showCollectedTechnicians";
inline constexpr const char* technician_update = "technician_update";
inline constexpr const char* technician_findIncomeAndRanking = "technician_findIncomeAndRanking";
// Catalogue of treatments
inline constexpr const char* kind_pageQuery = "kind_pageQuery";
inline constexpr const char* projectkk_pageQueryByKindId = "projectkk_pageQueryByKindId";
inline constexpr const char* projectkk_findProjectByTechnicianId = "projectkk_findProjectByTechnicianId";
inline constexpr const char* projectkk_findById = "projectkk_findById";
inline constexpr const char* projectkk_findProjectByCollection = "projectkk_findProjectByCollection";
inline constexpr const char* project_pageQueryByPkId = "project_pageQueryByPkId";
// Favourites
inline constexpr const char* collection_isCollected = "collection_isCollected";
inline constexpr const char* collection_addProjectToCollection = "collection_addProjectToCollection";
inline constexpr const char* collection_addTechnicianToCollection = "collection_addTechnicianToCollection";
inline constexpr const char* collection_cancelCollect = "collection_cancelCollect";
// Orders
inline constexpr const char* orderform_calculatePrice = "orderform_calculatePrice";
inline constexpr const char* orderform_saveOrderform = "orderform_saveOrderform";
inline constexpr const char* orderform_saveOnCallOrderform = "orderform_saveOnCallOrderform";
inline constexpr const char* orderform_findById = "orderform_findById";
inline constexpr const char* orderform_pageQueryByCustomerAndState = "orderform_pageQueryByCustomerAndState";
inline constexpr const char* orderform_pageQueryByTechnicianAndState = "orderform_pageQueryByTechnicianAndState";
inline constexpr const char* orderform_findCurrentOrderform = "orderform_findCurrentOrderform";
inline constexpr const char* orderform_cancel = "orderform_cancel";
inline constexpr const char* orderform_beforeStart = "orderform_beforeStart";
/// Moves a paid order to another start (`id`, `oldTime` the start the page showed, `time`).
inline constexpr const char* orderform_reschedule = "orderform_reschedule";
/// The payment page's link (answer "url", relative to the base address), asked for under the
/// session because the browser it opens in has none.
inline constexpr const char* orderform_alipayLink = "orderform_alipayLink";
inline constexpr const char* orderform_obligationToFinish = "orderform_obligationToFinish";
inline constexpr const char* orderform_underWay = "orderform_underWay";
inline constexpr const char* orderform_finishOrderform = "orderform_finishOrderform";
// Reviews
inline constexpr const char* comment_findCommentByOrderformId = "comment_findCommentByOrderformId";
inline constexpr const char* comment_add = "comment_add";
inline constexpr const char* comment_findCommentByTechnicianId = "comment_findCommentByTechnicianId";
inline constexpr const char* comment_queryAppraise = "comment_queryAppraise";
// Coupons and addresses
inline constexpr const char* coupons_showViableCouponses = "coupons_showViableCouponses";
inline constexpr const char* coupons_showUsedCouponses = "coupons_showUsedCouponses";
inline constexpr const char* coupons_showOutOfDateCouponses = "coupons_showOutOfDateCouponses";
inline constexpr const char* address_showAddresses = "address_showAddresses";
inline constexpr const char* address_addAddress = "address_addAddress";
inline constexpr const char* address_updateAddress = "address_updateAddress";
inline constexpr const char* address_delete = "address_delete";
// Lessons and feedback
inline constexpr const char* notice_findAll = "notice_findAll";
inline constexpr const char* notice_findById = "notice_findById";
inline constexpr const char* feedbackInfo_add = "feedbackInfo_add";

// The three operations that carry their values in the operation text itself.
/// The head-photo upload (a POST of the JPEG bytes).
std::string customer_uploadImg(std::string_view customerId);
/// The online payment page of an order (opened in the web view).
std::string orderform_alipayOrder(std::string_view orderId);
/// The online recharge page of the balance (opened in the web view).
std::string orderform_alipayRecharge(std::string_view customerId, std::string_view money);

/// The paging variables an operation takes (`page` 1 and its row count, or `rows` alone),
/// or none for operations that are not paged.
UrlVars paging(std::string_view operation);

/// `paging(operation)` followed by `vars`: the variables of a list request.
UrlVars paged(std::string_view operation, UrlVars vars);

} // namespace api
} // namespace app
