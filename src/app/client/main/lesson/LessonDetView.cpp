/*
 * Loads one notice by its id into a page of the shared list artwork. `init` lays out the page with
 * an empty title and sends the request; `lessonCom` then fills in the title and the description.
 */
#include "app/client/main/lesson/LessonDetView.h"

#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

LessonDetView::LessonDetView(std::string id) : id_(std::move(id)) { name = "LessonDetView"; }

LessonDetView::~LessonDetView() = default;

void LessonDetView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    titleTxt_ = TitleBar::bind(*this, *page_, "").titleTxt;
    scroll_ = booking::listAboveTabBar(*page_);
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    urlLoad(api::notice_findById, {{"id", id_}}, &LessonDetView::lessonCom);
}

void LessonDetView::lessonCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    const auto lesson = rec::Notice::parse(rec::at(answer, "notice"));
    titleTxt_->setText(lesson.title);
    // Text and pictures go into the scrolled content from y = 0; the callback reaches back into
    // `scroll_` so the position can settle against the content's size.
    description_.start(scroll_->info(), 0, lesson.description, rec::kLessonDescriptionPictures,
                       [this] { scroll_->settleInside(); });
}

} // namespace app
