#pragma once

#include "app/kit/MySprite.h"
#include "display/Sprite.h"

namespace app {

/// The technician's income today and this month, and his rankings, as the server sends them.
class ServiceIncomeView : public MySprite {
public:
    /// The texts and the answer's fields they show.
    static constexpr const char* FIELDS[][2] = {{"todayIncomeTxt", "dayIncome"},
                                                {"monthIncomeTxt", "monthIncome"},
                                                {"curRankTxt", "monthRanking"},
                                                {"lastRankTxt", "lastMonthRanking"},
                                                {"totalRank", "totalRanking"}};

    ServiceIncomeView();
    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    void loaded(const Json& answer);
    display::SpritePtr page_;
};

} // namespace app
