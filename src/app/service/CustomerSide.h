#pragma once

namespace app {

class MySprite;

/// A technician page a customer opens (a therapist's ratings or projects, from the therapist
/// page of a customer tab): it behaves as the customer pages around it.
struct CustomerSide {
    /// Answers the back key only while the customer shell shows, and leaves when a booking
    /// from the favourites starts ("colStart").
    static void join(MySprite& page);
    /// Leaves the page for the therapist page beneath it on the stack, only while the page is
    /// the top of its tab and the tab shows.
    static void back(MySprite& page);
};

} // namespace app
