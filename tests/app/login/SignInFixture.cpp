#include "SignInFixture.h"

#include <regex>

#include "app/login/AccountFile.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace apptest {

namespace {

/// Stands for the customer shell: the sign-in pages only hide and show it.
class ShellStandIn : public app::MySprite {
public:
    ShellStandIn() { name = "Cmain"; }
    void init() override {
        inNum = 0;
        backable = false;
        addChild(artwork::make("BackGround"));
    }
};

} // namespace

void SignInFixture::TearDown() {
    if (http && http->release() > 0) settle();
}

void SignInFixture::openShell() {
    startApp();
    auto shell = std::make_shared<ShellStandIn>();
    app::AllPages::myCView = std::static_pointer_cast<app::MySprite>(shell);
    app::AllPages::addPage(shell);
    passTransition();
}

void SignInFixture::openLogin() {
    app::AllPages::addLogin();
    passTransition();
}

void SignInFixture::restart() {
    // Order matters: settle() lets work left by the old pages run out before makeStage() sets up
    // the next run.
    stage->removeChildren();
    root.reset();
    // The page container outlives the root; its pages go while the old loop still exists.
    app::orvessa::resetAll();
    settle();
    makeStage();
    openShell();
}

void SignInFixture::leaveFields() {
    stage->setFocus(nullptr);
    settle();
}

std::string SignInFixture::accountFile() const {
    auto bytes = storage->readFile(app::AccountFile::path);
    // A file that can't be read and an empty one both give "".
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void SignInFixture::writeAccountFile(const std::string& xml) const {
    ASSERT_TRUE(storage->writeFile(app::AccountFile::path, xml));
}

nlohmann::json SignInFixture::customer(const std::string& phone, int id) {
    return {
        {"message", "1"}, {"type", "customer"}, {"customer", {{"id", id}, {"phoneNum", phone}, {"name", "王女士"}}}};
}

nlohmann::json SignInFixture::technician(const std::string& name) {
    return {{"message", "1"},
            {"type", "technician"},
            {"technician", {{"id", 3}, {"phoneNum", "13900000001"}, {"name", name}}}};
}

std::string SignInFixture::sentCode() const {
    auto sms = http->last(app::api::customer_sendMessage);
    if (!sms) return {};
    std::smatch m;
    const auto msg = sms->var("msg").value_or("");
    // Takes the first four digits in a row, so "code 4821, 10 minutes" gives "4821"; no SMS or no
    // match gives "".
    return std::regex_search(msg, m, std::regex("([0-9]{4})")) ? m[1].str() : std::string();
}

} // namespace apptest
