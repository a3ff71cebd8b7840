#pragma once

#include <string>

#include "app/MySprite.h"

namespace app {

/// One order of the logged-in customer with the actions its state allows: pay, pay the
/// additional amount, cancel, review.
class ClientOrderDetView : public MySprite {
public:
    /// `tab` is the list tab it was opened from, "1" to "5".
    ClientOrderDetView(std::string orderId, std::string tab);
    ~ClientOrderDetView() override;

    const std::string& orderId() const { return orderId_; }
    const std::string& tab() const { return tab_; }

    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    std::string orderId_, tab_;
};

} // namespace app
