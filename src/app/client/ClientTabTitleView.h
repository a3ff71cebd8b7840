#pragma once

#include <string>

#include "app/kit/MySprite.h"

namespace app {

/// The first page of a tab whose screens are still to come: the tab's title bar on the page
/// background.
class ClientTabTitleView : public MySprite {
public:
    explicit ClientTabTitleView(std::string title) : title_(std::move(title)) {}
    void init() override;
    const std::string& title() const { return title_; }

private:
    std::string title_;
};

} // namespace app
