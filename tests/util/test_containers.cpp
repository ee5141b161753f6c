/*
 * Pins down the removal order of the two vector-based containers, front first for the queue and
 * back first for the stack, and the default value each returns when empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "util/ReadableQueue.h"
#include "util/ReadableStack.h"

TEST(ReadableQueue, DequeuesInInsertionOrderAndDefaultsWhenEmpty) {
    ReadableQueue<int> q;
    EXPECT_EQ(q.Dequeue(), 0);
    q.push_back(3);
    q.push_back(7);
    q.push_back(9);
    EXPECT_EQ(q.Dequeue(), 3);
    // Checked with ASSERT because q[0] below has no bounds check of its own.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], 7);  // still a list: indexable, browsable
    EXPECT_EQ(q.Dequeue(), 7);
    EXPECT_EQ(q.Dequeue(), 9);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.Dequeue(), 0);
}

TEST(ReadableStack, DepilesLastFirstAndDefaultsWhenEmpty) {
    // The last initializer is the top, so "home" comes out last.
    ReadableStack<std::string> s{"home", "options"};
    s.push_back("language");
    EXPECT_EQ(s.Depile(), "language");
    EXPECT_EQ(s.Depile(), "options");
    EXPECT_EQ(s.Depile(), "home");
    EXPECT_EQ(s.Depile(), "");
    EXPECT_TRUE(s.empty());
}

TEST(ReadableStack, EmptyStackOfObjectsGivesNoObject) {
    ReadableStack<std::shared_ptr<int>> s;
    // A default shared_ptr is null, so callers can test the result instead of checking for
    // emptiness first.
    EXPECT_EQ(s.Depile(), nullptr);
    s.push_back(std::make_shared<int>(4));
    auto p = s.Depile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 4);
}
