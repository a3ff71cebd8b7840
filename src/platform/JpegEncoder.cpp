/*
 * Compresses a picture to JPEG in memory with TurboJPEG, either directly or on a worker thread.
 * The worker job owns a share of the picture, so the caller may drop its own while the job waits,
 * and a null picture yields nothing.
 */
#include "platform/JpegEncoder.h"

#include <spdlog/spdlog.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>

namespace platform {

std::optional<Bytes> encodeJpeg(const display::Picture& picture, int quality) {
    // The compressor reads the pixels through a bare pointer, so the count must match the
    // dimensions before it starts.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return std::nullopt;
    tjhandle handle = tjInitCompress();
    if (!handle) return std::nullopt;
    // One native-endian 0xAARRGGBB word per pixel: B, G, R, A in memory on little-endian.
    constexpr int format = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
    // Starting from null lets TurboJPEG allocate the output itself, which is why tjFree releases
    // it after the copy.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(handle, reinterpret_cast<const unsigned char*>(picture.pixels.data()), picture.width,
                         picture.stride(), picture.height, format, &jpeg, &size, TJSAMP_420,
                         std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    std::optional<Bytes> out;
    if (rc == 0)
        out.emplace(jpeg, jpeg + size);
    else
        spdlog::warn("JPEG encoding failed: {}", tjGetErrorStr2(handle));
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

void JpegEncoder::encode(display::PicturePtr picture, int quality, Callback done) {
    worker_.run<std::optional<Bytes>>(
        [picture = std::move(picture), quality]() -> std::optional<Bytes> {
            if (!picture) return std::nullopt;
            return encodeJpeg(*picture, quality);
        },
        std::move(done));
}

} // namespace platform
