#pragma once

#include <memory>

#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The beauty lessons the operator publishes, opened from the home page; a row opens its lesson.
class LessonListView : public MySprite {
public:
    static constexpr const char* TITLE = "Sorvia养成记";
    static constexpr const char* EMPTY_TEXT = "暂无课程";
    /// The list picture's width in its row.
    static constexpr double PICTURE_WIDTH = 140;

    LessonListView();
    ~LessonListView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    void load();
    const std::vector<rec::Notice>& records() const { return list_->records(); }

private:
    void listCom(const Json& answer);

    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Notice>> list_;
    PictureStrip pictures_{*this};
};

} // namespace app
