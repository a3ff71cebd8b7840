#include "store/CollectionStore.h"

namespace orvessa::store {

bool CollectionStore::hasProject(std::int64_t customerId, std::int64_t projectkkId) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT 1 FROM collection_project WHERE customer_id = ? AND projectkk_id = ?");
    st.with(customerId, projectkkId);
    return st.step();
}

bool CollectionStore::hasTechnician(std::int64_t customerId, std::int64_t technicianId) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT 1 FROM collection_technician WHERE customer_id = ? AND technician_id = ?");
    st.with(customerId, technicianId);
    return st.step();
}

} // namespace orvessa::store
