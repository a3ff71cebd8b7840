/*
 * Puts the settings page at the root of its tab and pushes feedback pages over it.
 */
#include "app/client/ClientSetting.h"

#include "app/client/setting/ClientSettingView.h"
#include "app/client/setting/FeedBackView.h"

namespace app {

void ClientSetting::init() { setFirstPage(std::make_shared<ClientSettingView>()); }

bool ClientSetting::addFeedBack() {
    nav->push(std::make_shared<FeedBackView>());
    return true;
}

} // namespace app
