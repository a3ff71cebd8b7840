// The real libsecret against whatever Secret Service the session offers (the CTest entry
// starts a throwaway gnome-keyring in a private D-Bus session), and the in-memory store.
#include "MemorySecretStore.h"
#include "platform/LibsecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

void expectRoundTrip(SecretStore& store) {
    const std::string account = "13800138000-" + std::to_string(::getpid());
    const std::string other = account + "-other";
    ASSERT_TRUE(store.remove(account));
    EXPECT_EQ(store.get(account), std::nullopt);

    ASSERT_TRUE(store.set(account, "pässwörd 密码 &=;"));
    ASSERT_TRUE(store.set(other, "another"));
    EXPECT_EQ(store.get(account), "pässwörd 密码 &=;");
    ASSERT_TRUE(store.set(account, "changed")); // replaces, never duplicates
    EXPECT_EQ(store.get(account), "changed");

    EXPECT_TRUE(store.remove(account));
    EXPECT_EQ(store.get(account), std::nullopt);
    EXPECT_TRUE(store.remove(account)); // nothing left to remove is still success
    EXPECT_EQ(store.get(other), "another");
    EXPECT_TRUE(store.remove(other));
}

TEST(SecretStore, MemoryRoundTrip) {
    support::MemorySecretStore store;
    expectRoundTrip(store);
}

TEST(SecretStore, LibsecretRoundTrip) {
    if (std::getenv("ORVESSA_NO_SECRET_SERVICE")) GTEST_SKIP() << "run without a secret service";
    LibsecretStore store;
    if (!store.set("probe", "probe")) GTEST_SKIP() << "no secret service answers in this session";
    store.remove("probe");
    expectRoundTrip(store);
}

TEST(SecretStore, LibsecretWithoutServiceFailsQuietly) {
    if (!std::getenv("ORVESSA_NO_SECRET_SERVICE")) GTEST_SKIP() << "only meaningful without a secret service";
    LibsecretStore store;
    EXPECT_FALSE(store.set("13800138000", "secret"));
    EXPECT_EQ(store.get("13800138000"), std::nullopt);
    EXPECT_FALSE(store.remove("13800138000"));
}

} // namespace
