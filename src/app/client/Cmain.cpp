/*
 * Builds the customer's shell and keeps the current tab, the bar's highlight and the current city
 * in step. init puts up the tabs and the bar, then asks for the city list. That answer fills the
 * city arrays in Globe, names the city on the home page and starts the location lookup, whose
 * result is matched against the same arrays. Bar taps and the two booking events all end in
 * selectTab. Tabs reached through the static references are locked at each use and skipped when
 * gone.
 */
#include "app/client/Cmain.h"

#include <spdlog/spdlog.h>

#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/ClientMain.h"
#include "app/client/ClientOrder.h"
#include "app/client/ClientSetting.h"
#include "app/client/account/ClientAccountView.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/order/ClientOrderView.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/location/BaiduLocationEvent.h"
#include "app/location/BaiduMapGetLocation.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"

namespace app {

namespace {

constexpr int kTabs = 4;
constexpr const char* kDefaultCity = "上海";

std::string tabControl(int n) { return "banner" + std::to_string(n); }

} // namespace

Cmain::Cmain() { name = "Cmain"; }

Cmain::~Cmain() = default;

// The fields are static, so they outlast a single shell object unless cleared here.
void Cmain::reset() {
    myBtns.reset();
    myMain = PageRef<ClientMain>();
    myOrder = PageRef<ClientOrder>();
    myAccount = PageRef<ClientAccount>();
    mySetting = PageRef<ClientSetting>();
}

void Cmain::init() {
    backable = false;
    // A new run forgets the favourite handed over in the last one.
    ClientMainView::resetSelection();

    if (auto* host = AllPages::host()) host->addBackGround();

    myBtns = artwork::make("ClientMainBtn");
    myBtns->name = "myBtns";

    auto main = std::make_shared<ClientMain>();
    auto order = std::make_shared<ClientOrder>();
    auto account = std::make_shared<ClientAccount>();
    auto setting = std::make_shared<ClientSetting>();
    myMain = main;
    myOrder = order;
    myAccount = account;
    mySetting = setting;
    // The order is the tab numbering: tab n sits at index n - 1 and answers to the control
    // "banner" + n.
    tabs_ = {main, order, account, setting};
    for (auto& tab : tabs_) addChild(tab);
    // Only home shows at start, and the others are hidden without a fade.
    for (size_t i = 1; i < tabs_.size(); ++i) tabs_[i]->hidePage();

    // The bar's artwork stands above its origin, on the bottom edge of the screen.
    myBtns->y = Globe::SCREEN_HEIGHT;
    // Added after the tabs, so the bar lies over their pages.
    addChild(myBtns);
    moveHighlight(1);
    listenOn(*myBtns, display::EventType::tap, [this](display::Event& e) { onBarTap(e); });

    listenRoot(Globe::COL_END, [this](display::Event&) {
        // The draft outlives the switch, so its mark is dropped here; otherwise the booking would
        // still count as begun from the favourites.
        if (auto main = myMain.lock(); main && main->draft()) main->draft()->fromFavourites = false;
        moveHighlight(3);
        // Hidden before selectTab runs, so the tab being left goes at once instead of fading.
        if (auto home = myMain.lock()) home->hidePage();
        selectTab(3);
    });
    listenRoot(Globe::COL_START, [this](display::Event&) {
        moveHighlight(1);
        if (auto account = myAccount.lock()) account->hidePage();
        selectTab(1);
    });

    askCities();
}

// The flag is cleared when a request starts and set only when it fails, so a refusal by the
// server, which reaches cityUrlCom, does not allow a retry.
void Cmain::askCities() {
    citiesUnreachable_ = false;
    urlLoad(api::city_findAll, {}, &Cmain::cityUrlCom, [this](const UrlFailure&) {
        citiesUnreachable_ = true;
        if (auto main = myMain.lock())
            if (auto home = main->home()) home->setCityText(NO_CITY_TEXT);
        toast(UNREACHABLE_TEXT);
    });
}

bool Cmain::retryCities() {
    // Since askCities clears the flag, a second call while the request is still running returns
    // false and sends nothing twice.
    if (!citiesUnreachable_ || hasLeft()) return false;
    askCities();
    if (auto main = myMain.lock())
        if (auto home = main->home()) home->retryBanner();
    return true;
}

void Cmain::showPage() { retryCities(); }

void Cmain::onBarTap(display::Event& e) {
    // Not filtered for drags: a drag that ends on a tab control switches tabs.
    for (int n = 1; n <= kTabs; ++n) {
        if (isWithin(e.target, myBtns->find(tabControl(n)))) {
            selectTab(n);
            return;
        }
    }
}

// Moves only the marks on the bar, not the tabs: for n = 3 the mask takes the x of banner3 and the
// clip stops at state 3. Artwork parts that are not found are skipped.
void Cmain::moveHighlight(int n) {
    if (auto control = myBtns->find(tabControl(n)))
        if (auto mask = myBtns->find("btnMask")) mask->x = control->x;
    if (auto clip = myBtns->childOrNull<display::Clip>("btnMask2")) clip->gotoAndStop(n);
}

void Cmain::selectTab(int n) {
    if (n < 1 || n > kTabs) return;
    moveHighlight(n);
    current_ = n;
    // Every tab is told its state, not just the two that change: with n = 2, index 1 is shown and
    // 0, 2 and 3 are hidden.
    for (int i = 1; i <= kTabs; ++i) tabs_[static_cast<size_t>(i - 1)]->changeVisible(i == n);
    // The bar shows as the top page of the tab now current asks.
    if (auto* tab = dynamic_cast<ClientTab*>(tabs_[static_cast<size_t>(n - 1)].get()))
        if (auto top = tab->nav->topPage(); top && myBtns) myBtns->visible = top->tabBar;
}

// A refusal returns before the arrays are cleared, so the cities of an earlier answer stay usable.
void Cmain::cityUrlCom(const Json& answer) {
    if (!rec::ok(answer)) {
        spdlog::debug("city list refused: {}", rec::text(answer, "cause"));
        return;
    }
    Globe::CITY_ARR.clear();
    Globe::CITY_ID_ARR.clear();
    for (const auto& city : rec::parseList<rec::City>(rec::list(answer, "cityList"))) {
        // The default city is picked by name because its id is known only from the answer. If it
        // is not in the list, the current city stays as it was.
        if (city.name == kDefaultCity) {
            Globe::CUR_CITY_ID = city.id;
            Globe::CUR_CITY = city.name;
        }
        // Both arrays grow together: a name and its id share one index, which matchCity relies on.
        Globe::CITY_ARR.push_back(city.name);
        Globe::CITY_ID_ARR.push_back(city.id);
    }
    if (auto main = myMain.lock())
        if (auto home = main->home()) home->setCityText(Globe::CUR_CITY.empty() ? kDefaultCity : Globe::CUR_CITY);
    // Started only now because matchCity needs the filled arrays.
    startLocation();
}

void Cmain::startLocation() {
    // Held in a member so the lookup outlives this call; a later start replaces it.
    myLocation_ = std::make_shared<BaiduMapGetLocation>();
    myLocation_->addListener(BaiduLocationEvent::COMPLETE,
                             [](display::Event& e) { matchCity(static_cast<BaiduLocationEvent&>(e).location); });
    myLocation_->startLocation();
}

void Cmain::matchCity(const Json& geocoded) {
    const std::string located = rec::text(geocoded, "result.addressComponent.city");
    // Matching is by substring: a located "上海市" contains the served name "上海" and selects it. An
    // empty located text matches nothing.
    for (size_t i = 0; i < Globe::CITY_ARR.size() && i < Globe::CITY_ID_ARR.size(); ++i) {
        const auto& cityName = Globe::CITY_ARR[i];
        // An empty name would occur in every text.
        if (cityName.empty() || located.find(cityName) == std::string::npos) continue;
        Globe::CUR_CITY_ID = Globe::CITY_ID_ARR[i];
        Globe::CUR_CITY = cityName;
        if (auto main = myMain.lock())
            if (auto home = main->home()) home->setCityText(cityName);
    }
}

void Cmain::loginFn() {
    if (auto order = myOrder.lock())
        if (auto list = order->list()) list->refreshAll();
    if (auto account = myAccount.lock())
        if (auto view = account->view()) view->loginFn();
}

void Cmain::logoutFn() {
    // Every page that shows the last customer's data goes, in every tab, so the next customer
    // can act on none of it (an order detail left open).
    for (auto& tab : tabs_)
        if (auto t = std::dynamic_pointer_cast<ClientTab>(tab)) t->closePages();
    if (auto order = myOrder.lock())
        if (auto list = order->list()) list->clearnAll();
    if (auto account = myAccount.lock())
        if (auto view = account->view()) view->logoutFn();
}

} // namespace app
