#include "ClientFixture.h"

#include "app/AllPages.h"

namespace apptest {

using namespace app;

namespace {

/// Opens the customer shell at once, as the opening screen does when it leaves.
class HandOver : public MySprite {
public:
    void init() override {
        inNum = 0;
        services().loop->post([] { orvessa::root()->myAll->addCView(); });
    }
};

} // namespace

ClientFixture::ClientFixture() : conv_(Globe::GEOCONV_URL), coder_(Globe::GEOCODER_URL) {
    AllPages::makeFirstPage = [] { return std::static_pointer_cast<MySprite>(std::make_shared<HandOver>()); };
    Globe::GEOCONV_URL = "http://maps.test/geoconv";
    Globe::GEOCODER_URL = "http://maps.test/geocoder";
    scriptDefaults();
}

void ClientFixture::scriptDefaults() {
    // What every shell asks for; a test scripts its own answers over these.
    answerBanner(Json::array());
    http->on("geoconv").silence();
    // The order list reloads whenever an order is saved or paid ("orderRefresh").
    http->on(api::orderform_pageQueryByCustomerAndState)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
}

ClientFixture::~ClientFixture() {
    Globe::GEOCONV_URL = conv_;
    Globe::GEOCODER_URL = coder_;
}

ClientFixture::Json ClientFixture::cities(std::initializer_list<std::pair<const char*, const char*>> idAndName) {
    Json list = Json::array();
    for (auto& [id, name] : idAndName) list.push_back({{"id", id}, {"name", name}});
    return {{"message", "1"}, {"cityList", list}};
}

void ClientFixture::answerCities(const Json& answer) { http->on(api::city_findAll).json(answer); }

void ClientFixture::answerBanner(const Json& pictures) {
    http->on(api::picture_findByType, [](const auto& r) { return r.var("type") == "1"; })
        .json({{"message", "1"}, {"pictures", pictures}});
}

void ClientFixture::openShell() {
    // The location services are silent by default (scriptDefaults); a test may answer them.
    startApp();
    for (int i = 0; i < 20; ++i) {
        settle();
        advance(1);
    }
    passTransition();
}

std::shared_ptr<Cmain> ClientFixture::shell() const {
    return std::static_pointer_cast<Cmain>(AllPages::myCView.lock());
}

std::shared_ptr<ClientMainView> ClientFixture::home() const {
    auto main = Cmain::myMain.lock();
    return main ? main->home() : nullptr;
}

} // namespace apptest
