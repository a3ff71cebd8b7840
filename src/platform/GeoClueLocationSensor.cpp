/*
 * Asks the desktop's location service for positions over D-Bus and hands them, or a failure, to
 * the caller's callbacks. start and stop only queue begin and end on the thread that Bus owns,
 * where the connection, client path and flags are used without locks. A start is a chain of
 * replies: connect, GetClient, two property sets, Start, then a read of the location, with later
 * positions announced by signal. Each start takes a new generation number, and a reply carrying an
 * older one goes no further. Results return through the dispatcher with a weak reference to the
 * listener, so a stopped start's callbacks are not run.
 */
#include "platform/GeoClueLocationSensor.h"

#include <gio/gio.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <thread>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManager = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClient = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocation = "org.freedesktop.GeoClue2.Location";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Calls answered by the service itself; Start waits for the user's answer to the agent's
// question, so it may take as long as the user does.
constexpr int kCallTimeoutMs = 10000;
// G_MAXINT means no timeout to GDBus, so Start ends only by a reply, a closed connection or
// cancel_.
constexpr int kStartTimeoutMs = G_MAXINT;

using Kind = LocationFailure::Kind;

// A missing or vanished service is no service; a refusal is a refusal; anything else the
// service said counts as `otherwise`.
Kind classify(const GError* error, Kind otherwise) {
    // GetClient passes noService as `otherwise`, the property sets and Start pass refused. An
    // unlisted error from Start therefore counts as a refusal, while NO_REPLY from the same call
    // is still noService.
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
            case G_DBUS_ERROR_UNKNOWN_METHOD:
            case G_DBUS_ERROR_UNKNOWN_OBJECT:
                return Kind::noService;
            case G_DBUS_ERROR_ACCESS_DENIED:
            case G_DBUS_ERROR_AUTH_FAILED:
                return Kind::refused;
            default:
                break;
        }
    }
    // GDBus reports its own call timeouts and a closed connection in the GIO domain; call() makes
    // the same CLOSED error when there is no connection.
    if (error->domain == G_IO_ERROR && (error->code == G_IO_ERROR_TIMED_OUT || error->code == G_IO_ERROR_CLOSED))
        return Kind::noService;
    return otherwise;
}

// GDBus puts the remote error's name first, which says who refused and how.
std::string describe(const GError* error) { return error->message ? error->message : "unknown error"; }

} // namespace

