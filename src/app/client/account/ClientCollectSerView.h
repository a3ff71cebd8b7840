#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// A favourite technician: the profile, the favourite mark, and the button that books the
/// technician in the home tab.
class ClientCollectSerView : public MySprite {
public:
    explicit ClientCollectSerView(std::string serId);
    ~ClientCollectSerView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    const rec::Technician& technician() const { return technician_; }

private:
    void technicianCom(const Json& answer);
    void askCollected();
    void favourite();
    void book();

    std::string serId_;
    rec::Technician technician_;
    display::SpritePtr page_, info_, picMc_;
    display::DisplayObjectPtr proMc_, btn2_;
    display::ClipPtr favBtn_;
    std::unique_ptr<ScrollArea> scroll_;
};

} // namespace app
