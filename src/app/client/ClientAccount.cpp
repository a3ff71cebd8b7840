#include "app/client/ClientAccount.h"

#include "app/client/ClientTabTitleView.h"

namespace app {

void ClientAccount::init() { setFirstPage(std::make_shared<ClientTabTitleView>("我的")); }

} // namespace app
