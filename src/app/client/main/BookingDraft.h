#pragma once

#include <memory>
#include <string>

namespace app {

/// What the customer has chosen so far in one booking: how it began, the project and its
/// duration option, the technician, the start, the address and the coupon. The home tab makes
/// one when a booking begins and hands it to each page of that booking; a page writes what it
/// chooses and the pages after it read it.
struct BookingDraft {
    enum class Mode { byProject, byTechnician, onCall };

    Mode mode = Mode::byProject;
    /// Begun from the favourites: backing out of its first page returns to the account tab.
    bool fromFavourites = false;

    // The project and the chosen duration option.
    std::string projectName;
    std::string optionId;
    std::string minutes;
    std::string price;
    std::string picture;

    // The technician.
    std::string technicianId;
    std::string technicianName;
    std::string technicianPhone;

    /// The start, "2026-03-09 10:00"; "" until chosen.
    std::string start;

    // The address (its id, the contact and the address text) and the coupon copy.
    std::string addressId;
    std::string addressName;
    std::string addressPhone;
    std::string addressText;
    std::string couponId;

    bool byProject() const { return mode == Mode::byProject; }
    bool byTechnician() const { return mode == Mode::byTechnician; }
    bool onCall() const { return mode == Mode::onCall; }

    /// Forgets the duration option and the project's name (the project detail was left).
    void forgetOption();
    /// Forgets the technician (the technician detail was left).
    void forgetTechnician();
};

using BookingDraftPtr = std::shared_ptr<BookingDraft>;

} // namespace app
