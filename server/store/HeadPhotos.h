#pragma once
// Customers' head photos in the media folder: checked to be a JPEG the decoder reads, written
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

    HeadPhotos(AccountWrites& writes, std::string mediaDir) : writes_(writes), mediaDir_(std::move(mediaDir)) {}

    // The new photo's path below the media folder.
    Result<std::string> save(std::int64_t customerId, const std::string& jpeg, std::size_t maxBytes);

private:
    AccountWrites& writes_;
    std::string mediaDir_;
};

} // namespace orvessa::store
