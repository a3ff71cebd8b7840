#pragma once

#include "../ClientFixture.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/ClientMainView.h"
#include "app/data/LocalTime.h"

namespace apptest {

/// The customer shell with a known city, position and local time, and the demo answers the
/// booking pages ask for: four kinds, two projects of a kind, the project 中式推拿 with three
/// durations, and technicians.
class BookingFixture : public ClientFixture {
protected:
    static constexpr app::CivilDay TODAY{2026, 3, 8}; // a Sunday

    BookingFixture();

    /// A stage of `w` x `h` screen pixels instead of the fixture's, before the app starts.
    void useStage(int w, int hgt);
    /// The local time the pages read.
    void setNow(int hour, int minute, app::CivilDay day = TODAY);
    /// Opens the shell with the position known.
    void start();
    void tapOn(const std::string& path) { tap(h().find(path)); }
    bool shows(const std::string& path) { return h().visible(path); }

    void answerKinds(int count);
    void answerProjects();
    void answerProject(const std::string& description = "@text传统中式手法。", int durations = 3);
    void answerTechnicians(const Json& list);
    static Json technician(const char* id, const char* name, Json stars, Json orders, Json distance);

    /// The appointment of a booking by project of 中式推拿 (option o0, 60 minutes, ￥198) with 李静
    /// (t1) starting `startAt`, opened straight over the home page; `picture` is the project's.
    std::shared_ptr<app::AppointmentView> openAppointmentPage(const std::string& startAt,
                                                              const std::string& picture = "");
    /// The home tab's stack.
    std::shared_ptr<app::NavStack> homeStack() const;

    /// home → kinds → the first kind's projects → the first project, in a booking by project.
    void openProjectDetail();
    /// Opens the picker, drags the day wheel by `dayRows` (negative: towards today) and the
    /// time wheel by `timeRows`, and confirms.
    void pickTime(int dayRows, int timeRows);

    app::LocalTime now_{TODAY, 10, 0};
};

} // namespace apptest
