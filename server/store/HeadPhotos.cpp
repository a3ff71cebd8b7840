#include "store/HeadPhotos.h"

#include "util/Jpeg.h"
#include "util/MediaPath.h"
#include "util/Secrets.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>

namespace orvessa::store {

Result<std::string> HeadPhotos::save(std::int64_t customerId, const std::string& upload, const Limits& limits) {
    if (upload.empty()) return Error{Refusal::invalid, "请上传图片"};
    if (upload.size() > limits.maxBytes) return Error{Refusal::invalid, "图片不能超过2MB"};
    // Only the server's own picture is kept: nothing of the upload but its pixels is served.
    auto made = util::squarePhoto(upload, kSide, limits.maxPixels);
    if (!made.jpeg) {
        if (made.refusal == util::PhotoRefusal::tooManyPixels)
            return Error{Refusal::invalid, "图片尺寸过大，请上传较小的图片"};
        return Error{Refusal::invalid, "图片格式不正确，请上传JPEG图片"};
    }
    const std::string& jpeg = *made.jpeg;
    namespace fs = std::filesystem;
    const Error notSaved{Refusal::invalid, "图片保存失败，请稍后再试"};
    std::string relative = std::string(kFolder) + "/" + util::newToken() + ".jpg";
    fs::path target = fs::path(mediaDir_) / relative;
    fs::path partial = target;
    partial += ".part";
    std::error_code ec;
    fs::create_directories(fs::path(mediaDir_) / kFolder, ec);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(partial, ec);
            spdlog::error("cannot write {}", partial.string());
            return notSaved;
        }
    }
    // The whole file appears under its name at once, or not at all.
    fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        return notSaved;
    }
    auto old = writes_.setPhoto(customerId, relative);
    // The replaced photo goes too, when it is one of ours.
    if (old && old->rfind(std::string(kFolder) + "/", 0) == 0 && safeMediaPath(*old))
        fs::remove(fs::path(mediaDir_) / *old, ec);
    return relative;
}

} // namespace orvessa::store
