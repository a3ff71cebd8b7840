#pragma once

#include <memory>
#include <string>

#include "app/client/main/DescriptionLayout.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/Clip.h"

namespace app {

class ScrollArea;

/// A favourite project: its header picture and description, the favourite mark, and the button
/// that books the project in the home tab. No durations, prices or times here.
class ClientCollectProView : public MySprite {
public:
    /// The header picture's place at the top of the content.
    static constexpr double HEAD_WIDTH = 640;
    static constexpr double HEAD_HEIGHT = 360;
    static constexpr const char* BOOK_TEXT = "立即预约";

    ClientCollectProView(std::string proId, std::string proName);
    ~ClientCollectProView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    const rec::Project& project() const { return project_; }
    const DescriptionLayout& description() const { return description_; }

private:
    void projectCom(const Json& answer);
    void askCollected();
    void favourite();
    void book();

    std::string proId_, proName_;
    rec::Project project_;
    display::SpritePtr page_, info_, headMc_, descMc_;
    display::SpritePtr btn2_;
    display::ClipPtr favBtn_;
    std::unique_ptr<ScrollArea> scroll_;
    DescriptionLayout description_{*this};
};

} // namespace app
