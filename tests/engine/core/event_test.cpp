// Events call their listeners in order and stay safe while listeners come and go.

#include <gtest/gtest.h>

#include "engine/core/event.h"

using engine::Event;
using engine::Subscription;

TEST(Events, ListenersRunInOrderAndSubscriptionsRemoveThem) {
    Event<int> e;
    std::vector<int> seen;
    Subscription a = e.subscribe([&](int x) { seen.push_back(x); });
    Subscription b = e.subscribe([&](int x) { seen.push_back(x * 10); });
    e.invoke(2);
    b.reset();
    e.invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 20, 3}));
    EXPECT_EQ(e.listenerCount(), 1u);
    {
        Subscription scoped = e.subscribe([&](int) { seen.push_back(-1); });
    }  // removed with its subscription
    e.invoke(4);
    EXPECT_EQ(seen.back(), 4);
}

TEST(Events, ListenersMayRemoveThemselvesOrAddOthersWhileRaised) {
    Event<> e;
    int first = 0, added = 0;
    Subscription self;
    Subscription late;
    self = e.subscribe([&] {
        ++first;
        self.reset();  // removing the running listener is safe
        late = e.subscribe([&] { ++added; });
    });
    e.invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0);  // added during the raise: called from the next raise on
    e.invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
}

TEST(Events, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription s;
    {
        Event<float> e;
        s = e.subscribe([](float) {});
    }
    s.reset();
    EXPECT_FALSE(s.active());
}
