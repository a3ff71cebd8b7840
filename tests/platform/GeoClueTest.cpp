// The GeoClue sensor against a fake GeoClue2 service on a private D-Bus daemon (GTestDBus runs
// dbus-daemon with a session configuration of its own), all in this one process: the fake
// answers on a thread and main context of its own, as the real service would from outside.
#include "platform/GeoClueLocationSensor.h"
#include "platform/ModuleLocationSensor.h"
#include "platform/QueuedDispatcher.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace platform;

namespace {

// The order of the interfaces matters: run() registers them by index, 0 for the manager, 1 for the
// client and 2 for the location. GDBus checks incoming calls against this description, so the
// handlers below see only the methods and properties declared here, with these types and access
// rights.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <method name="GetClient"><arg name="client" type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <property name="Location" type="o" access="read"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <property name="RequestedAccuracyLevel" type="u" access="readwrite"/>
    <property name="Active" type="b" access="read"/>
    <method name="Start"/>
    <method name="Stop"/>
    <signal name="LocationUpdated"><arg name="old" type="o"/><arg name="new" type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
    <property name="Accuracy" type="d" access="read"/>
  </interface>
</node>)";

constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
// GetClient hands out the client's path, and the client's Location property leads on to this one.
// Until there is a position that property reads "/", since a D-Bus object path cannot be empty.
constexpr const char* kLocationPath = "/org/freedesktop/GeoClue2/Client/1/Location/1";

/// What the fake service does.
struct Script {
    // When false, the fake still connects to the bus but exports no object and requests no name.
    bool present = true;      // holds the service's name on the bus
    bool refuseStart = false; // answers Start as a denying agent makes the service answer
    // Location then has its path from the beginning and no LocationUpdated follows, so a sensor
    // that only waited for the signal would never report.
    bool knownBefore = false; // has the position before the start and signals nothing
    // Longitude comes first, latitude second.
    LocationFix fix{120.1551, 30.2741};
};

