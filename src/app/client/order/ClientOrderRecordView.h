#pragma once

#include <string>

#include "app/MySprite.h"

namespace app {

/// The review of a finished order's technician: three heart scales and a comment, or the
/// existing review shown read-only.
class ClientOrderRecordView : public MySprite {
public:
    ClientOrderRecordView(std::string technicianId, std::string orderId);
    ~ClientOrderRecordView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    std::string technicianId_, orderId_;
};

} // namespace app
