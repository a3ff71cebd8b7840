#include <gtest/gtest.h>

#include <fstream>

#include "AppFixture.h"
#include "app/AttView.h"
#include "app/OpeningView.h"
#include "app/manager/Api.h"

using namespace app;
using Json = nlohmann::json;

namespace {

/// The app on a storage folder that takes no writes: it lies beneath a plain file, which holds
/// for root as for anyone.
class StorageFault : public apptest::AppFixture {
protected:
    StorageFault() {
        { std::ofstream(tempDir / "file") << "x"; }
        storage = std::make_unique<platform::Storage>(tempDir / "file" / "storage");
        OpeningView::install();
        makeStage();
    }
    void scriptDefaults() override {
        http->on(api::picture_findByType).json({{"message", "1"}, {"pictures", Json::array()}});
        http->on(api::city_findAll).json({{"message", "1"}, {"cityList", Json::array()}});
        http->on("v1").silence();
    }
};

TEST_F(StorageFault, AnUnwritableFolderIsToldOnceAndTheRunGoesOn) {
    startApp();
    settle();
    // The first-run mark was written twice already; the user hears of it once.
    EXPECT_EQ(toast(), orvessa::STORAGE_FAILED_TEXT);
    EXPECT_FALSE(storage->exists(OpeningView::OPEN_FILE));
    advance(AttView::HIDE_MS + 100);
    EXPECT_EQ(toast(), "");

    // The next saves fail as quietly.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(storage->writeFile("data/account.xml", "<Date/>"));
    settle();
    for (int i = 0; i < 20; ++i) {
        advance(100);
        EXPECT_NE(toast(), orvessa::STORAGE_FAILED_TEXT);
    }
    // The opening screen went on to the shell all the same.
    EXPECT_TRUE(static_cast<bool>(AllPages::myCView));
}

} // namespace
