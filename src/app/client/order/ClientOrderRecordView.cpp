#include "app/client/order/ClientOrderRecordView.h"

namespace app {

ClientOrderRecordView::ClientOrderRecordView(std::string technicianId, std::string orderId)
    : technicianId_(std::move(technicianId)), orderId_(std::move(orderId)) {
    name = "ClientOrderRecordView";
}
ClientOrderRecordView::~ClientOrderRecordView() = default;

void ClientOrderRecordView::init() {}

} // namespace app
