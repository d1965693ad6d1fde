// Linux gives every thread its own nice value: setpriority on the thread's id changes that thread
// alone.
#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

// Far enough below the GL thread (nice 0) that it wins a core whenever both want one, while the
// helpers still run on every core it leaves.
static constexpr int kBackgroundNice = 10;

void lowerThisThreadsPriority() {
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), kBackgroundNice);
}

} // namespace platform