// Owns the thread, its main context and all state tied to it. Other threads use only the
// constructor, the destructor and invoke.
class GeoClueLocationSensor::Bus {
public:
    Bus(Dispatcher& dispatcher, Options options) : dispatcher_(dispatcher), options_(std::move(options)) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        cancel_ = g_cancellable_new();
        // Started last, since run() uses context_ and loop_ at once.
        thread_ = std::thread([this] { run(); });
    }

    ~Bus() {
        // Cancelled from here too, so a connection attempt that hangs cannot hold the join.
        g_cancellable_cancel(cancel_);
        // Queued rather than called, as shutdown changes bus-thread state. The join then waits
        // until the calls under way are answered, and only after it are the objects released that
        // run() was using.
        invoke([this] { shutdown(); });
        thread_.join();
        g_object_unref(cancel_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    /// Runs `fn` on the bus thread in a later turn; any thread. (Not g_main_context_invoke:
    /// before the thread owns its context, that would run `fn` in the caller.)
    void invoke(std::function<void()> fn) {
        // The function moves to the heap because the source outlives this call; the destroy
        // notifier deletes it. All these sources share one idle priority, so begins and ends run
        // in the order they were queued.
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(fn)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    // The rest runs on the bus thread only.

    void begin(std::weak_ptr<Listener> listener) {
        // Counted up first, so replies to an earlier start are stale from here on. Clearing
        // readPath_ lets the new listener receive a location that an earlier start already read.
        ++generation_;
        current_ = std::move(listener);
        readPath_.clear();
        if (stopping_) return;
        if (!connection_ && !connect()) return;
        // A client path kept from an earlier start saves asking the manager again.
        if (clientPath_.empty())
            getClient();
        else
            configure(generation_);
    }

    void end() {
        // Makes replies under way stale. If Start is still unanswered, started_ is false and
        // stopClient sends nothing; the reply to Start then sends the Stop.
        ++generation_;
        current_.reset();
        stopClient();
    }

private:
    using Reply = std::function<void(GVariant* result, GError* error)>;

    void run() {
        // GDBus delivers replies and signals to the context that was the thread's default when
        // they were set up, so this must come before any connect.
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        if (connection_) {
            // Disconnected before the close, so that closing on purpose does not run closed() and
            // report a failure.
            g_signal_handlers_disconnect_by_data(connection_, this);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
            connection_ = nullptr;
        }
        // Runs what the close left behind (its own idle callbacks) before the context goes.
        while (g_main_context_iteration(context_, FALSE)) {}
        g_main_context_pop_thread_default(context_);
    }

    void shutdown() {
        // From here on no new call goes out: begin, stopClient and locationUpdated check
        // stopping_, and replies check cancelled(). pending_ can only fall, and the loop quits now
        // if it is 0, otherwise in the last answered().
        stopping_ = true;
        ++generation_;
        current_.reset();
        unsubscribe();
        g_cancellable_cancel(cancel_);
        quitWhenIdle();
    }

    void quitWhenIdle() {
        if (stopping_ && pending_ == 0) g_main_loop_quit(loop_);
    }

    // Blocks the bus thread, not the caller, until it succeeds, fails or cancel_ is cancelled. The
    // connection is private even on the system bus, because run() closes it and GLib's shared one
    // must not be closed by a single user.
    bool connect() {
        GError* error = nullptr;
        std::string address = options_.busAddress;
        if (address.empty()) {
            gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, cancel_, &error);
            if (system) {
                address = system;
                g_free(system);
            }
        }
        if (!address.empty())
            connection_ = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancel_, &error);
        // Covers a failed address lookup, after which no connection was tried, as well as a failed
        // connection.
        if (!connection_) {
            fail(generation_, Kind::noBus, error ? describe(error) : "no bus address");
            if (error) g_error_free(error);
            return false;
        }
        // With exit-on-close set, GLib would end the process when the bus goes away.
        g_dbus_connection_set_exit_on_close(connection_, FALSE);
        // `this` is also the key by which run() and closed() disconnect the handler.
        g_signal_connect(connection_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer self) {
                             static_cast<Bus*>(self)->closed();
                         }),
                         this);
        return true;
    }

    void closed() {
        // The bus went away (or the daemon restarted): start afresh next time.
        unsubscribe();
        g_signal_handlers_disconnect_by_data(connection_, this);
        g_object_unref(connection_);
        connection_ = nullptr;
        clientPath_.clear();
        started_ = false;
        // With no start under way the listener is already empty, and this failure reaches nobody.
        fail(generation_, Kind::noBus, "the bus connection closed");
    }

    // Sends one method call. The reply runs once, with a result or an error, and must end with
    // answered() to take back the count added here. Floating `parameters` are consumed on both
    // paths; a null replyType accepts any reply.
    void call(const char* path, const char* interface, const char* method, GVariant* parameters,
              const GVariantType* replyType, int timeoutMs, Reply reply) {
        ++pending_;
        if (!connection_) { // closed while this start went on
            // Here the reply runs before call returns, which is why the callers leave nothing to
            // do after it.
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the bus connection closed");
            reply(nullptr, error);
            g_error_free(error);
            if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
            return;
        }
        // Carries the reply through the C callback, where the unique_ptr takes it back and deletes
        // it.
        auto* held = new Reply(std::move(reply));
        g_dbus_connection_call(
            connection_, kService, path, interface, method, parameters, replyType, G_DBUS_CALL_FLAGS_NONE, timeoutMs,
            cancel_,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
                GError* error = nullptr;
                GVariant* result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
                // The Bus outlives every call: its loop runs until none is pending.
                (*reply)(result, error);
                if (result) g_variant_unref(result);
                if (error) g_error_free(error);
            },
            held);
    }

    // The caller of `call` ends each reply with this.
    void answered() {
        // Runs after the reply's other work: a follow-up call has then already raised pending_, so
        // the count does not reach 0 in the middle of a chain.
        --pending_;
        quitWhenIdle();
    }

    bool cancelled(GError* error) const {
        // A reply that succeeded counts as cancelled too once shutdown has run.
        return stopping_ || (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
    }

    void getClient() {
        // Two quick starts may both ask. The reply for generation 1, arriving while 2 is current,
        // stores the path and subscribes but configures nothing; the second reply finds the path
        // set and configures for 2.
        const unsigned gen = generation_;
        call(kManagerPath, kManager, "GetClient", nullptr, G_VARIANT_TYPE("(o)"), kCallTimeoutMs,
             [this, gen](GVariant* result, GError* error) {
                 if (!cancelled(error)) {
                     if (error) {
                         fail(gen, classify(error, Kind::noService), describe(error));
                     } else if (clientPath_.empty()) {
                         const gchar* path = nullptr;
                         // The format borrows the string from `result`, which is released after
                         // the reply, hence the copy into clientPath_.
                         g_variant_get(result, "(&o)", &path);
                         clientPath_ = path;
                         // Subscribed before Start is sent, so a position reported right after it
                         // is not missed.
                         subscribe();
                     }
                     if (!error && gen == generation_) configure(gen);
                 }
                 answered();
             });
    }

    void subscribe() {
        // One subscription serves the same client across several starts.
        if (signal_ != 0) return;
        signal_ = g_dbus_connection_signal_subscribe(
            connection_, kService, kClient, "LocationUpdated", clientPath_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer self) {
                // g_variant_get needs a matching format, so a signal of another shape is dropped
                // first. Of the two paths, the old and the new location, only the new one is read.
                if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
                const gchar* now = nullptr;
                g_variant_get(parameters, "(&o&o)", nullptr, &now);
                static_cast<Bus*>(self)->locationUpdated(now);
            },
            this, nullptr);
    }

    void unsubscribe() {
        if (signal_ != 0 && connection_) g_dbus_connection_signal_unsubscribe(connection_, signal_);
        signal_ = 0;
    }

    // Runs `next` once the service has accepted the value, and ends the chain silently if the
    // start is stale by then. `name` is kept as a bare pointer until the reply, so it must live
    // that long, as the literals passed here do.
    void setProperty(unsigned gen, const char* name, GVariant* value, std::function<void()> next) {
        call(clientPath_.c_str(), kProperties, "Set", g_variant_new("(ssv)", kClient, name, value), nullptr,
             kCallTimeoutMs, [this, gen, name, next = std::move(next)](GVariant*, GError* error) {
                 if (!cancelled(error) && gen == generation_) {
                     if (error)
                         fail(gen, classify(error, Kind::refused),
                              std::string("setting ") + name + ": " + describe(error));
                     else
                         next();
                 }
                 answered();
             });
    }

    // The service insists on knowing who asks before it starts a client.
    void configure(unsigned gen) {
        // Each step waits for the reply to the one before, so a refused property ends the start
        // before Start is sent.
        setProperty(gen, "DesktopId", g_variant_new_string(options_.desktopId.c_str()), [this, gen] {
            setProperty(gen, "RequestedAccuracyLevel", g_variant_new_uint32(options_.accuracyLevel),
                        [this, gen] { startClient(gen); });
        });
    }

    void startClient(unsigned gen) {
        call(clientPath_.c_str(), kClient, "Start", nullptr, nullptr, kStartTimeoutMs,
             [this, gen](GVariant*, GError* error) {
                 if (!cancelled(error)) {
                     if (error) {
                         fail(gen, classify(error, Kind::refused), describe(error));
                     } else {
                         // Recorded for a stale start too, since the client now runs whoever asked
                         // for it.
                         started_ = true;
                         // A current start reads the position. If a newer start has a listener,
                         // the client is left running, as that start needs it.
                         if (gen == generation_)
                             readCurrent(gen);
                         else if (current_.expired())
                             stopClient(); // stopped while the start was on its way
                     }
                 }
                 answered();
             });
    }

    // A client that already knows a position reports it only when it changes: read it now.
    void readCurrent(unsigned gen) {
        call(clientPath_.c_str(), kProperties, "Get", g_variant_new("(ss)", kClient, "Location"), G_VARIANT_TYPE("(v)"),
             kCallTimeoutMs, [this, gen](GVariant* result, GError* error) {
                 // An error is not reported: the start stands, and positions can still come by
                 // signal.
                 if (!cancelled(error) && !error && gen == generation_) {
                     GVariant* value = nullptr;
                     g_variant_get(result, "(v)", &value);
                     // The path "/" means that no location is known yet.
                     if (g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
                         const gchar* path = g_variant_get_string(value, nullptr);
                         if (std::string_view(path) != "/") readLocation(gen, path);
                     }
                     g_variant_unref(value);
                 }
                 answered();
             });
    }

    void locationUpdated(const gchar* path) {
        // The subscription outlasts a stop, so signals can come with nobody listening. They carry
        // no start number and count for the current start.
        if (stopping_ || !started_ || current_.expired()) return;
        readLocation(generation_, path);
    }

    void readLocation(unsigned gen, const std::string& path) {
        // The signal and the read after the start may name the same location: read it once.
        if (path == readPath_) return;
        // Noted when the call is sent, so a signal naming the same path before the answer does not
        // read it twice.
        readPath_ = path;
        call(path.c_str(), kProperties, "GetAll", g_variant_new("(s)", kLocation), G_VARIANT_TYPE("(a{sv})"),
             kCallTimeoutMs, [this, gen](GVariant* result, GError* error) {
                 if (!cancelled(error) && gen == generation_) {
                     if (error) {
                         spdlog::debug("GeoClue location unreadable: {}", describe(error));
                     } else {
                         GVariant* all = g_variant_get_child_value(result, 0);
                         // A property that is missing or not a double leaves NAN, which the check
                         // below rejects; starting from 0 would let it pass as a position.
                         double lat = NAN, lng = NAN;
                         g_variant_lookup(all, "Latitude", "d", &lat);
                         g_variant_lookup(all, "Longitude", "d", &lng);
                         g_variant_unref(all);
                         // The limits themselves, 90 and 180, are accepted. LocationFix takes the
                         // longitude first.
                         if (std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180)
                             deliver(gen, LocationFix{lng, lat});
                         else
                             spdlog::debug("GeoClue location out of range: {}, {}", lat, lng);
                     }
                 }
                 answered();
             });
    }

    void stopClient() {
        if (!started_ || !connection_ || stopping_) return;
        // Cleared without waiting for the reply, so a second stop sends nothing and late signals
        // are ignored.
        started_ = false;
        call(clientPath_.c_str(), kClient, "Stop", nullptr, nullptr, kCallTimeoutMs, [this](GVariant*, GError* error) {
            if (error && !cancelled(error)) spdlog::debug("GeoClue Stop failed: {}", describe(error));
            answered();
        });
    }

    void deliver(unsigned gen, LocationFix fix) {
        if (gen != generation_) return;
        dispatcher_.workBegan();
        // If stop or another start replaces the listener before this runs, lock fails and the
        // position is dropped. The locked pointer also keeps the callback alive should it call
        // stop() itself.
        dispatcher_.postFromWorker([weak = current_, fix] {
            if (auto listener = weak.lock())
                if (listener->update) listener->update(fix);
        });
        dispatcher_.workEnded();
    }

    void fail(unsigned gen, Kind kind, std::string detail) {
        if (gen != generation_) return;
        spdlog::debug("GeoClue: {}", detail);
        // Copied before current_ is reset, so the failure still finds its listener.
        auto weak = current_;
        // This start is over; the next one tries again, asking a service that went away (or
        // was restarted without our client) for a client anew.
        ++generation_;
        current_.reset();
        // After a refusal the client is kept, and the next start goes straight to configure. Any
        // other kind forgets it, so the next start begins with GetClient.
        if (kind != Kind::refused) {
            unsubscribe();
            clientPath_.clear();
            started_ = false;
        }
        LocationFailure failure{kind, "GeoClue: " + std::move(detail)};
        dispatcher_.workBegan();
        dispatcher_.postFromWorker([weak, failure = std::move(failure)] {
            if (auto listener = weak.lock())
                if (listener->failed) listener->failed(failure);
        });
        dispatcher_.workEnded();
    }

    Dispatcher& dispatcher_;
    const Options options_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GCancellable* cancel_ = nullptr;
    std::thread thread_;

    // Null until a start connects, and again after the bus closed it.
    GDBusConnection* connection_ = nullptr;
    std::string clientPath_;
    std::string readPath_; // the location object last read in this start
    guint signal_ = 0;
    bool started_ = false;    // the service's client runs
    bool stopping_ = false;   // the sensor is going away
    int pending_ = 0;         // calls whose replies have not arrived
    unsigned generation_ = 0; // the current start; replies of earlier ones are dropped
    std::weak_ptr<Listener> current_;
};

GeoClueLocationSensor::GeoClueLocationSensor(Dispatcher& dispatcher, Options options)
    : bus_(std::make_unique<Bus>(dispatcher, std::move(options))) {}

GeoClueLocationSensor::~GeoClueLocationSensor() {
    // Goes first, so results already posted find it expired; destroying Bus then waits for its
    // thread.
    listener_.reset();
    bus_.reset();
}

// The interval is not used. Replacing listener_ expires the previous one at once, before begin has
// run. The raw Bus pointer stays valid because ~Bus joins the thread that runs this.
void GeoClueLocationSensor::start(int, UpdateCallback update, FailureCallback failed) {
    listener_ = std::make_shared<Listener>(Listener{std::move(update), std::move(failed)});
    bus_->invoke([bus = bus_.get(), weak = std::weak_ptr<Listener>(listener_)] { bus->begin(weak); });
}

void GeoClueLocationSensor::stop() {
    if (!listener_) return;
    listener_.reset();
    bus_->invoke([bus = bus_.get()] { bus->end(); });
}

} // namespace platform
