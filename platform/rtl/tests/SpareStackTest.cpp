#include "SpareStack.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <thread>

namespace {

// Where the deepest level of the last recursion had its frame.
const volatile char* Deepest = nullptr;

// A recursion that keeps to the guard: half a kilobyte of frame a level.
int Depth(int n)
{
    volatile char pad[512];
    pad[0] = char(n);
    if (n == 0) {
        Deepest = pad;
        return pad[0];
    }
    if (SpareStack::HasRoom()) return Depth(n - 1) + 1;
    int r = 0;
    SpareStack::Run([&] { r = Depth(n - 1) + 1; }, "too deep");
    return r;
}

// True when p lies in the stack of the thread that runs this.
bool OnThisThreadsStack(const volatile char* p)
{
    pthread_attr_t attr;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    const bool known = pthread_attr_getstack(&attr, &addr, &size) == 0;
    pthread_attr_destroy(&attr);
    const char* low = static_cast<const char*>(addr);
    const char* q = const_cast<const char*>(p);
    return known && q >= low && q < low + size;
}

TEST(SpareStack, RecursionGoesOnPastTheThreadsStack)
{
    // 20,000 levels of over half a kilobyte take more than the 8 MB of a
    // thread's stack (a sanitizer build's larger frames still fit the spare
    // stack's 32 MB beside it): the deepest level runs on the spare stack
    EXPECT_EQ(Depth(20000), 20000);
    EXPECT_FALSE(OnThisThreadsStack(Deepest));
    // and the spare stack is free again afterwards
    EXPECT_EQ(Depth(20000), 20000);
    EXPECT_FALSE(OnThisThreadsStack(Deepest));
    EXPECT_EQ(Depth(100), 100);
    EXPECT_TRUE(OnThisThreadsStack(Deepest));
}

TEST(SpareStack, RunawayRecursionEndsWithTheError)
{
    try {
        Depth(10000000);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "too deep");
    }
    EXPECT_EQ(Depth(100), 100);
}

TEST(SpareStack, ErrorsPassToTheCaller)
{
    EXPECT_THROW(SpareStack::Run([] { throw EConvertError("inside"); }, "too deep"), EConvertError);
    int ran = 0;
    SpareStack::Run([&] { ++ran; }, "too deep");
    EXPECT_EQ(ran, 1);
}

TEST(SpareStack, EachThreadHasItsOwn)
{
    int a = 0, b = 0;
    std::thread t1([&] { a = Depth(20000); });
    std::thread t2([&] { b = Depth(20000); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, 20000);
    EXPECT_EQ(b, 20000);
}

}  // namespace
