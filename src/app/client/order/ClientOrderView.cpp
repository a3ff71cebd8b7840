#include "app/client/order/ClientOrderView.h"

namespace app {

ClientOrderView::ClientOrderView() { name = "ClientOrderView"; }
ClientOrderView::~ClientOrderView() = default;

void ClientOrderView::init() {}
void ClientOrderView::refreshAll() {}
void ClientOrderView::clearnAll() {}

} // namespace app
