// The tunables the program restarts with: the huge-pages one is added to what the environment holds,
// and a value chosen there, even "0", stops the restart.
#include "platform/huge_pages.h"

#include <gtest/gtest.h>

namespace {

TEST(HugePages, TunableIsAddedUnlessTheEnvironmentChoseIt) {
    struct Case {
        const char* given;
        const char* wanted;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.tcache_count=0", "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", ""},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(unset)");
        EXPECT_EQ(platform::tunablesWithHugePages(c.given), c.wanted);
    }
}

} // namespace
