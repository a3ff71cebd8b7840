// The memory password hashing takes: a limit on the hashes that run at once.

#include "TestServer.h"

#include "util/Secrets.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace orvessa::testing {
namespace {

// Parallel logins wait for a hash slot instead of each taking the cost's memory at once.
TEST(PasswordHashes, RunAtMostTheLimitAtOnce) {
    if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
    constexpr std::size_t kMemory = 32u << 20;
    util::limitConcurrentHashes(2);
    long before = peakKib();
    std::vector<std::thread> logins;
    for (int i = 0; i < 8; ++i)
        logins.emplace_back([] { util::hashPassword("guess", util::PasswordCost{1, kMemory}); });
    for (auto& t : logins) t.join();
    long grown = peakKib() - before;
    util::limitConcurrentHashes(4);
    // Two at a time take about 64 MiB; eight at once would take 256 MiB.
    EXPECT_LT(grown, static_cast<long>(4 * kMemory / 1024)) << "peak memory grew by " << grown << " KiB";
    EXPECT_GT(grown, static_cast<long>(kMemory / 1024));
    std::printf("8 parallel hashes of 32 MiB, 2 at a time: peak memory grew by %ld KiB\n", grown);
}

} // namespace
} // namespace orvessa::testing
