/*
 * Carries HTTP requests from the caller's thread to one worker thread that drives libcurl, and
 * carries the results back through the dispatcher. Starting a request stores its callback under a
 * new id and queues a command; the worker builds a transfer from the command and, when libcurl is
 * done with it, posts the result, which looks its callback up again by id. The callback table and
 * the command queue are shared between threads, each under its own mutex, while the transfers and
 * the libcurl handles are driven by the worker alone. Cancelling takes the callback away first and
 * only then asks the worker to drop the transfer.
 */
#include "platform/CurlHttp.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

namespace {

const char* methodName(HttpMethod method) { return method == HttpMethod::post ? "POST" : "GET"; }

// Callbacks live apart from the client so that a completion posted just before the client
// went away finds nothing to call instead of freed memory.
struct Callbacks {
    std::mutex mutex;
    std::unordered_map<RequestId, HttpCallback> pending;

    // Removes and returns the callback, or an empty one when the id is gone, so of a cancel and a
    // delivery only the first gets it. The caller runs it after the lock is released, which lets a
    // callback start or cancel requests without deadlocking on this mutex.
    HttpCallback take(RequestId id) {
        std::lock_guard lock(mutex);
        auto it = pending.find(id);
        if (it == pending.end()) return {};
        auto done = std::move(it->second);
        pending.erase(it);
        return done;
    }
};

// One running transfer; owned and touched by the worker thread only.
struct Transfer {
    RequestId id = 0;
    HttpRequest request;
    std::string logName; // method and address without the query
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Bytes received;
    bool overCap = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still points at the header list, which libcurl
        // does not copy.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Counts before storing, so the buffer never grows past the cap: with a cap of 1000 and 900 bytes
// held, a chunk of 100 fits and one of 101 sets overCap and ends the transfer.
size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->received.size() + n > t->request.maxBodyBytes) {
        t->overCap = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

struct Command {
    enum class Kind { add, cancel } kind;
    RequestId id;
    HttpRequest request; // add only
};

} // namespace

struct CurlHttp::Impl {
    Dispatcher& dispatcher;
    std::shared_ptr<Callbacks> callbacks = std::make_shared<Callbacks>();
    std::atomic<RequestId> nextId{1};

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;

    std::mutex queueMutex;
    std::vector<Command> queue;
    // Guarded by queueMutex, like the queue.
    bool stopping = false;

    std::unordered_map<RequestId, std::unique_ptr<Transfer>> active; // worker thread only
    std::thread worker;

    explicit Impl(Dispatcher& d) : dispatcher(d) {
        static std::once_flag globalInit;
        // libcurl's global setup belongs to the process, so later clients skip it.
        std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        share = curl_share_init();
        // The share is only ever used from the worker thread, so it needs no lock callbacks.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        // Started last, since run() uses the multi handle and the share at once.
        worker = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        // The worker may be asleep in curl_multi_poll for up to an hour; the wakeup makes it see
        // the flag. It must be joined before the handles it uses are cleaned up.
        curl_multi_wakeup(multi);
        worker.join();
        curl_multi_cleanup(multi);
        curl_share_cleanup(share);
    }