/// A GeoClue2 service: one client whose location is `fix`. Like the real one, it refuses to
/// start a client that has not said who it is.
class FakeGeoClue {
public:
    // Returns only once run() has finished its setup, so a test can start a sensor straight away.
    // The thread is started in the body, when all members are already initialised, because run()
    // and the handlers use several that are declared after thread_.
    FakeGeoClue(const std::string& address, Script script) : script_(script) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> ready;
        auto up = ready.get_future();
        thread_ = std::thread([this, address, &ready] { run(address, ready); });
        up.wait();
    }
    ~FakeGeoClue() {
        // The quit is posted as a source rather than called directly: ready is signalled before
        // g_main_loop_run(), and a direct quit landing between the two would be lost. A source
        // stays in the context until the loop gets to it.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, context_);
        g_source_unref(quit);
        // run() uses the loop and the context up to its last line, so both may be released only
        // after the join.
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    // The two "AtStart" values are copied when Start arrives, which lets a test tell properties
    // set before the start from ones set later. A further Start overwrites them, while the
    // counters add up.
    struct Seen {
        std::string desktopIdAtStart;
        unsigned accuracyAtStart = 0;
        int starts = 0;
        int stops = 0;
    };
    // Returns a copy made under the lock, because the test thread calls this while the service
    // thread may be counting.
    Seen seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void run(const std::string& address, std::promise<void>& ready) {
        // GDBus delivers calls to the context that is the thread's default when an object is
        // registered. This must therefore precede the registrations, or the calls would go to a
        // context that loop_ does not run.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        // A connection of its own, not GDBus's shared one, so closing it below affects nobody else
        // in the process. The MESSAGE_BUS flag makes GDBus introduce itself to the daemon, without
        // which the bus would not accept further calls.
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_assert_no_error(error);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
        g_assert_no_error(error);
        static const GDBusInterfaceVTable vtable = {&FakeGeoClue::method, &FakeGeoClue::get, &FakeGeoClue::set, {}};
        std::vector<guint> objects;
        // The objects are exported before the name is requested, so a client that finds the name
        // also finds the objects behind it.
        if (script_.present) {
            objects.push_back(g_dbus_connection_register_object(connection_, "/org/freedesktop/GeoClue2/Manager",
                                                                node->interfaces[0], &vtable, this, nullptr, &error));
            objects.push_back(g_dbus_connection_register_object(connection_, kClientPath, node->interfaces[1], &vtable,
                                                                this, nullptr, &error));
            objects.push_back(g_dbus_connection_register_object(connection_, kLocationPath, node->interfaces[2],
                                                                &vtable, this, nullptr, &error));
            g_assert_no_error(error);
            GVariant* owned = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.GeoClue2", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            g_assert_no_error(error);
            g_variant_unref(owned);
        }
        // Releases the constructor. The loop need not be running yet: calls arriving now wait in
        // the context until it is.
        ready.set_value();
        g_main_loop_run(loop_);
        for (auto id : objects) g_dbus_connection_unregister_object(connection_, id);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
        // Dispatches, without blocking, what the unregistering and closing left queued, while the
        // context is still this thread's default.
        while (g_main_context_iteration(context_, FALSE)) {}
        g_main_context_pop_thread_default(context_);
    }

    // Serves all three interfaces by method name alone, which works because no name occurs twice
    // among them. What is neither GetClient nor Stop can only be Start. Each path answers the
    // invocation exactly once, as GDBus requires.
    static void method(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* name,
                       GVariant*, GDBusMethodInvocation* call, gpointer data) {
        auto* self = static_cast<FakeGeoClue*>(data);
        const std::string method = name;
        if (method == "GetClient")
            return g_dbus_method_invocation_return_value(call, g_variant_new("(o)", kClientPath));
        if (method == "Stop") {
            std::lock_guard lock(self->mutex_);
            ++self->seen_.stops;
            return g_dbus_method_invocation_return_value(call, nullptr);
        }
        // Start
        std::string id;
        {
            // Records the attempt before deciding on it, so a refused start counts in seen() as
            // well.
            std::lock_guard lock(self->mutex_);
            ++self->seen_.starts;
            self->seen_.desktopIdAtStart = self->desktopId_;
            self->seen_.accuracyAtStart = self->accuracy_;
            id = self->desktopId_;
        }
        // This refusal and the scripted one below share an error name and differ only in the
        // message. The table test therefore also checks desktopIdAtStart, so that a missing id
        // cannot pass for the scripted refusal.
        if (id.empty())
            return g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.AccessDenied",
                                                              "'DesktopId' property must be set");
        if (self->script_.refuseStart)
            return g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.AccessDenied",
                                                              "Geolocation disabled for this application");
        // The reply goes out before the signal, and messages on one connection keep their order,
        // so the client learns that the start succeeded before it hears of a position.
        g_dbus_method_invocation_return_value(call, nullptr);
        if (!self->script_.knownBefore) {
            // Set before the signal is emitted, so a client that reads Location in response gets
            // the real path and not "/".
            self->located_ = true;
            g_dbus_connection_emit_signal(connection, nullptr, kClientPath, "org.freedesktop.GeoClue2.Client",
                                          "LocationUpdated", g_variant_new("(oo)", "/", kLocationPath), nullptr);
        }
    }

    static GVariant* get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                         gpointer data) {
        auto* self = static_cast<FakeGeoClue*>(data);
        const std::string property = name;
        std::lock_guard lock(self->mutex_);
        if (property == "Location")
            return g_variant_new_object_path(self->located_ || self->script_.knownBefore ? kLocationPath : "/");
        if (property == "DesktopId") return g_variant_new_string(self->desktopId_.c_str());
        if (property == "RequestedAccuracyLevel") return g_variant_new_uint32(self->accuracy_);
        if (property == "Active") return g_variant_new_boolean(self->seen_.starts > 0);
        if (property == "Latitude") return g_variant_new_double(self->script_.fix.latitude);
        if (property == "Longitude") return g_variant_new_double(self->script_.fix.longitude);
        // Reached only for Accuracy, the one declared property not handled above.
        return g_variant_new_double(20); // Accuracy, in metres
    }

    // Only DesktopId and RequestedAccuracyLevel are declared writable, so GDBus turns away writes
    // to anything else before they get here.
    static gboolean set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant* value,
                        GError**, gpointer data) {
        auto* self = static_cast<FakeGeoClue*>(data);
        std::lock_guard lock(self->mutex_);
        if (std::string(name) == "DesktopId") self->desktopId_ = g_variant_get_string(value, nullptr);
        if (std::string(name) == "RequestedAccuracyLevel") self->accuracy_ = g_variant_get_uint32(value);
        return TRUE;
    }

    // Constant after construction, hence read without the lock.
    const Script script_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    // Created, used and released on the service thread only.
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;
    // Needed above all for seen_, which the test thread reads through seen() while the handlers
    // write it.
    std::mutex mutex_;
    std::string desktopId_;
    unsigned accuracy_ = 0;
    // Set by the first successful Start that signals, and not cleared by Stop.
    bool located_ = false;
    Seen seen_;
};

