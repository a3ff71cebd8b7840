/*
 * Runs Storage against a real folder under the test temp directory, covering name resolution,
 * whole-file replacement, the default folder and failing writes. The fixture supplies the root
 * path and wipes it around each test. Failures are forced in two ways: a root beneath a plain
 * file, where no write can start, and a lowered process file size limit, where a write stops
 * partway. Environment variables and that limit belong to the whole process, so the code that
 * changes them puts them back.
 */
#include "platform/Storage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share this path, so it is wiped here as well as in TearDown. The folder is not
        // created: the first write has to do that.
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
    // "./data//account.xml" shows that names are normalised before use, while "data/.." stays
    // inside but names the folder itself and is refused. The last name is built with an explicit
    // length of 7 to keep the NUL and the "/x" behind it; without the length the string would end
    // at "data".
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
        // Writing must agree with resolve: a name that resolves is written, a refused one returns
        // false.
        EXPECT_EQ(storage.writeFile(c.name, "x"), c.resolved.has_value());
    }
    // Nothing was written beside the folder.
    EXPECT_FALSE(fs::exists(root.parent_path() / "outside"));
}

TEST_F(StorageTest, WritesCreateFoldersAndReplaceWholeFiles) {
    Storage storage(root);
    EXPECT_FALSE(storage.readFile("data/open.xml"));
    // The first content is the longer one, so a write that overlaid the old bytes without
    // shortening the file would leave a visible tail.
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
    // The values are copied into strings because setenv may invalidate what getenv returned. The
    // old pointers are later only tested for null, which tells an unset variable from an empty
    // one.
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

namespace {

std::string contentOf(const Storage& storage, std::string_view name) {
    auto bytes = storage.readFile(name);
    // The marker keeps a missing file distinct from an empty one in a failed comparison.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
}

size_t entriesIn(const fs::path& folder) {
    // With an error code, a folder that cannot be opened gives the end iterator instead of
    // throwing, so a missing folder counts as 0 entries.
    std::error_code ec;
    return std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator());
}

/// Lowers the largest file this process may write, as a full disk does, for one scope. Unlike
/// file modes it also binds root, so it holds where the tests run.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Unhandled, SIGXFSZ would end the test process, so it is ignored before the limit drops.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit lowered = saved_;
        // Only the soft limit is lowered; an unprivileged process could not raise the hard one
        // again.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes up before the signal handler returns, so the low limit is never in force with
    // the default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit saved_{};
    void (*oldSignal_)(int) = nullptr;
};

} // namespace

TEST_F(StorageTest, AFolderThatTakesNoWritesFailsEachWriteAndTellsOnce) {
    // A storage folder beneath a plain file can never be made, whoever runs the test.
    fs::create_directories(root);
    { std::ofstream(root / "file") << "x"; }
    Storage storage(root / "file" / "storage");
    std::vector<std::string> told;
    storage.onWriteFailure([&](std::string_view name) { told.emplace_back(name); });

    for (const char* name : {"data/open.xml", "data/account.xml", "shareFloder/share.jpg", "data/open.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(storage.writeFile(name, "<open/>"));
        EXPECT_FALSE(storage.exists(name));
        EXPECT_FALSE(storage.readFile(name));
    }
    // Four writes failed, two of them for the same name, yet only the first was reported.
    EXPECT_EQ(told, std::vector<std::string>{"data/open.xml"});
    EXPECT_TRUE(storage.writeFailed());
    // A refused name is no fault of the folder.
    Storage healthy(root / "healthy");
    // Shares the vector with the first storage, so a size still at 1 shows this callback did not
    // run.
    healthy.onWriteFailure([&](std::string_view name) { told.emplace_back(name); });
    EXPECT_FALSE(healthy.writeFile("../outside", "x"));
    EXPECT_FALSE(healthy.writeFailed());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(StorageTest, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    Storage storage(root);
    int told = 0;
    storage.onWriteFailure([&](std::string_view) { ++told; });
    const std::string old = "<open><mark>0</mark></open>";
    ASSERT_TRUE(storage.writeFile("data/open.xml", old));

    // At 256 KiB this is four times the limit below, so a write gets under way before it fails.
    const std::string big(256 * 1024, 'x');
    {
        FileSizeLimit limit(64 * 1024); // the first 64 KiB go out, then the disk is "full"
        EXPECT_FALSE(storage.writeFile("data/open.xml", big));
        EXPECT_FALSE(storage.writeFile("shareFloder/share.jpg", big));
    }
    EXPECT_EQ(contentOf(storage, "data/open.xml"), old);
    EXPECT_FALSE(storage.exists("shareFloder/share.jpg"));
    // No half-written temporary file stays beside either.
    EXPECT_EQ(entriesIn(root / "data"), 1u);
    EXPECT_EQ(entriesIn(root / "shareFloder"), 0u);
    EXPECT_EQ(told, 1);

    // Once there is room again, writes go through.
    ASSERT_TRUE(storage.writeFile("data/open.xml", big));
    EXPECT_EQ(contentOf(storage, "data/open.xml"), big);
}
