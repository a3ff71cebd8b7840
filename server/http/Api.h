#pragma once
// The table of operations: operation text -> handler.

#include "http/Context.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvessa::http {

using Handler = std::function<void(Context&)>;

class Api {
public:
    void get(const std::string& operation, Handler h) { get_[operation] = std::move(h); }
    void post(const std::string& operation, Handler h) { post_[operation] = std::move(h); }
    // A read of the catalogue alone: same variables, same answer, whoever asks (no session, no
    // other table), so its answers may be kept for a while (AnswerCache).
    void catalogueGet(const std::string& operation, Handler h) {
        get(operation, std::move(h));
        catalogue_.insert(operation);
    }
    bool isCatalogue(const std::string& operation) const { return catalogue_.count(operation) > 0; }

    const Handler* findGet(const std::string& operation) const { return find(get_, operation); }
    const Handler* findPost(const std::string& operation) const { return find(post_, operation); }
    bool knows(const std::string& operation) const { return findGet(operation) || findPost(operation); }

private:
    static const Handler* find(const std::unordered_map<std::string, Handler>& m, const std::string& op) {
        auto it = m.find(op);
        return it == m.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::string, Handler> get_, post_;
    std::unordered_set<std::string> catalogue_;
};

} // namespace orvessa::http
