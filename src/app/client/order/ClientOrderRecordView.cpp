/*
 * Lets a customer rate a finished order's technician. init builds the page under its cover and
 * asks the server for an existing review; the answer either opens the form or fills it in and
 * locks it. Taps on the hearts store scores, submit sends them with the comment, and a success
 * locks the page and pushes the back event. The mode is the shared state: scores change only while
 * it is editable.
 */
#include "app/client/order/ClientOrderRecordView.h"

#include <algorithm>
#include <cmath>

#include "app/AllPages.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Stage.h"

namespace app {

namespace {

// The answer's fields for the three scales, in the order of the page's groups.

} // namespace

ClientOrderRecordView::ClientOrderRecordView(std::string technicianId, std::string orderId)
    : technicianId_(std::move(technicianId)), orderId_(std::move(orderId)) {
    name = "ClientOrderRecordView";
}

ClientOrderRecordView::~ClientOrderRecordView() = default;

void ClientOrderRecordView::init() {
    page_ = addChild(artwork::make("ClientOrderRecordPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, TITLE);
    for (int s = 0; s < 3; ++s) {
        auto& scale = scales_[s];
        scale.group = page_->child<display::Sprite>("heart" + std::to_string(s + 1));
        for (int k = 0; k < 5; ++k) scale.marks[k] = scale.group->child<display::Clip>("heart" + std::to_string(k));
        service::fillHearts(*scale.group, 0);
    }
    contentTxt_ = page_->child<display::TextField>("contentTxt");
    contentTxt_->maxChars = MAX_CHARS;
    comment_ = Placeholder::bind(*this, contentTxt_, PLACEHOLDER);
    comBtn_ = page_->child<display::DisplayObject>("comBtn");
    coverMc_ = page_->child<display::DisplayObject>("coverMc");
    setMode(Mode::checking);

    // The button shows while checking too, but no score can be set before the mode is editable, so
    // submit then stops at its first toast.
    bindTap(comBtn_, [this] {
        if (comBtn_->visible) submit();
    });
    // Marks count from 0, so a tap on mark 2 fills three hearts and stores "3". The captured scale
    // is an element of the member array, so the reference lives as long as the page.
    for (auto& scale : scales_)
        for (int k = 0; k < 5; ++k)
            bindTap(scale.marks[k], [this, &scale, k] {
                if (mode_ != Mode::editable) return;
                service::fillHearts(*scale.group, k + 1);
                scale.score = std::to_string(k + 1);
            });
    checkReview();
}

void ClientOrderRecordView::setMode(Mode m) {
    mode_ = m;
    coverMc_->visible = m != Mode::editable;
    if (m == Mode::readOnly) {
        comBtn_->visible = false;
        // A focused comment would still take typing under the cover.
        if (auto* s = stage(); s && contentTxt_->hasFocus()) s->setFocus(nullptr);
    }
}

// ---- the review check ----

void ClientOrderRecordView::checkReview() {
    urlLoad(api::comment_findCommentByOrderformId, {{"orderformId", orderId_}}, &ClientOrderRecordView::reviewCom);
}

int ClientOrderRecordView::filledMarks(std::optional<double> rating) {
    // Every mark whose index lies below the value: 2.5 fills three; no number fills none.
    return static_cast<int>(std::ceil(std::clamp(rating.value_or(0), 0.0, 5.0)));
}

// A failed answer leaves the mode at checking, so the cover stays. An existing review fills hearts
// and text but not the score strings, which stay empty.
void ClientOrderRecordView::reviewCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    const auto review = rec::Review::ofCheck(answer);
    if (!review) return setMode(Mode::editable);
    comment_.setText(review->text);
    const std::optional<double> ratings[] = {review->credit, review->major, review->timeKeeping};
    for (int s = 0; s < 3; ++s) service::fillHearts(*scales_[s].group, filledMarks(ratings[s]));
    setMode(Mode::readOnly);
}

// ---- ratings and submitting ----

void ClientOrderRecordView::submit() {
    // Only the first gap found is named. The login comes after these checks, so an incomplete form
    // gets its toast even when nobody is logged in.
    if (score(1).empty()) return toast(NO_CREDIT_TEXT);
    if (score(2).empty()) return toast(NO_MAJOR_TEXT);
    if (score(3).empty()) return toast(NO_TIME_TEXT);
    if (comment_.blank()) return toast(NO_COMMENT_TEXT);
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::comment_add,
            {{"cId", Session::customerId()},
             {"tId", technicianId_},
             {"orderformId", orderId_},
             {"comment", contentTxt_->text()},
             {"credit", score(1)},
             {"major", score(2)},
             {"timeKeeping", score(3)}},
            &ClientOrderRecordView::submitted, {}, {.control = comBtn_.get()});
}

void ClientOrderRecordView::submitted(const Json& answer) {
    // A refused review keeps the mode editable, with scores and text in place for another try.
    if (!rec::ok(answer)) return toastCause(answer);
    setMode(Mode::readOnly);
    toast(SUBMITTED_TEXT);
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
}

} // namespace app
