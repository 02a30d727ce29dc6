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

struct TCounted {
    static inline int alive = 0;
    TCounted() { ++alive; }
    ~TCounted() { --alive; }
};

TEST(PtrRegistry, CookiesFindOnlyLiveObjectsOfTheirKind) {
    int obj = 0;
    const TCookie c = IssueCookie(&obj, TPtrKind::ExecDisplay);
    ASSERT_NE(c, 0u);
    EXPECT_NE(c, reinterpret_cast<TCookie>(&obj)); // the address never travels
    EXPECT_EQ(CookieObject(c, TPtrKind::ExecDisplay), &obj);
    EXPECT_EQ(CookieObject(c, TPtrKind::ExecMsgArr), nullptr);
    EXPECT_EQ(CookieObject(c + 1, TPtrKind::ExecDisplay), nullptr);
    EXPECT_EQ(CookieObject(reinterpret_cast<TCookie>(&obj), TPtrKind::ExecDisplay), nullptr);
    EXPECT_NE(IssueCookie(&obj, TPtrKind::ExecDisplay), c); // each registration its own number
    DropCookiesOf(&obj);
    EXPECT_EQ(CookieObject(c, TPtrKind::ExecDisplay), nullptr);
    EXPECT_EQ(IssueCookie(nullptr, TPtrKind::ExecDisplay), 0u);
}

TEST(PtrRegistry, ParkedObjectsPassToWhoRedeemsOrAreFreed) {
    const TCookie a = ParkCookie(std::make_unique<TCounted>(), TPtrKind::ExecMsgArr);
    const TCookie b = ParkCookie(std::make_unique<TCounted>(), TPtrKind::ExecMsgArr);
    EXPECT_EQ(TCounted::alive, 2);
    EXPECT_EQ(RedeemParked<TCounted>(a, TPtrKind::ExecDisplay), nullptr); // another kind: nothing
    {
        std::unique_ptr<TCounted> got = RedeemParked<TCounted>(a, TPtrKind::ExecMsgArr);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(RedeemParked<TCounted>(a, TPtrKind::ExecMsgArr), nullptr); // redeemed once only
    }
    EXPECT_EQ(TCounted::alive, 1);
    {
        TCounted lent;
        const TCookie l = IssueCookie(&lent, TPtrKind::ExecMsgArr);
        EXPECT_EQ(RedeemParked<TCounted>(l, TPtrKind::ExecMsgArr), nullptr); // lent: never owned here
        EXPECT_EQ(CookieObject(l, TPtrKind::ExecMsgArr), &lent);
        DropCookie(l); // a lent object is not freed by its cookie
        EXPECT_EQ(TCounted::alive, 2);
    }
    DropCookie(b); // never redeemed (its window went away): freed
    EXPECT_EQ(TCounted::alive, 0);
    DropCookie(b);
}

} // namespace

} // namespace qv
