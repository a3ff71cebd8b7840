#pragma once
// The texts the app sends through customer_sendMessage, piece by piece. The app composes them
// from these pieces and the server relays a text only when it matches them whole, so both sides
// take the wording from here and it cannot drift apart. Header only.

#include <string>
#include <string_view>

namespace wire::sms {

// ---- codes: head, four digits, tail ----
inline constexpr std::string_view kRegistrationCodeHead = "【Sorvia】注册验证码：";
inline constexpr std::string_view kResetCodeHead = "【Sorvia】您的验证码：";
inline constexpr std::string_view kCodeTail = "。请勿将验证码告知他人并确认是您本人操作。";

inline constexpr std::string_view kPasswordChanged =
    "【Sorvia】您的密码已修改成功。请勿将密码告知他人并确认是您本人操作。";

// ---- to the customer once a technician took the order: name, phone, hotline ----
inline constexpr std::string_view kBookedHead = "【Sorvia】恭喜您预约成功，美疗师";
inline constexpr std::string_view kBookedPhone = "（电话号码";
inline constexpr std::string_view kBookedHotline =
    "）已接单。您可以通过APP内‘我的订单’查看订单详情。如需帮助，请致电Tibbun客服：";
inline constexpr std::string_view kBookedTail = "。";

inline constexpr std::string_view kOrderCancelled =
    "【Sorvia】您的订单已成功取消，不知为何就这么离我而去，Tibbun们期待下次为您服务。";

// ---- to the technician or the operator: head, name "," phone [time] address, tail ----
inline constexpr std::string_view kNewOrderHead = "【Sorvia】Tibbun客服提醒您有新订单。 顾客：";
inline constexpr std::string_view kNewOrderTail = "，记得打电话去确认哦！";
inline constexpr std::string_view kCancelledPeerHead = "【Sorvia】Tibbun客服提醒您有个订单取消了，顾客：";
inline constexpr std::string_view kCancelledPeerTail = "，没关系继续加油哦！";
// ---- an order moved to another start: to the customer (new start, technician, phone, hotline),
// and to the technician or the operator (customer "," phone, old and new start, address) ----
inline constexpr std::string_view kRescheduledHead = "【Sorvia】您的订单已改期，新的预约时间：";
inline constexpr std::string_view kRescheduledTechnician = "，美疗师";
inline constexpr std::string_view kRescheduledHotline = "）将按新时间上门服务。如需帮助，请致电Tibbun客服：";
inline constexpr std::string_view kRescheduledPeerHead = "【Sorvia】Tibbun客服提醒您有个订单改期了，顾客：";
inline constexpr std::string_view kPeerOldTime = "，原预约时间：";
inline constexpr std::string_view kPeerNewTime = "，新预约时间：";
inline constexpr std::string_view kPeerPhone = ",";
inline constexpr std::string_view kPeerTime = "，预约时间：";
inline constexpr std::string_view kPeerAddress = "，地址：";

namespace detail {
inline std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}
} // namespace detail

inline std::string registrationCode(std::string_view code) {
    return detail::join({kRegistrationCodeHead, code, kCodeTail});
}
inline std::string resetCode(std::string_view code) { return detail::join({kResetCodeHead, code, kCodeTail}); }

inline std::string bookingConfirmed(std::string_view technician, std::string_view phone, std::string_view hotline) {
    return detail::join({kBookedHead, technician, kBookedPhone, phone, kBookedHotline, hotline, kBookedTail});
}

// The technician's text of a new order leaves the start out; the operator's names it.
inline std::string newOrder(std::string_view customer, std::string_view phone, std::string_view address) {
    return detail::join({kNewOrderHead, customer, kPeerPhone, phone, kPeerAddress, address, kNewOrderTail});
}
inline std::string newOrder(std::string_view customer, std::string_view phone, std::string_view start,
                            std::string_view address) {
    return detail::join(
        {kNewOrderHead, customer, kPeerPhone, phone, kPeerTime, start, kPeerAddress, address, kNewOrderTail});
}

inline std::string orderCancelledPeer(std::string_view customer, std::string_view phone, std::string_view start,
                                      std::string_view address) {
    return detail::join(
        {kCancelledPeerHead, customer, kPeerPhone, phone, kPeerTime, start, kPeerAddress, address, kCancelledPeerTail});
}

inline std::string rescheduled(std::string_view start, std::string_view technician, std::string_view phone,
                               std::string_view hotline) {
    return detail::join({kRescheduledHead, start, kRescheduledTechnician, technician, kBookedPhone, phone,
                         kRescheduledHotline, hotline, kBookedTail});
}
inline std::string rescheduledPeer(std::string_view customer, std::string_view phone, std::string_view oldStart,
                                   std::string_view newStart, std::string_view address) {
    return detail::join({kRescheduledPeerHead, customer, kPeerPhone, phone, kPeerOldTime, oldStart, kPeerNewTime,
                         newStart, kPeerAddress, address, kNewOrderTail});
}

} // namespace wire::sms
