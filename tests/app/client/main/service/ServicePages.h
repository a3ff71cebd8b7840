/*
 * Walks a booking by technician from the home page to the list and reads back what the pages show.
 * The helpers keep no state of their own: they look the pages up afresh in the navigation of
 * Cmain::myMain, and the controls by name. Answers are scripted on the shared http before the page
 * that asks for them opens.
 */
#pragma once
// The technician list and detail, from the home page as a customer goes there.

#include "../BookingFixture.h"
#include "app/AllPages.h"
#include "app/AttTwoBtnView.h"
#include "app/AttView.h"
#include "app/client/main/BookingTime.h"
#include "app/client/main/SlotTable.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace apptest {

using namespace app;

class ServicePages : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    // main() is used unchecked, so the app has to be running; a null result here means only that
    // the list is not open.
    std::shared_ptr<OrderServiceView> list() { return main()->nav->find<OrderServiceView>(); }
    std::shared_ptr<ClientServiceDetView> detail() { return main()->nav->find<ClientServiceDetView>(); }

    std::vector<std::string> shownNames() {
        std::vector<std::string> names;
        for (auto& row : list()->shownRows()) names.push_back(row->child<display::TextField>("nameTxt")->text());
        return names;
    }
    std::vector<int> hearts(const std::string& row) {
        std::vector<int> s;
        for (int i = 0; i < 5; ++i)
            s.push_back(h().get<display::Clip>(row + ".heart" + std::to_string(i)).currentState());
        return s;
    }
    /// A booking by technician from the home page.
    void openList() {
        start();
        tapOn("ClientMainView.myPage.info.btn2");
        passTransition();
    }
    void answerDetail(Json dates, Json plan2 = Json::array()) {
        http->on(api::technician_findById)
            .json({{"message", "1"},
                   {"technician",
                    {{"id", "t1"},
                     {"name", "李静"},
                     {"phoneNum", "13900001111"},
                     {"photo", ""},
                     {"starLevel", 4},
                     {"orderCount", nullptr},
                     {"introduce", nullptr},
                     {"distance", 1234}}}});
        http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", dates}});
        http->on(api::technician_queryPlanByDate).json({{"message", "1"}, {"planTimes", Json::array()}});
        // This narrower answer stands beside the one for any date, so plan2 fills only the second
        // of fourDays and the other days stay empty.
        http->on(api::technician_queryPlanByDate, [](const auto& r) { return r.var("date") == "2026-03-09"; })
            .json({{"message", "1"}, {"planTimes", plan2}});
    }
    static Json fourDays() { return {"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"}; }
    // Needs the detail page open, since detail() is used unchecked.
    int cellState(int day, const char* start) {
        return SlotTable::cellState(*detail()->slots().cell(day, booking::startRow(start)));
    }
};

} // namespace apptest
