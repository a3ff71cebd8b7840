/*
 * Shows a technician's three scores as text and hearts above a scrolling list of customers'
 * comments. Loading is a chain: load asks for the comments, commentsLoaded fills the rows, starts
 * their head pictures and then asks for the averages, and scoresLoaded writes those into the head
 * of the page. Until the averages arrive, the scores stand as init left them, without a value.
 */
#include "app/service/ServiceScoreView.h"

#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/service/CustomerSide.h"
#include "app/service/ServiceFormat.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

// customerSide_ is set from the stored id here, before init can replace an empty id with the
// logged-in technician's.
ServiceScoreView::ServiceScoreView(std::string technicianId)
    : technicianId_(std::move(technicianId)), customerSide_(!technicianId_.empty()) {
    name = "ServiceScoreView";
}
ServiceScoreView::~ServiceScoreView() = default;

void ServiceScoreView::init() {
    if (customerSide_)
        CustomerSide::join(*this);
    else
        clientBol = false;
    if (technicianId_.empty()) technicianId_ = Session::technicianId();
    page_ = addChild(artwork::make("ServiceScorePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "评价");
    for (int aspect = 1; aspect <= 3; ++aspect) showScore(aspect, std::nullopt);

    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"),
                                           page_->child<display::Sprite>("info"));
    // The mask reaches from its own top to the bottom of the screen: with a height of 1000 and a
    // top at 88 it gets 912.
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop());
    scroll_->layout();
    list_ = std::make_unique<RowList<rec::Review>>(
        *this, *scroll_, RowList<rec::Review>::Options{"ServiceScoreBar", "comment", NO_COMMENTS_TEXT},
        [](display::Sprite& row, const rec::Review& r) {
            row.child<display::TextField>("nameTxt")->setText(ServiceFormat::maskedPhone(r.customerPhone));
            auto det = row.child<display::TextField>("detTxt");
            // Laid out in a tall box first, then as tall as its lines: the row grows with them.
            det->setBoxSize(det->boxWidth(), 1000);
            det->setText(r.text);
            // numLines is read after the text is set at the final width. Two lines give 2 * 29 + 4
            // = 62, and the cover below then becomes 96 + 62 = 158 high.
            det->setBoxSize(det->boxWidth(), det->numLines() * LINE_HEIGHT + 4);
            // Keeps the part before the 'T': "2020-01-02T10:00" shows as "2020-01-02". Without a
            // 'T', find gives npos and the whole string stays.
            row.child<display::TextField>("timeTxt")->setText(r.time.substr(0, r.time.find('T')));
            row.child<display::DisplayObject>("coverMc")->setHeight(96 + det->boxHeight());
        });
    load();
}

void ServiceScoreView::load() {
    urlLoad(api::comment_findCommentByTechnicianId, {{"tId", technicianId_}}, &ServiceScoreView::commentsLoaded,
            [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

void ServiceScoreView::commentsLoaded(const Json& answer) {
    if (!rec::ok(answer)) return;
    list_->show(rec::parseList<rec::Review>(rec::list(answer, "comments")));
    // Taken from the list's own records after show, with one entry per record even if its photo is
    // empty, so that photos and rows keep the same order.
    std::vector<std::string> photos;
    for (const auto& r : list_->records()) photos.push_back(r.customerPhoto);
    pictures_.start(photos, PictureStrip::intoRows(list_->rows(), "headMc", 80));
    urlLoad(api::comment_queryAppraise, {{"tId", technicianId_}}, &ServiceScoreView::scoresLoaded);
}

void ServiceScoreView::scoresLoaded(const Json& answer) {
    if (!rec::ok(answer)) return;
    // The averages come in the shape of a review, so the same parser reads them; only the three
    // scores are used.
    const auto scores = rec::Review::parse(rec::at(answer, "comment"));
    showScore(1, scores.credit);
    showScore(2, scores.major);
    showScore(3, scores.timeKeeping);
}

void ServiceScoreView::showScore(int aspect, std::optional<double> value) {
    const auto n = std::to_string(aspect);
    page_->child<display::TextField>("heartTxt" + n)->setText(ServiceFormat::scoreText(value));
    const int filled = ServiceFormat::filledHearts(value);
    auto group = page_->child<display::Sprite>("heart" + n);
    // Aspects count from 1 but the hearts in a group from 0. With filled = 4, heart0 to heart3
    // stop at frame 3 and heart4 at frame 1.
    for (int i = 0; i < 5; ++i)
        group->child<display::Clip>("heart" + std::to_string(i))->gotoAndStop(i < filled ? 3 : 1);
}

} // namespace app
