#pragma once
// The table of operations: operation text -> handler.

#include "http/Context.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace orvessa::http {

using Handler = std::function<void(Context&)>;

class Api {
public:
    void get(const std::string& operation, Handler h) { get_[operation] = std::move(h); }
    void post(const std::string& operation, Handler h) { post_[operation] = std::move(h); }

    const Handler* findGet(const std::string& operation) const { return find(get_, operation); }
    const Handler* findPost(const std::string& operation) const { return find(post_, operation); }
    bool knows(const std::string& operation) const { return findGet(operation) || findPost(operation); }

private:
    static const Handler* find(const std::unordered_map<std::string, Handler>& m, const std::string& op) {
        auto it = m.find(op);
        return it == m.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::string, Handler> get_, post_;
};

} // namespace orvessa::http
