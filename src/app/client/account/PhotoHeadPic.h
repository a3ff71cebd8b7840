#pragma once

#include <memory>

#include "app/kit/MySprite.h"
#include "platform/Http.h"

namespace app {

/// The head photo choice over every page: a photo from the library (or the camera, where one is
/// reachable) becomes the 100 x 100 head picture, which is uploaded as JPEG; once the server
/// took it, every page that shows the head shows the new one. Not a page of a stack: it stands
/// on the top layer and removes itself.
class PhotoHeadPic : public MySprite {
public:
    PhotoHeadPic();
    /// Puts the overlay on the top layer.
    static std::shared_ptr<PhotoHeadPic> open();
    void init() override;
    void close();

    /// Makes the head picture of a chosen file and uploads it.
    void doneFn(platform::Bytes file);

    static constexpr int JPEG_QUALITY = 90;
    static constexpr const char* UNREADABLE_TEXT = "\r无法读取这张图片！";
    static constexpr const char* REFUSED_TEXT = "\r头像上传失败！";

private:
    void pick(bool camera);
    void upload(display::PicturePtr head, platform::Bytes jpeg);
    void showChoice();

    display::SpritePtr page_;
    bool picking_ = false;
    bool closed_ = false;
};

} // namespace app
