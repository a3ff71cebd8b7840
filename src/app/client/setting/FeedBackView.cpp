/*
 * Builds the feedback page and sends what was typed to the server. init sets up the field, its
 * prompt and the button; a tap runs send, which checks the login, then the text, and only then
 * makes the request. A good answer shows a notice and goes back, while a refused one leaves the
 * page and its text in place.
 */
#include "app/client/setting/FeedBackView.h"

#include "app/AllPages.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"

namespace app {

FeedBackView::FeedBackView() { name = "FeedBackView"; }

FeedBackView::~FeedBackView() = default;

void FeedBackView::init() {
    page_ = addChild(artwork::make("ClientFeedBackPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "意见反馈");
    contentTxt_ = page_->child<display::TextField>("contentTxt");
    contentTxt_->maxChars = MAX_CHARS;
    content_ = Placeholder::bind(*this, contentTxt_, PROMPT);
    comBtn_ = page_->child<display::DisplayObject>("comBtn");
    bindTap(comBtn_, [this] { send(); }, {.afterDrag = true});
}

void FeedBackView::send() {
    if (!Session::loggedIn()) return AllPages::addLogin();
    // Nothing written counts as the prompt, whether the field shows it or is empty.
    if (content_.blank()) return toast(EMPTY_TEXT);
    // The blank check above comes first because the field may be showing the prompt, which must
    // not be sent as feedback.
    urlLoad(api::feedbackInfo_add, {{"cId", Session::customerId()}, {"feedbackInfo", contentTxt_->text()}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toast(RETRY_TEXT);
                toast(SENT_TEXT);
                if (auto s = stack()) s->back(*this);
            },
            {}, {.control = comBtn_.get()});
}

} // namespace app
