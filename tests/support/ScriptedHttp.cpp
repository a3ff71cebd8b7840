/*
 * Plays the network for tests: scripts registered per operation decide what a request gets.
 * Starting a request records it, picks a script and either posts the result through the dispatcher
 * or parks it until the test releases or cancels it. Posted jobs look at a shared set of cancelled
 * ids just before calling back, so a cancel also stops an answer that is already on its way.
 */
#include "ScriptedHttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace support {

using platform::HttpOutcome;
using platform::HttpResult;

// Takes the last path segment once the query and trailing slashes are gone:
// "/massagist/login/?a=1" gives "login".
std::string operationOf(std::string_view url) {
    url = platform::withoutQuery(url);
    while (url.size() > 1 && url.back() == '/') url.remove_suffix(1);
    auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// The first value wins when a name is repeated, and an empty value is still distinct from a
// missing name.
std::optional<std::string> ScriptedHttp::Request::var(std::string_view name) const {
    for (const auto& [n, v] : vars)
        if (n == name) return v;
    return std::nullopt;
}

ScriptedHttp::Script& ScriptedHttp::Script::body(std::string text, long status) {
    return body(platform::Bytes(text.begin(), text.end()), status);
}

ScriptedHttp::Script& ScriptedHttp::Script::body(platform::Bytes bytes, long status) {
    // Starts from a clean result so that nothing of an earlier fail or cut lingers. The silent,
    // held and remaining settings are left as they are.
    result = {};
    result.status = status;
    result.outcome = status >= 400 ? HttpOutcome::httpError : HttpOutcome::ok;
    if (status >= 400) result.error = "HTTP status " + std::to_string(status);
    result.body = std::move(bytes);
    return *this;
}

ScriptedHttp::Script& ScriptedHttp::Script::json(const nlohmann::json& answer) { return body(answer.dump()); }

ScriptedHttp::Script& ScriptedHttp::Script::status(long code, std::string text) { return body(std::move(text), code); }

ScriptedHttp::Script& ScriptedHttp::Script::fail(std::string error) {
    result = {};
    result.outcome = HttpOutcome::transportError;
    result.error = std::move(error);
    return *this;
}

// A transfer that began well and broke off: status 200 and the partial bytes are there, yet the
// outcome is a transport error.
ScriptedHttp::Script& ScriptedHttp::Script::cut(std::string partial) {
    result = {};
    result.status = 200;
    result.outcome = HttpOutcome::transportError;
    result.error = "transfer closed with outstanding read data remaining";
    result.body.assign(partial.begin(), partial.end());
    return *this;
}

ScriptedHttp::Script& ScriptedHttp::Script::tooLarge() {
    result = {};
    result.status = 200;
    result.outcome = HttpOutcome::tooLarge;
    result.error = "answer larger than the cap";
    return *this;
}

ScriptedHttp::Script& ScriptedHttp::Script::silence() {
    silent = true;
    return *this;
}

ScriptedHttp::Script& ScriptedHttp::Script::hold() {
    held = true;
    return *this;
}

ScriptedHttp::Script& ScriptedHttp::Script::times(int count) {
    // Only a positive count is used up by requests; with zero or less the script keeps answering.
    remaining = count;
    return *this;
}

// Owned by the ScriptedHttp through a shared pointer, while posted jobs hold it weakly and so can
// tell when the owner is gone.
struct ScriptedHttp::Live {
    std::set<platform::RequestId> cancelled;
};

ScriptedHttp::ScriptedHttp(platform::Dispatcher& dispatcher)
    : dispatcher_(dispatcher), live_(std::make_shared<Live>()) {}

ScriptedHttp::~ScriptedHttp() = default;

ScriptedHttp::Script& ScriptedHttp::on(std::string operation, Predicate when) {
    auto script = std::make_unique<Script>();
    script->operation = std::move(operation);
    script->matches = std::move(when);
    // The answer until the caller chains another: an empty JSON object.
    script->body(std::string("{}"));
    scripts_.push_back(std::move(script));
    // Each script has its own allocation, so this reference survives later additions. It ends when
    // the script is used up or cleared.
    return *scripts_.back();
}

void ScriptedHttp::clearScripts() { scripts_.clear(); }

platform::RequestId ScriptedHttp::start(platform::HttpRequest request, platform::HttpCallback done) {
    Request r;
    r.id = nextId_++;
    r.method = request.method;
    r.url = request.url;
    r.operation = operationOf(request.url);
    r.vars = request.vars;
    r.body = request.body;
    // Recorded before a script is looked for, so unscripted requests show up in the list too.
    requests_.push_back(r);

    // The newest script that matches wins.
    auto it = std::find_if(scripts_.rbegin(), scripts_.rend(), [&](const auto& s) {
        return s->operation == r.operation && (!s->matches || s->matches(r));
    });
    if (it == scripts_.rend()) {
        unscripted_.push_back(r.operation);
        // A forgotten script is a fault of the test: it fails, naming what the app asked for.
        if (failUnscripted) ADD_FAILURE() << "request not scripted: " << r.operation << " (" << r.url << ")";
        HttpResult failure;
        failure.error = "no scripted answer for " + r.operation;
        deliver(r.id, std::move(failure), std::move(done));
        return r.id;
    }
    Script& script = **it;
    // Copied, since the script may serve more requests or be erased below.
    HttpResult result = script.result;
    // Applies the request's own cap to successful answers only; a body of exactly maxBodyBytes
    // still passes.
    if (result.outcome == HttpOutcome::ok && result.body.size() > request.maxBodyBytes) {
        result = {};
        result.status = 200;
        result.outcome = HttpOutcome::tooLarge;
        result.error = "answer larger than the cap";
    }
    // Both flags are read now because the next step may destroy the script.
    bool silent = script.silent;
    bool held = script.held;
    // The base of a reverse iterator lies one element further on, so it is advanced first: with
    // three scripts and the last one matched, it.base() is the end, while std::next(it).base() is
    // the third script itself.
    if (script.remaining > 0 && --script.remaining == 0) scripts_.erase(std::next(it).base());

    // Held and silent requests wait on the test, not on a thread, so they are not counted as
    // outstanding work: a settling test must not wait for them.
    if (silent || held)
        waiting_.push_back({r.id, r.operation, std::move(result), silent, std::move(done)});
    else
        deliver(r.id, std::move(result), std::move(done));
    return r.id;
}

void ScriptedHttp::deliver(platform::RequestId id, HttpResult result, platform::HttpCallback done) {
    dispatcher_.workBegan();
    dispatcher_.postFromWorker(
        [weak = std::weak_ptr<Live>(live_), id, result = std::move(result), done = std::move(done)]() mutable {
            auto live = weak.lock();
            // Drops the answer without calling back when the ScriptedHttp has been destroyed or
            // the request was cancelled after posting.
            if (!live || live->cancelled.count(id)) return;
            done(std::move(result));
        });
    dispatcher_.workEnded();
}

void ScriptedHttp::cancel(platform::RequestId id) {
    for (auto& r : requests_)
        if (r.id == id) r.cancelled = true;
    // Covers an answer already posted; the next line covers one still parked, whose callback is
    // dropped with it.
    live_->cancelled.insert(id);
    std::erase_if(waiting_, [id](const Pending& p) { return p.id == id; });
}

// Sends the held answers of one operation, or of all operations when the name is empty, in the
// order they were parked. Silent requests stay parked and are not counted.
int ScriptedHttp::release(std::string_view operation) {
    int released = 0;
    std::vector<Pending> keep;
    for (auto& p : waiting_) {
        if (!p.silent && (operation.empty() || p.operation == operation)) {
            deliver(p.id, std::move(p.result), std::move(p.done));
            ++released;
        } else {
            keep.push_back(std::move(p));
        }
    }
    waiting_ = std::move(keep);
    return released;
}

std::vector<ScriptedHttp::Request> ScriptedHttp::requestsFor(std::string_view operation) const {
    std::vector<Request> out;
    for (const auto& r : requests_)
        if (r.operation == operation) out.push_back(r);
    return out;
}

std::optional<ScriptedHttp::Request> ScriptedHttp::last(std::string_view operation) const {
    // Searches from the newest request back and returns a copy, so a later cancel does not show in
    // it.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->operation == operation) return *it;
    return std::nullopt;
}

} // namespace support
