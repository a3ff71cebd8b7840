#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

/// The projects a technician offers, by kind and then project sequence. Without an id the
/// logged-in technician's own (from his settings); with a therapist's id a customer page of the
/// tab that opened it.
class ServiceProjectView : public MySprite {
public:
    static constexpr const char* NO_PROJECTS_TEXT = "暂无项目";

    explicit ServiceProjectView(std::string technicianId = "");
    ~ServiceProjectView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    bool customerSide() const { return customerSide_; }

private:
    void load();
    void loaded(const Json& answer);

    std::string technicianId_;
    bool customerSide_;
    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Project>> list_;
};

} // namespace app
