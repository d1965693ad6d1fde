// glibc reads its tunables once, before main, from GLIBC_TUNABLES: "glibc.malloc.hugetlb=1" has malloc
// advise the kernel to use transparent huge pages for the memory it maps. Setting it means starting the
// program again; exec keeps the process, its id and its open files.
#include "platform/huge_pages.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

static constexpr const char* kTunables = "GLIBC_TUNABLES";
static constexpr const char* kHugePagesTunable = "glibc.malloc.hugetlb";

std::string tunablesWithHugePages(const char* current) {
    // Present after the restart, and respected when whoever started us chose a value.
    if (current && strstr(current, kHugePagesTunable)) return "";
    const std::string wanted = std::string(kHugePagesTunable) + "=1";
    return current && *current ? std::string(current) + ":" + wanted : wanted;
}

void restartWithHugePages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    if (!argv || !argv[0]) return;
    const char* current = getenv(kTunables);
    const std::string wanted = tunablesWithHugePages(current);
    if (wanted.empty()) return;
    const std::string previous = current ? current : "";

    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';
    if (setenv(kTunables, wanted.c_str(), 1) != 0) return;
    execv(self, argv);
    // Still here: run on as we are, with the environment we were given.
    if (current)
        setenv(kTunables, previous.c_str(), 1);
    else
        unsetenv(kTunables);
#else
    (void)argv;
#endif
}

} // namespace platform
