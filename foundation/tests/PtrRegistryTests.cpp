#include <gtest/gtest.h>

#include "foundation/PtrRegistry.h"

namespace qv {

namespace {

TEST(PtrRegistry, OnlyLivePointersOfTheirKind) {
    int x = 0, y = 0;
    EXPECT_FALSE(IsLivePtr(&x, TPtrKind::SyncCall));
    {
        TPtrGrant g(&x, TPtrKind::SyncCall);
        EXPECT_TRUE(IsLivePtr(&x, TPtrKind::SyncCall));
        EXPECT_FALSE(IsLivePtr(&x, TPtrKind::Text)); // another kind is another promise
        EXPECT_FALSE(IsLivePtr(&y, TPtrKind::SyncCall));
        { TPtrGrant again(&x, TPtrKind::SyncCall); }
        EXPECT_TRUE(IsLivePtr(&x, TPtrKind::SyncCall)); // registrations count
    }
    EXPECT_FALSE(IsLivePtr(&x, TPtrKind::SyncCall));
    EXPECT_FALSE(IsLivePtr(nullptr, TPtrKind::Text));
}

} // namespace

} // namespace qv
