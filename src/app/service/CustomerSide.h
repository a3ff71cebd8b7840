#pragma once

namespace app {

class MySprite;

/// A technician page a customer opens (a therapist's ratings or projects, from the therapist
/// page of a customer tab): it behaves as the customer pages around it (and goes back to the
/// page beneath it on its tab's stack, as they do).
struct CustomerSide {
    /// Answers the back key only while the customer shell shows, and leaves when a booking
    /// from the favourites starts ("colStart").
    static void join(MySprite& page);
};

} // namespace app
