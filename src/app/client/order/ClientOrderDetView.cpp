#include "app/client/order/ClientOrderDetView.h"

namespace app {

ClientOrderDetView::ClientOrderDetView(std::string orderId, std::string tab)
    : orderId_(std::move(orderId)), tab_(std::move(tab)) {
    name = "ClientOrderDetView";
}
ClientOrderDetView::~ClientOrderDetView() = default;

void ClientOrderDetView::init() {}

} // namespace app
