#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"

namespace app {

/// The share sheet laid over every page: a web link with a picture, to a WeChat chat or the
/// moments timeline, handed to the platform's share bridge, which answers nothing.
class ShareView : public MySprite {
public:
    /// `picture` is a path inside the application's storage folder.
    ShareView(std::string title, std::string picture, std::string link, std::string description);
    ~ShareView() override;

    /// Makes the sheet and puts it on the top layer.
    static std::shared_ptr<ShareView> open(std::string title, std::string picture, std::string link,
                                           std::string description);

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// Ends the sheet; a second call does nothing.
    void close();

private:
    /// 0 to a chat, 1 to the moments timeline.
    void share(int pengyouquan);

    std::string title_, picture_, link_, description_;
    display::SpritePtr page_, selMc_;
    bool closed_ = false;
};

} // namespace app