    void enqueue(Command command) {
        {
            std::lock_guard lock(queueMutex);
            queue.push_back(std::move(command));
        }
        // A wakeup sent while the worker is not yet polling makes its next poll return at once, so
        // a command queued just after the swap does not wait for the timeout.
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<Command> commands;
            {
                std::lock_guard lock(queueMutex);
                if (stopping) {
                    commands.swap(queue);
                    break;
                }
                commands.swap(queue);
            }
            // In order, so a cancel that follows its own add in one batch still applies.
            for (auto& command : commands) {
                if (command.kind == Command::Kind::add)
                    begin(command.id, std::move(command.request));
                else
                    abort(command.id);
            }
            int running = 0;
            // Does what can be done now without blocking; transfers that ended, well or badly, are
            // then read from the message queue.
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                // The result code is passed by value because finish removes the handle, after
                // which msg is no longer valid.
                finish(*t, msg->data.result);
            }
            // With nothing running there is nothing to time out, so sleep until a command wakes
            // the handle; libcurl shortens the wait itself for the timers of running transfers.
            curl_multi_poll(multi, nullptr, 0, active.empty() ? 3600 * 1000 : 1000, nullptr);
        }
        // Shutting down: whatever is still running or queued ends without a callback.
        for (auto& [id, t] : active) {
            curl_multi_remove_handle(multi, t->easy);
            dispatcher.workEnded();
        }
        active.clear();
        {
            std::lock_guard lock(queueMutex);
            for (auto& command : queue)
                if (command.kind == Command::Kind::add) dispatcher.workEnded();
            queue.clear();
        }
    }

    void begin(RequestId id, HttpRequest request) {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->request = std::move(request);
        t->logName = std::string(methodName(t->request.method)) + " " + std::string(withoutQuery(t->request.url));
        std::string address = escapeUnsafeUrlBytes(t->request.url);
        // GET variables travel in the address; for a POST the address stays without them and the
        // body carries the data.
        std::string url = t->request.method == HttpMethod::get ? withQuery(address, t->request.vars) : address;

        CURL* e = t->easy = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        // Lets run() find the Transfer again from a finished easy handle. The pointer stays good
        // when ownership moves into the active map, as only the unique_ptr moves.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program
        // with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing read from disk
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // Refuses an answer whose announced length is over the cap; receive counts what really
        // arrives, for answers that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "orvessa/0.1");
        // An empty Expect header: no 100-continue round trip before larger uploads.
        t->headers = curl_slist_append(t->headers, "Expect:");
        if (t->request.method == HttpMethod::post) {
            t->headers = curl_slist_append(t->headers, "Content-Type: application/octet-stream");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // libcurl keeps this pointer without copying, so the body must stay untouched in the
            // Transfer until the handle is gone.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        // A transfer that cannot be added never enters the active map, yet still delivers a
        // result, so the caller hears of it and the work count is settled.
        if (CURLMcode rc = curl_multi_add_handle(multi, e); rc != CURLM_OK) {
            HttpResult result;
            result.error = curl_multi_strerror(rc);
            deliver(*t, std::move(result));
            return;
        }
        active.emplace(id, std::move(t));
    }

    void abort(RequestId id) {
        auto it = active.find(id);
        if (it == active.end()) return; // already finished; its result will find no callback
        spdlog::debug("{} cancelled", it->second->logName);
        curl_multi_remove_handle(multi, it->second->easy);
        active.erase(it);
        // No result will be delivered for this transfer, so its workBegan is balanced here.
        dispatcher.workEnded();
    }

    void finish(Transfer& t, CURLcode code) {
        HttpResult result;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &result.status);
        // Tested before the general error case, because a transfer stopped by receive also ends
        // with an error code and would otherwise be reported as a transport error.
        if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            result.outcome = HttpOutcome::tooLarge;
            result.error = "answer larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
        } else if (code != CURLE_OK) {
            result.outcome = HttpOutcome::transportError;
            // The buffer holds libcurl's detailed message; when it was left empty, the general
            // text for the code is used.
            result.error = t.error[0] ? t.error : curl_easy_strerror(code);
        } else if (result.status >= 400) {
            result.outcome = HttpOutcome::httpError;
            result.error = "HTTP status " + std::to_string(result.status);
            result.body = std::move(t.received);
        } else {
            result.outcome = HttpOutcome::ok;
            result.body = std::move(t.received);
        }
        curl_multi_remove_handle(multi, t.easy);
        // Keeps the Transfer alive past the erase, since t refers to it and deliver still needs
        // its id and log name.
        auto owned = std::move(active.at(t.id));
        active.erase(t.id);
        deliver(*owned, std::move(result));
    }

    void deliver(const Transfer& t, HttpResult result) {
        if (result.ok())
            spdlog::debug("{} -> {} ({} bytes)", t.logName, result.status, result.body.size());
        else
            spdlog::debug("{} failed: {}", t.logName, result.error);
        // The weak pointer makes the posted result harmless once the client is destroyed, and an
        // id whose callback was cancelled yields an empty one that is not called.
        dispatcher.postFromWorker(
            [weak = std::weak_ptr<Callbacks>(callbacks), id = t.id, result = std::move(result)]() mutable {
                auto alive = weak.lock();
                if (!alive) return;
                if (auto done = alive->take(id)) done(std::move(result));
            });
        // Comes after the post, so the loop never sees the work as ended while its result is still
        // to be queued.
        dispatcher.workEnded();
    }
};

CurlHttp::CurlHttp(Dispatcher& dispatcher) : impl_(std::make_unique<Impl>(dispatcher)) {}

CurlHttp::~CurlHttp() = default;

RequestId CurlHttp::start(HttpRequest request, HttpCallback done) {
    RequestId id = impl_->nextId++;
    {
        std::lock_guard lock(impl_->callbacks->mutex);
        // The callback is stored and the work counted before the command is queued; otherwise a
        // quick worker could deliver a result that finds no callback, or end work that had not
        // begun.
        impl_->callbacks->pending.emplace(id, std::move(done));
    }
    impl_->dispatcher.workBegan();
    impl_->enqueue({Command::Kind::add, id, std::move(request)});
    return id;
}

void CurlHttp::cancel(RequestId id) {
    // From here on even a result already posted calls nothing; the command only frees the transfer
    // early.
    if (!impl_->callbacks->take(id)) return; // delivered already, or never ours
    impl_->enqueue({Command::Kind::cancel, id, {}});
}

} // namespace platform
