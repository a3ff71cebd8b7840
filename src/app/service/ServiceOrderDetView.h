#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/ScrollArea.h"
#include "display/Sprite.h"

namespace app {

/// One of the technician's orders, read only: the customer's order detail without its state
/// and actions.
class ServiceOrderDetView : public MySprite {
public:
    static constexpr double CONTENT_HEIGHT = 1225;

    explicit ServiceOrderDetView(std::string orderId);
    ~ServiceOrderDetView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    void loaded(const Json& answer);

    std::string orderId_;
    display::SpritePtr page_;
    display::SpritePtr info_;
    std::unique_ptr<ScrollArea> scroll_;
};

} // namespace app
