#include "platform/Storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("orvessa-storage-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(StorageTest, NamesAreConfinedToTheFolder) {
    Storage storage(root);
    struct Case {
        std::string name;
        std::optional<fs::path> resolved;
    };
    const Case cases[] = {
        {"data/open.xml", root / "data/open.xml"},
        {"shareFloder/share.jpg", root / "shareFloder/share.jpg"},
        {"./data//account.xml", root / "data/account.xml"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"../outside", std::nullopt},
        {"data/../../outside", std::nullopt},
        {"data/..", std::nullopt},
        {std::string("data\0/x", 7), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storage.resolve(c.name), c.resolved);
        EXPECT_EQ(storage.writeFile(c.name, "x"), c.resolved.has_value());
    }
    // Nothing was written beside the folder.
    EXPECT_FALSE(fs::exists(root.parent_path() / "outside"));
}

TEST_F(StorageTest, WritesCreateFoldersAndReplaceWholeFiles) {
    Storage storage(root);
    EXPECT_FALSE(storage.readFile("data/open.xml"));
    ASSERT_TRUE(storage.writeFile("data/open.xml", "<open>first, longer content</open>"));
    ASSERT_TRUE(storage.writeFile("data/open.xml", "<open/>"));
    auto bytes = storage.readFile("data/open.xml");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "<open/>");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "data"), fs::directory_iterator()), 1);

    EXPECT_TRUE(storage.removeFile("data/open.xml"));
    EXPECT_FALSE(storage.exists("data/open.xml"));
    EXPECT_TRUE(storage.removeFile("data/open.xml"));
}

TEST_F(StorageTest, DefaultFolderFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(Storage::defaultRoot(), fs::path("/xdg/data/orvessa"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1); // invalid: ignored
    EXPECT_EQ(Storage::defaultRoot(), fs::path("/home/someone/.local/share/orvessa"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Storage::defaultRoot(), fs::path("/home/someone/.local/share/orvessa"));

    oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

} // namespace
