/*
 * Shows one project with its durations and prices, and writes the customer's choices into the
 * booking draft shared with the other pages. The project answer starts the request for durations,
 * whose answer chooses the first one and asks for the favourite mark. In a booking by project a
 * picker over two wheels sets the start, which reaches the draft only when it is confirmed. The
 * main button checks these choices and then moves on by the draft's mode; going back takes the
 * option out of the draft again.
 */
#include "app/client/main/project/ClientProjectDetView.h"

#include "app/client/FavouriteHeart.h"

#include <fmt/format.h>

#include "app/AllPages.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/BookingTime.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"

namespace app {

namespace {

constexpr display::Color kGreen = 0xFF0ABB64;
constexpr display::Color kText = 0xFF333333;
/// The header picture's place at the top of the content.
constexpr double kHeadWidth = 640;
constexpr double kHeadHeight = 360;

} // namespace

ClientProjectDetView::ClientProjectDetView(BookingDraftPtr draft, std::string proId, std::string proName)
    : draft_(std::move(draft)), proId_(std::move(proId)) {
    name = "ClientProjectDetView";
    tabBar = false;
    // The name goes through the draft because `init` takes the page title from there; `mainButton`
    // later replaces it with the name in the loaded record.
    draft_->projectName = std::move(proName);
}

ClientProjectDetView::~ClientProjectDetView() = default;

std::string ClientProjectDetView::dayLabel(const CivilDay& day) {
    return fmt::format("{}月{}日 {}", day.month, day.day, booking::weekdayName(day.weekday()));
}

void ClientProjectDetView::init() {
    page_ = addChild(artwork::make("ClientProjectDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, draft_->projectName);
    info_ = page_->child<display::Sprite>("info");
    headMc_ = page_->child<display::Sprite>("info.headMc");
    timesMc_ = page_->child<display::Sprite>("info.timesMc");
    descMc_ = page_->child<display::Sprite>("info.descMc");
    favBtn_ = page_->child<display::Clip>("info.favBtn");
    priceTxt_ = page_->child<display::TextField>("info.priceTxt");
    timeShowMc_ = page_->child<display::Sprite>("timeShowMc");
    btn2_ = page_->child<display::DisplayObject>("btn2");
    selMc_ = page_->child<display::Sprite>("selMc");
    canBtn_ = selMc_->child<display::DisplayObject>("sheet.canBtn");
    comBtn_ = selMc_->child<display::DisplayObject>("sheet.comBtn");

    // 1. The picker is out of sight.
    selMc_->visible = false;

    // 2. The main button stands at the bottom; in a booking by project the time bar above it.
    const double screen = Globe::SCREEN_HEIGHT;
    // Placed from the bottom up: the time bar is measured from this button, and the scroll mask
    // below from whichever of the two is higher. With a screen of 1000 and a button 80 high, the
    // button stands at 896 and a bar 60 high at 812.
    btn2_->y = screen - btn2_->height() - 24;
    const bool byProject = draft_->byProject();
    timeShowMc_->visible = byProject;
    timeShowMc_->y = btn2_->y - 24 - timeShowMc_->height();
    // A start left from an earlier visit is dropped, so `mainButton` insists on a newly confirmed
    // one.
    if (byProject) draft_->start.clear();
    timeShowMc_->child<display::TextField>("txt")->setText(CHOOSE_TIME_TEXT);
    // The dash also serves as a mark: `mainButton` reads it as "no duration chosen yet".
    priceTxt_->setText("-");
    selMc_->child<display::Sprite>("sheet")->y = screen - selMc_->child<display::Sprite>("sheet")->height();

    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"), info_);
    const double bottom = byProject ? timeShowMc_->y : btn2_->y - 24;
    // The mask's height is the distance from its own top to the lowest free line, so the content
    // never scrolls under the bar or the button.
    scroll_->setMaskHeight(bottom - scroll_->maskTop());
    scroll_->layout();

    // 3. The day list and both wheels, resting on their second rows.
    days_ = booking::startDays(localNow());
    // Tomorrow stays the first choice when last night still leads the list.
    if (days_.front() != localNow().date) ++curTime1;
    std::vector<std::string> dayLabels, dayCodes, times;
    // Labels and codes are added in the order of `days_`, so the day wheel's index can be used
    // directly as an index into `days_`.
    for (const auto& d : days_) {
        dayLabels.push_back(dayLabel(d));
        dayCodes.push_back(booking::shortDate(d));
    }
    std::vector<std::string> codes;
    for (int i = 0; i < booking::kStarts; ++i) {
        times.push_back(booking::startLabel(i));
        codes.push_back(booking::startText(i));
    }
    auto panel = selMc_->child<display::Sprite>("sheet.selMc");
    // `curTime1` is 1 by default, the second row; when the list leads with a day other than today
    // it has become 2, and the wheel rests on the third.
    day_.build(panel->child<display::Sprite>("dayMcBlack"), panel->child<display::Sprite>("dayMcGreen"), dayLabels,
               dayCodes, curTime1);
    time_.build(panel->child<display::Sprite>("timeMcBlack"), panel->child<display::Sprite>("timeMcGreen"), times,
                codes, curTime2);
    day_.attach(*this, [this] { dayReleased(); });
    time_.attach(*this, [this] { timeReleased(); });

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    // `timesCom` asks for the mark only when someone is logged in, so a login made while the page
    // is open has to ask for it here.
    listenRoot(Globe::LOGIN_COM, [this](display::Event&) { askCollected(); });

    urlLoad(api::projectkk_findById, {{"id", proId_}}, &ClientProjectDetView::projectCom);
}

// ---- loading chain ----

void ClientProjectDetView::projectCom(const Json& answer) {
    // A refused answer ends the chain: no durations are requested, the price stays a dash and the
    // main button goes no further.
    if (!rec::ok(answer)) return;
    project_ = rec::Project::parse(rec::at(answer, "project"));
    // No durations are there yet, so this leaves room for one row of them: the description starts
    // 76 + 24 = 100 below the top of `timesMc_`.
    placeDescription();
    description_.start(descMc_, 0, project_.description, rec::kProjectDescriptionPictures);
    draft_->picture = project_.picture;
    // Sent only now because `timesCom` stores the durations inside `project_`, which the parse
    // above replaces as a whole.
    urlLoad(api::project_pageQueryByPkId, {{"pkId", proId_}, {"rows", "20"}, {"page", "1"}},
            &ClientProjectDetView::timesCom);
    picLoad(project_.smallPicture, [this](const display::BitmapPtr& picture) {
        headMc_->addChild(PictureStrip::cover(picture, kHeadWidth, kHeadHeight));
    });
}

void ClientProjectDetView::timesCom(const Json& answer) {
    if (rec::ok(answer)) {
        // Old tiles and their list go together, so a repeated answer replaces the durations and
        // index k means the same in `options_` and `project_.options`.
        timesMc_->removeChildren();
        options_.clear();
        project_.options = rec::parseList<rec::ProjectOption>(rec::rows(answer));
        for (const auto& r : project_.options) {
            auto option = artwork::make("ProjectTimeMc");
            const auto k = options_.size();
            option->name = "option" + std::to_string(k);
            // Four tiles fill a row. For k = 5 the column is 5 % 4 = 1 and the row 5 / 4 = 1,
            // which gives x = 146 and y = 76.
            option->x = static_cast<double>(k % OPTIONS_PER_ROW) * OPTION_STEP_X;
            option->y = static_cast<double>(k / OPTIONS_PER_ROW) * OPTION_STEP_Y;
            option->child<display::TextField>("txt")->setText(r.minutes + " min");
            option->child<display::TextField>("timeTxt")->setText(r.minutes);
            option->child<display::TextField>("priceTxt")->setText(r.priceText);
            option->child<display::TextField>("idTxt")->setText(r.id);
            timesMc_->addChild(option);
            options_.push_back(option);
        }
        // Placed again now that the tiles give `timesMc_` its real height.
        placeDescription();
        // The first duration is chosen in advance, so the price and the draft are filled without a
        // tap. An empty list leaves the dash in place.
        if (!options_.empty()) chooseOption(0);
    }
    // Asked even when the durations were refused, since the mark doesn't depend on them.
    if (Globe::loggedIn()) askCollected();
}

void ClientProjectDetView::askCollected() { favourite::ask(*this, favBtn_, favourite::Of::project, proId_); }

void ClientProjectDetView::placeDescription() {
    // The description follows the durations, however many rows of them there are.
    const double optionsBottom = timesMc_->y + (options_.empty() ? OPTION_STEP_Y : timesMc_->height());
    descMc_->y = optionsBottom + 24;
}

// ---- durations ----

void ClientProjectDetView::chooseOption(size_t k) {
    if (k >= project_.options.size()) return;
    for (size_t i = 0; i < options_.size(); ++i) {
        auto& o = options_[i];
        o->child<display::Clip>("bg")->gotoAndStop(i == k ? 2 : 1);
        o->child<display::TextField>("txt")->setColor(i == k ? kGreen : kText);
    }
    const auto& o = project_.options[k];
    priceTxt_->setText("￥ " + o.priceText);
    // The draft follows each choice at once, so the main button needs to copy only the project's
    // name.
    draft_->optionId = o.id;
    draft_->minutes = o.minutes;
    draft_->price = o.priceText;
}

// ---- picker ----

void ClientProjectDetView::dayReleased() {
    curTime1 = day_.index();
    // Recounted from nothing each time: only the chosen day's own too-soon rows are hidden.
    const auto& day = days_.at(static_cast<size_t>(curTime1));
    tempTimeNum = booking::tooSoonRows(day, localNow());
    // This can move the time wheel, so its index is read only afterwards. With 5 rows too soon and
    // the wheel on row 1, it goes to row 5 and `curTime2` becomes 5. A day with none too soon
    // passes 0, which shows every row again.
    time_.setFirst(tempTimeNum);
    curTime2 = time_.index();
}

void ClientProjectDetView::timeReleased() { curTime2 = time_.index(); }

// Turns the wheels' rows into the booking's start. Until this runs, turning the wheels changes
// neither the time bar nor the draft.
void ClientProjectDetView::commit() {
    const auto& day = days_.at(static_cast<size_t>(curTime1));
    const auto text = booking::startText(curTime2);
    // The bar names the day picked on the wheel, while the draft below gets the date that
    // `startDay` works out for the row.
    timeShowMc_->child<display::TextField>("txt")->setText(dayLabel(day) + " / " + booking::startLabel(curTime2) +
                                                           " >");
    // The rows after midnight are the night after the chosen day.
    draft_->start = booking::shortDate(booking::startDay(day, curTime2)) + " " + text;
    // The picked day and row are kept as they were, not the worked-out date, because `tooSoon`
    // takes this pair when the main button is pressed.
    chosen_ = std::make_pair(day, curTime2);
}

// ---- taps ----

void ClientProjectDetView::onTap(display::Event& e) {
    const auto* t = e.target;
    // While the picker is open it takes every tap; one outside its two controls does nothing and
    // doesn't reach the page beneath.
    if (selMc_->visible) {
        // The wheels are dragged, so the picker's two controls are not filtered for drags.
        if (isWithin(t, canBtn_)) {
            // Cancelling only hides the picker. The wheels stay where they were turned to, and an
            // earlier confirmed start remains in the draft.
            selMc_->visible = false;
        } else if (isWithin(t, comBtn_)) {
            selMc_->visible = false;
            commit();
        }
        return;
    }
    // From here on a tap that ended a drag is ignored, so scrolling the page can't choose a
    // duration or press a button.
    if (isDrag()) return;
    if (isWithin(t, timeShowMc_)) {
        selMc_->visible = true;
        return;
    }
    for (size_t k = 0; k < options_.size(); ++k) {
        if (!isWithin(t, options_[k])) continue;
        // A single duration was already chosen when the answer came, so a tap on it changes
        // nothing.
        if (options_.size() > 1) chooseOption(k);
        return;
    }
    if (hits(t, favBtn_))
        favourite();
    else if (hits(t, btn2_))
        mainButton();
}

void ClientProjectDetView::favourite() { favourite::toggle(*this, favBtn_, favourite::Of::project, proId_); }

void ClientProjectDetView::mainButton() {
    // The checks run in the order the page is filled in: duration first, then the start where the
    // time bar is shown.
    if (priceTxt_->text() == "-") return toast(NO_DURATION_TEXT);
    if (timeShowMc_->visible && draft_->start.empty()) return toast(NO_TIME_TEXT);
    // Checked again at the press, because time passes while the page is open: a start that was
    // early enough when confirmed may be too soon by now.
    if (draft_->byProject() && chosen_ && booking::tooSoon(chosen_->first, chosen_->second, localNow()))
        return toast(booking::TOO_SOON_TEXT);
    draft_->projectName = project_.name;
    auto nav = stack();
    if (!nav) return;
    if (draft_->byProject()) {
        // The minutes are kept as text; `atoi` gives 0 when the text doesn't begin with a number.
        nav->push(std::make_shared<OrderServiceView>(draft_, proId_, std::atoi(draft_->minutes.c_str())));
    } else if (draft_->byTechnician()) {
        // Without a login this page pushes nothing. The draft already holds the choices, so they
        // are still there for the next press.
        if (!Globe::loggedIn()) return AllPages::addLogin();
        nav->push(std::make_shared<AppointmentView>(draft_));
    } else {
        // On call: the project goes to the on-call page, the catalogue closes behind this page,
        // which then goes back to it.
        if (auto taker = nav->find<ProjectTaker>())
            taker->showPro({{"name", project_.name}}, draft_->minutes, draft_->price, draft_->optionId, draft_->price);
        // The values are handed over before anything closes, because `backClick` makes the draft
        // forget the option. `this` is passed along so that this page can stay until the back
        // event below.
        if (auto catalogue = nav->find<OrderProjectFirstView>()) nav->closeFlow(*catalogue, this);
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
    }
}

void ClientProjectDetView::backClick() {
    auto nav = stack();
    if (!nav || !nav->answersBack(*this)) return;
    // A booking begun from a favourite project ends here: the shell returns to the account tab.
    const bool ends = draft_->fromFavourites && nav->flowStart().get() == this;
    // The draft outlives this page, so what was chosen here is taken out of it. The start is kept
    // for a booking from the favourites and for the modes that don't set it here.
    draft_->forgetOption();
    if (draft_->byProject() && !draft_->fromFavourites) draft_->start.clear();
    nav->back();
    // `ends` was worked out before `back()`, while this page was still on the stack; after that
    // call only the local value is used.
    if (ends) orvessa::pushBackEvent(Globe::COL_END);
}

} // namespace app
