#include "WakeEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct ThreadEvent {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~ThreadEvent() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

int WakeEvent::CurrentThreadFd() {
    thread_local ThreadEvent event;
    return event.fd;
}

void WakeEvent::Signal(int fd) {
    std::uint64_t one = 1;
    // Fails only when the counter is already non-zero beyond reason: it is signalled then.
    [[maybe_unused]] auto n = write(fd, &one, sizeof one);
}

void WakeEvent::Reset(int fd) {
    std::uint64_t value = 0;
    [[maybe_unused]] auto n = read(fd, &value, sizeof value);
}
