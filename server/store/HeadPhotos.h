#pragma once
// Customers' head photos in the media folder: the upload checked to be one whole JPEG of a
// bounded pixel count, re-encoded as the server's own square picture, written
// under a generated name (nothing of the request reaches the path), recorded on the customer,
// and the photo it replaces removed.

#include "store/AccountWrites.h"
#include "store/Result.h"

#include <cstdint>
#include <string>

namespace orvessa::store {

class HeadPhotos {
public:
    static constexpr const char* kFolder = "images/customer";
    // Every stored photo is this many pixels each way.
    static constexpr int kSide = 256;

    struct Limits {
        std::size_t maxBytes;
        std::size_t maxPixels; // of the upload, read from its header before decoding
    };

    HeadPhotos(AccountWrites& writes, std::string mediaDir) : writes_(writes), mediaDir_(std::move(mediaDir)) {}

    // The new photo's path below the media folder.
    Result<std::string> save(std::int64_t customerId, const std::string& upload, const Limits& limits);

private:
    AccountWrites& writes_;
    std::string mediaDir_;
};

} // namespace orvessa::store