class GeoClue : public ::testing::Test {
protected:
    // One daemon serves the whole suite. Without dbus-daemon on the path, bus_ stays null, SetUp()
    // skips each test and TearDownTestSuite() has nothing to stop.
    static void SetUpTestSuite() {
        gchar* daemon = g_find_program_in_path("dbus-daemon");
        if (!daemon) return;
        g_free(daemon);
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
    }
    static void TearDownTestSuite() {
        if (!bus_) return;
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
        bus_ = nullptr;
    }
    void SetUp() override {
        if (!bus_) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    }
    static std::string address() { return g_test_dbus_get_bus_address(bus_); }

    /// What one start of a sensor on `busAddress` reports: its first update or its failure.
    struct Outcome {
        // Lists rather than single values, so that a repeated report shows up as a size other than
        // 1.
        std::vector<LocationFix> fixes;
        std::vector<LocationFailure> failures;
    };
    // Starts the sensor, runs the dispatcher until either callback has fired, then stops it. The
    // callbacks write to the local `out`, so the stop has to come before the return. A timeout is
    // a non-fatal failure: the sensor is still stopped and the caller gets two empty lists.
    static Outcome lookOnce(QueuedDispatcher& dispatcher, LocationSensor& sensor) {
        Outcome out;
        sensor.start(
            200, [&](LocationFix fix) { out.fixes.push_back(fix); },
            [&](const LocationFailure& failure) { out.failures.push_back(failure); });
        EXPECT_TRUE(dispatcher.runUntil([&] { return !out.fixes.empty() || !out.failures.empty(); }))
            << "neither a position nor a failure came";
        sensor.stop();
        return out;
    }

    static inline GTestDBus* bus_ = nullptr;
};

