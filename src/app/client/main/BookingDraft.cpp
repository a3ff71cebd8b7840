/*
 * Clears part of a booking's choices in place, leaving the others in the shared draft.
 */
#include "app/client/main/BookingDraft.h"

namespace app {

void BookingDraft::forgetOption() {
    for (auto* s : {&optionId, &projectName, &price, &minutes}) s->clear();
}

void BookingDraft::forgetTechnician() {
    technicianId.clear();
    technicianName.clear();
}

} // namespace app
