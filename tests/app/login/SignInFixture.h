#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "AppFixture.h"
#include "app/AllPages.h"
#include "app/kit/MySprite.h"
#include "app/manager/Api.h"
#include "display/TextField.h"

namespace apptest {

/// An app whose customer shell is up, with helpers to reach the sign-in pages and to read and
/// write the account file. `restart()` ends the run and starts a new one over the same storage
/// folder and protected storage, as a second launch of the app does.
class SignInFixture : public AppFixture {
protected:
    using Json = nlohmann::json;

    /// Answers held back by a test are delivered, so no page waits on them past the test.
    void TearDown() override;

    /// Starts the app with the customer shell on view.
    void openShell();
    /// Opens a login page over the shell, as a page that needs an account does.
    void openLogin();
    /// Ends this run (every page destroyed) and starts a new one with the shell on view.
    void restart();

    /// The live page with that instance name, or nullptr.
    template <class T>
    std::shared_ptr<T> pageNamed(const std::string& name) {
        auto* obj = h().driver().find(name);
        return obj ? std::dynamic_pointer_cast<T>(obj->shared_from_this()) : nullptr;
    }
    bool pageExists(const std::string& name) { return h().driver().find(name) != nullptr; }

    /// The text field at `path` (on the page on top).
    display::TextField& field(const std::string& path) { return h().get<display::TextField>(path); }
    /// Takes the focus from whatever field has it, as a tap beside the fields does.
    void leaveFields();

    std::string accountFile() const;
    void writeAccountFile(const std::string& xml) const;

    static Json customer(const std::string& phone, int id = 7);
    static Json technician(const std::string& name);
    static Json refused(const std::string& cause) { return {{"message", "0"}, {"cause", cause}}; }
    static Json ok() { return {{"message", "1"}}; }

    /// The four digits of the code in the last SMS sent.
    std::string sentCode() const;
    /// Lets the toast on view hide by itself.
    void toastGone() { advance(1100); }
};

} // namespace apptest