TEST_F(GeoClue, ReportsTheFixOrWhyThereIsNone) {
    using Kind = LocationFailure::Kind;
    struct Case {
        const char* what;
        Script script;
        bool privateBus; // else an address where no bus listens
        std::optional<Kind> failure;
    };
    const Case cases[] = {
        {"a position arrives after the start", {}, true, std::nullopt},
        {"a position known before the start", {.knownBefore = true}, true, std::nullopt},
        {"no service on the bus", {.present = false}, true, Kind::noService},
        {"the service refuses the start", {.refuseStart = true}, true, Kind::refused},
        {"no bus at all", {.present = false}, false, Kind::noBus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the sensor is given the dead address. The fake below still connects to the private
        // bus, since its setup asserts that the connection succeeds.
        const std::string where = c.privateBus ? address() : "unix:path=/nonexistent/orvessa-geoclue-bus";
        FakeGeoClue service(address(), c.script);
        QueuedDispatcher dispatcher;
        GeoClueLocationSensor::Options options;
        options.busAddress = where;
        // Declared last, so it is destroyed before the dispatcher and the service it works with.
        GeoClueLocationSensor sensor(dispatcher, options);
        auto out = lookOnce(dispatcher, sensor);
        if (c.failure) {
            EXPECT_TRUE(out.fixes.empty());
            ASSERT_EQ(out.failures.size(), 1u);
            EXPECT_EQ(out.failures[0].kind, *c.failure) << out.failures[0].detail;
            EXPECT_FALSE(out.failures[0].detail.empty());
        } else {
            // The message is evaluated only when the expectation fails, and then failures[0]
            // exists.
            EXPECT_TRUE(out.failures.empty()) << out.failures[0].detail;
            ASSERT_EQ(out.fixes.size(), 1u);
            // Exact comparison is fine here, as D-Bus carries doubles in full.
            EXPECT_DOUBLE_EQ(out.fixes[0].longitude, 120.1551);
            EXPECT_DOUBLE_EQ(out.fixes[0].latitude, 30.2741);
        }
        if (c.script.present && c.privateBus) {
            auto seen = service.seen();
            EXPECT_EQ(seen.starts, 1);
            EXPECT_EQ(seen.desktopIdAtStart, "orvessa") << "named before the start";
            EXPECT_EQ(seen.accuracyAtStart, 6u) << "street level, asked before the start";
        }
        // Nothing more comes once the start is over (a stop on its way runs now).
        EXPECT_TRUE(dispatcher.runUntilIdle());
    }
}

TEST_F(GeoClue, AStoppedStartDeliversNothingAndTheNextOneWorks) {
    FakeGeoClue service(address(), {});
    QueuedDispatcher dispatcher;
    GeoClueLocationSensor::Options options;
    options.busAddress = address();
    // Outlives the sensor's block, because the callbacks of the first and third starts refer to
    // it. The second start reports into its own Outcome, so anything found here came from a start
    // that was stopped or abandoned.
    std::vector<LocationFix> early;
    {
        GeoClueLocationSensor sensor(dispatcher, options);
        sensor.start(200, [&](LocationFix fix) { early.push_back(fix); }, {});
        // Stops before the dispatcher has been run, so the first start is cut off while under way.
        sensor.stop();
        auto out = lookOnce(dispatcher, sensor);
        ASSERT_EQ(out.fixes.size(), 1u);
        EXPECT_DOUBLE_EQ(out.fixes[0].latitude, 30.2741);
        // Gone with calls perhaps still on their way: they end with it.
        sensor.start(200, [&](LocationFix fix) { early.push_back(fix); }, {});
    }
    // Runs what the destroyed sensor may have left queued; a late delivery would land in `early`.
    dispatcher.runUntilIdle();
    EXPECT_TRUE(early.empty()) << "no update after a stop or after the sensor is gone";
}

TEST_F(GeoClue, AStartAfterAFailureAsksAgain) {
    QueuedDispatcher dispatcher;
    GeoClueLocationSensor::Options options;
    options.busAddress = address();
    GeoClueLocationSensor sensor(dispatcher, options);
    // The bus is up but nobody owns the service's name, hence noService and not noBus.
    auto first = lookOnce(dispatcher, sensor);
    ASSERT_EQ(first.failures.size(), 1u);
    EXPECT_EQ(first.failures[0].kind, LocationFailure::Kind::noService);
    FakeGeoClue service(address(), {}); // the service comes up later in the run
    // The same sensor object is used again, so a failure remembered from the first start would
    // show here.
    auto second = lookOnce(dispatcher, sensor);
    EXPECT_TRUE(second.failures.empty());
    ASSERT_EQ(second.fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(second.fixes[0].latitude, 30.2741);
    dispatcher.runUntilIdle();
}

TEST_F(GeoClue, TheProgramsSensorLoadsItFromItsModule) {
    FakeGeoClue service(address(), {});
    QueuedDispatcher dispatcher;
    ModuleLocationSensor sensor(dispatcher, address());
    auto out = lookOnce(dispatcher, sensor);
    // Prints the failure's detail if one came; the check for an empty list covers the case where
    // neither a fix nor a failure arrived.
    ASSERT_EQ(out.fixes.size(), 1u) << (out.failures.empty() ? "" : out.failures[0].detail);
    EXPECT_DOUBLE_EQ(out.fixes[0].longitude, 120.1551);
    dispatcher.runUntilIdle();
}

} // namespace
