/*
 * A page bound to one notice id, which it keeps for its whole life and uses for its single
 * request.
 */
#pragma once

#include <memory>
#include <string>

#include "app/client/main/DescriptionLayout.h"
#include "app/kit/MySprite.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// One lesson: its text and pictures in the order its markup gives.
class LessonDetView : public MySprite {
public:
    explicit LessonDetView(std::string id);
    ~LessonDetView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    const std::string& lessonId() const { return id_; }
    const DescriptionLayout& description() const { return description_; }

private:
    void lessonCom(const Json& answer);

    std::string id_;
    display::SpritePtr page_;
    display::TextFieldPtr titleTxt_;
    std::unique_ptr<ScrollArea> scroll_;
    // Declared after `scroll_`, so it is destroyed first: the callback given to its `start` uses
    // the scroll area.
    DescriptionLayout description_{*this};
};

} // namespace app
