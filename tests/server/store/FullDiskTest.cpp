// The database on a disk that fills up: writes are refused, reads go on, and writing recovers.

#include "FlowServer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orvessa::testing {
namespace {

// The database on a small tmpfs that is then filled up.
TEST(FullDisk, WritesAreRefusedReadsGoOnAndWritingRecovers) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time from sharing a mount point.
    fs::path mount = fs::temp_directory_path() / ("orvessa-full-disk-" + std::to_string(::getpid()));
    fs::create_directories(mount);
    std::string cmd = "mount -t tmpfs -o size=4m tmpfs '" + mount.string() + "' 2>/dev/null";
    // Even root may be refused a mount, in a container for example, so the command's result
    // decides as well. The directory just made is removed before skipping.
    if (::geteuid() != 0 || std::system(cmd.c_str()) != 0) {
        fs::remove(mount);
        GTEST_SKIP() << "mounting a small tmpfs needs root (as on CI); the full-disk case was not run";
    }
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv gave. After this, oldTmp only tells
    // whether the variable was set.
    std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", mount.c_str(), 1);
    {
        // Built while TMPDIR names the small mount, so that its files land there. The variable is
        // put back straight afterwards.
        FlowServer s;
        if (oldTmp)
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        auto alice = s.login(Fixture::alicePhone);
        auto feedback = [&] {
            return s.get("feedbackInfo_add", {{"cId", str(s.fx().alice)}, {"feedbackInfo", std::string(400, 'f')}},
                         alice);
        };
        ASSERT_EQ(feedback().body["message"], "1");
        // Fill what is left.
        fs::path filler = mount / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            std::string block(64 * 1024, 'z');
            // Writes 64 KiB blocks until the stream reports a failure, which is the disk being
            // full.
            while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
        }
        bool refused = false;
        // The first writes may still fit into space the database already holds, so the refusal is
        // awaited over many calls. It must come as message "0" in an answer with status 200.
        for (int i = 0; i < 3000 && !refused; ++i) {
            auto a = feedback();
            ASSERT_EQ(a.status, 200);
            refused = a.body["message"] == "0";
        }
        EXPECT_TRUE(refused) << "a write on a full disk was acknowledged";
        EXPECT_EQ(s.get("city_findAll").body["message"], "1");
        EXPECT_EQ(s.get("address_showAddresses", {{"cId", str(s.fx().alice)}}, alice).body["message"], "1");
        // Space returns while the same server keeps running, so writing has to recover without a
        // restart.
        fs::remove(filler);
        EXPECT_EQ(feedback().body["message"], "1");
    }
    // Done after the server's block has ended, since a mount with open files cannot be unmounted.
    std::system(("umount '" + mount.string() + "'").c_str());
    fs::remove(mount);
}

} // namespace
} // namespace orvessa::testing
