// Memory for the program's large blocks in huge pages.
#pragma once

#include <string>

namespace platform {

// Restarts the program, with the same arguments, asking the C library to back its large blocks with
// huge pages, unless it already runs that way or the choice was made in the environment. The GL
// driver keeps every texture and target in such blocks, and on a virtual machine touching them a
// small page at a time can take most of the start-up. Returns when the program runs on as it is:
// already restarted, or where restarting is not possible. Under valgrind, start the program with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=0: the restarted program would run outside it.
void restartWithHugePages(char** argv);

// The C library's tunables to restart with, given those of the environment (null when unset): the
// huge-pages tunable added to them; empty when they already choose a value for it.
std::string tunablesWithHugePages(const char* current);

} // namespace platform
