#include "app/client/ClientMain.h"

#include <spdlog/spdlog.h>

#include "app/client/main/ClientMainView.h"

namespace app {

namespace {

bool notYet(const char* page) {
    spdlog::info("{} is not available in this version", page);
    return false;
}

} // namespace

void ClientMain::init() { myPage = addChild(std::make_shared<ClientMainView>()); }

std::shared_ptr<ClientMainView> ClientMain::home() const { return std::static_pointer_cast<ClientMainView>(myPage); }

bool ClientMain::addProjectFirstList() { return notYet("the project catalogue"); }
bool ClientMain::addServiceList(const std::string&, int) { return notYet("the technician list"); }
bool ClientMain::addAnytime() { return notYet("the on-call appointment"); }
bool ClientMain::addLessonList() { return notYet("the lessons"); }
bool ClientMain::addProjectDet(const std::string&, const std::string&) { return notYet("the project detail"); }
bool ClientMain::addServiceDet(const std::string&, int) { return notYet("the technician detail"); }

} // namespace app
