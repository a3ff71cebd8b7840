#pragma once
// What a store call that can say no answers: a value (or nothing) or an Error, whose kind code
// can act on and whose message is for the user, as the app shows it.
//
//     auto paid = store.orderFlow.payFromBalance(id);
//     if (!paid.ok()) return c.refuse(paid.error());

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvessa::store {

enum class Refusal {
    missing,      // no such record (or not the asker's)
    taken,        // already there: a number in use, a slot booked, a coupon held
    used,         // used up
    expired,      // past its time
    invalid,      // a value the rules do not accept
    state,        // the record is not in a state that allows it
    insufficient, // not enough balance
    forbidden,    // the record is someone else's
};

const char* toString(Refusal r);

struct Error {
    Refusal kind;
    std::string message;
};

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    const T& value() const { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

} // namespace orvessa::store
