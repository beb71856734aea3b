/*
 * Checks that TSharedLibrary resolves routines from a system library by name, returns the same
 * pointer when a name is looked up again, and reports a missing routine or library with an
 * ESharedLibraryError.
 */
#include "SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SharedLibrary, LoadsOnFirstUseAndFindsRoutines)
{
    TSharedLibrary m("libm.so.6");
    auto* cosine = m.Function<double(double)>("cos");
    ASSERT_TRUE(cosine);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // A second lookup of the same name must yield the identical function pointer.
    EXPECT_EQ(m.Function<double(double)>("cos"), cosine);
    // A routine the library lacks is an error naming both; the library
    // stays usable.
    try {
        m.Symbol("no_such_routine_here");
        FAIL() << "a missing routine was found";
    } catch (const ESharedLibraryError& e) {
        EXPECT_EQ(std::string(e.what()), "系统库 libm.so.6 中没有例程 no_such_routine_here");
    }
    EXPECT_DOUBLE_EQ(m.Function<double(double)>("sqrt")(16.0), 4.0);
}

TEST(SharedLibrary, AMissingLibraryIsAnErrorEveryTime)
{
    TSharedLibrary lib("libqz-not-installed.so.1");
    // Two passes show that a failed load is not cached as success: each Symbol call raises again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lib.Symbol("anything");
            FAIL() << "a missing library was loaded";
        } catch (const ESharedLibraryError& e) {
            // rfind at position 0 only checks that the message starts with this prefix, because
            // the loader's reason after the colon varies.
            EXPECT_EQ(std::string(e.what()).rfind("无法加载系统库 libqz-not-installed.so.1: ", 0), 0u)
                << e.what();
        }
    }
}
