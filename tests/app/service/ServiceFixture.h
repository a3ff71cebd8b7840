#pragma once

#include <memory>
#include <string>

#include "../client/main/BookingFixture.h"
#include "app/AllPages.h"
#include "app/data/Base64.h"
#include "app/manager/Api.h"
#include "app/service/Smain.h"

namespace apptest {

/// A technician logged in on the customer shell: his workspace open, the location services
/// answering with one address, and the position report and current-order check answered with
/// nothing under way unless a test scripts them.
class ServiceFixture : public BookingFixture {
protected:
    using Json = nlohmann::json;

    // The base's constructor scripts its own defaults before this fixture exists.
    ServiceFixture() { scriptWorkspace(); }
    void scriptDefaults() override {
        BookingFixture::scriptDefaults();
        scriptWorkspace();
    }
    void scriptWorkspace() {
        http->on("geoconv").json(converted());
        http->on("geocoder")
            .json({{"status", 0},
                   {"result",
                    {{"formatted_address", "上海市杨浦区国定路"},
                     {"addressComponent", {{"city", "上海市"}}},
                     {"location", {{"lat", 31.30498}, {"lng", 121.52634}}}}}});
        http->on(app::api::technician_update).json({{"message", "1"}});
        http->on(app::api::orderform_findCurrentOrderform).json({{"message", "1"}});
        http->on(app::api::customer_logout).json({{"message", "1"}});
    }

    static Json converted() {
        return {{"status", 0}, {"message", app::base64Encode(R"([{"error":0,"x":121.52634,"y":31.30498}])")}};
    }
    static Json me() {
        return {{"id", "3"},   {"name", "李师傅"},        {"phoneNum", "13900000001"},
                {"photo", ""}, {"serverRange", "杨浦区"}, {"workTime", "10:00,10:30,11:00,21:30"}};
    }

    /// The shell and the technician's workspace over it, its first requests answered.
    /// A table's next case logs the last one out first; the shell is started once.
    void openWorkspace(const Json& technician = me()) {
        if (auto open = workspace()) {
            open->logout();
            runOut();
        }
        if (!started_) start();
        started_ = true;
        app::Globe::USER_OBJ = technician;
        // As the login does: the customer shell hides, the workspace opens over it.
        app::AllPages::myCView.lock()->hidePage();
        app::AllPages::host()->addSView();
        runOut();
    }
    std::shared_ptr<app::Smain> workspace() const { return app::Smain::current(); }
    /// Opens a page from the home's entry and lets it slide in and load.
    void openFromHome(const std::string& entry) {
        tapOn("ServiceMainView.myPage." + entry);
        runOut();
    }
    void runOut() {
        for (int i = 0; i < 5; ++i) {
            settle();
            passTransition();
        }
    }
    bool started_ = false;

    static Json order(const char* id, const char* state) {
        return {{"id", id},
                {"state", state},
                {"name", "王芳"},
                {"time", "2026-03-09T10:30:00"},
                {"mony", 178},
                {"addr", "上海市 杨浦区 国定路 8 号"},
                {"projects", Json::array({{{"name", "中式推拿"}, {"time", "60"}, {"price", "198"}}})},
                {"technicians", Json::array({{{"id", "3"}, {"name", "李师傅"}}})},
                {"coupons", {{"type", "0"}, {"value", "20"}}}};
    }
};

} // namespace apptest
