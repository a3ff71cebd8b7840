/*
 * Prepares canned server answers and a settable clock so that booking tests can drive the shell as
 * a customer would. The answer functions register replies by endpoint or picture name and have to
 * run before the step that sends the request; the constructor and useStage already cover the city
 * list, the banner and the time. openProjectDetail and pickTime then walk the pages with taps and
 * drags, waiting for each page transition, while openAppointmentPage skips the walk and fills a
 * draft by hand.
 */
#include "BookingFixture.h"

#include "app/AttView.h"
#include "app/client/main/TimeWheel.h"
#include "app/client/main/project/ClientProjectDetView.h"

namespace apptest {

using namespace app;

BookingFixture::BookingFixture() {
    answerCities(cities({{"sh", "上海"}}));
    answerBanner(Json::array());
    setNow(10, 0);
}

// Repeats the constructor's answers after makeStage, so a test with another screen size begins
// from the same city, empty banner and 10:00.
void BookingFixture::useStage(int w, int hgt) {
    makeStage(w, hgt);
    answerCities(cities({{"sh", "上海"}}));
    answerBanner(Json::array());
    setNow(10, 0);
}

void BookingFixture::setNow(int hour, int minute, CivilDay day) {
    now_ = {day, hour, minute};
    // The lambda reads now_ at each call, so a later setNow also moves the clock for pages already
    // open. It holds `this` and must not be called once the fixture is gone.
    services().localTime = [this] { return now_; };
}

void BookingFixture::start() {
    openShell();
    // Without a location sensor the shell's lookup tells the customer so; let the notice go.
    advance(AttView::HIDE_MS);
    // Written after the shell's own lookup is over; later searches carry these values, for example
    // latitude "31.23".
    Globe::LOC_X = 121.47;
    Globe::LOC_Y = 31.23;
}

void BookingFixture::answerKinds(int count) {
    // Row 1 gets an empty picture, so a count above 1 also covers a kind without one.
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", "k" + std::to_string(i)},
                        {"name", "种类" + std::to_string(i)},
                        {"picture", i == 1 ? "" : "images/kind" + std::to_string(i) + ".jpg"}});
    http->on(api::kind_pageQuery).json({{"message", "1"}, {"pagination", {{"rows", rows}}}});
    for (int i = 0; i < count; ++i) http->on("kind" + std::to_string(i) + ".jpg").body(jpegOf(276, 180));
}

void BookingFixture::answerProjects() {
    http->on(api::projectkk_pageQueryByKindId)
        .json({{"message", "1"},
               {"pagination",
                {{"rows", Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", "images/p7.jpg"}},
                                       {{"id", "8"}, {"name", "精油SPA"}, {"weipic", ""}}})}}}});
    http->on("p7.jpg").body(jpegOf(640, 360));
}

void BookingFixture::answerProject(const std::string& description, int durations) {
    http->on(api::projectkk_findById)
        .json({{"message", "1"},
               {"project",
                {{"name", "中式推拿"},
                 {"descriptionText", description},
                 {"picture", "images/big7.jpg"},
                 {"weipic", "images/p7.jpg"}}}});
    http->on("p7.jpg").body(jpegOf(640, 360));
    Json rows = Json::array();
    // `durations` indexes both arrays, so it has to stay within 0 to 3. With 2 the rows are o0 (60
    // minutes, 198) and o1 (90 minutes, 288); time is sent as text, price as a number.
    const int minutes[] = {60, 90, 120};
    const int prices[] = {198, 288, 368};
    for (int i = 0; i < durations; ++i)
        rows.push_back({{"id", "o" + std::to_string(i)}, {"time", std::to_string(minutes[i])}, {"price", prices[i]}});
    http->on(api::project_pageQueryByPkId).json({{"message", "1"}, {"pagination", {{"rows", rows}}}});
}

// One list answers both searches in their different shapes: a booking by project reads
// `technicians`, a booking by technician reads `pagination.rows`.
void BookingFixture::answerTechnicians(const Json& list) {
    http->on(api::technician_findTechnicianByProjectkkAndDatetime).json({{"message", "1"}, {"technicians", list}});
    http->on(api::technician_findTechnicianByProjectkk).json({{"message", "1"}, {"pagination", {{"rows", list}}}});
}

BookingFixture::Json BookingFixture::technician(const char* id, const char* name, Json stars, Json orders,
                                                Json distance) {
    return {{"id", id},           {"name", name},         {"photo", ""},
            {"starLevel", stars}, {"orderCount", orders}, {"distance", distance}};
}

// Call start() first, since the main view comes from a weak pointer and is used straight away. The
// draft is filled before the page is built from it.
std::shared_ptr<AppointmentView> BookingFixture::openAppointmentPage(const std::string& startAt,
                                                                     const std::string& picture) {
    auto main = Cmain::myMain.lock();
    auto d = main->startDraft(BookingDraft::Mode::byProject);
    d->optionId = "o0";
    d->projectName = "中式推拿";
    d->minutes = "60";
    d->price = "198";
    d->technicianId = "t1";
    d->technicianName = "李静";
    d->technicianPhone = "13900001111";
    d->start = startAt;
    d->picture = picture;
    return main->nav->push(std::make_shared<AppointmentView>(d));
}

std::shared_ptr<NavStack> BookingFixture::homeStack() const { return Cmain::myMain.lock()->nav; }

// The last tap opens the page that asks for the project itself, so a test registers answerProject
// before calling this.
void BookingFixture::openProjectDetail() {
    answerKinds(2);
    answerProjects();
    start();
    tapOn("btn1");
    passTransition();
    tapOn("kind0");
    passTransition();
    tapOn("project0");
    passTransition();
}

void BookingFixture::pickTime(int dayRows, int timeRows) {
    tapOn("timeShowMc");
    auto page = homeStack()->find<ClientProjectDetView>();
    if (dayRows != 0) {
        // The drag starts on the selected row and goes up by one ROW_HEIGHT per row, so 2 moves
        // two days later and -1 one day back. Zero leaves the day the page proposes.
        auto at = centreOf(h().find("dayMcGreen.row" + std::to_string(page->dayWheel().index())));
        drag(at, 0, -TimeWheel::ROW_HEIGHT * dayRows, 6);
        passTransition();
    }
    if (timeRows != 0) {
        // Looked up after the day drag has ended, so the index is current even if the new day
        // moved the time.
        auto at = centreOf(h().find("timeMcGreen.row" + std::to_string(page->timeWheel().index())));
        drag(at, 0, -TimeWheel::ROW_HEIGHT * timeRows, 6);
        passTransition();
    }
    tapOn("comBtn");
}

} // namespace apptest
