#pragma once

#include <memory>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/PageRef.h"

namespace app {

class BaiduMapGetLocation;
class ClientMain;
class ClientOrder;
class ClientAccount;
class ClientSetting;

/// The customer's area: four tab containers under the tab bar, the city list, the location
/// lookup, and the tab switches of a booking started from the favourites.
class Cmain : public MySprite {
public:
    Cmain();
    ~Cmain() override;

    /// The tab bar (artwork ClientMainBtn): banner1…banner4, the highlight btnMask and the
    /// four-state clip btnMask2. Booking pages hide and show it as a whole.
    static inline display::SpritePtr myBtns;
    static inline PageRef<ClientMain> myMain;
    static inline PageRef<ClientOrder> myOrder;
    static inline PageRef<ClientAccount> myAccount;
    static inline PageRef<ClientSetting> mySetting;

    /// The text the home page shows for the city while no server answered the city list.
    static constexpr const char* NO_CITY_TEXT = "未连接";
    /// The notice when the city list found no server.
    static constexpr const char* UNREACHABLE_TEXT = "\r无法连接服务器，请检查网络后重试！";

    /// Forgets the shell's static fields (a new run).
    static void reset();

    void init() override;
    void showPage() override;
    /// Asks for the city list again if the last try found no server (the person came back to
    /// the home page or tapped it); true when it asked.
    bool retryCities();
    /// After a customer login: the order list reloads, the account page shows the customer.
    void loginFn();
    /// After a logout: the order list and the account page forget the customer.
    void logoutFn();

    /// The answer of city_findAll.
    void cityUrlCom(const Json& answer);
    /// Makes the first served city whose name occurs in the located city the current one (the
    /// last of several matches wins); no match leaves the current city.
    static void matchCity(const Json& geocoded);

    /// Makes tab `n` (1…4) current, as a tap on its control does.
    void selectTab(int n);
    /// The current tab, 1…4.
    int currentTab() const { return current_; }

private:
    void moveHighlight(int n);
    void onBarTap(display::Event& e);
    void startLocation();
    void askCities();
    bool citiesUnreachable_ = false;

    std::vector<MySpritePtr> tabs_;
    std::shared_ptr<BaiduMapGetLocation> myLocation_;
    int current_ = 1;
};

} // namespace app
