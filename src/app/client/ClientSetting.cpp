#include "app/client/ClientSetting.h"

#include "app/client/ClientTabTitleView.h"

namespace app {

void ClientSetting::init() { setFirstPage(std::make_shared<ClientTabTitleView>("设置")); }

} // namespace app
