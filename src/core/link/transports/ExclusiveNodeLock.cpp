#include "core/link/transports/ExclusiveNodeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace servoprog::link {

ExclusiveNodeLock::ExclusiveNodeLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        openError_ = errno;
        return;
    }
    int status;
    do {
        status = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status == 0) {
        outcome_ = Outcome::Held;
        return;
    }
    // EWOULDBLOCK: someone holds it. On a device node flock fails otherwise
    // only with ENOLCK (the kernel is short of memory); that is taken as in
    // use too, since the node cannot be had for this program alone, and the
    // transport tries again at its next enumeration.
    outcome_ = Outcome::InUse;
    ::close(fd_);
    fd_ = -1;
}

ExclusiveNodeLock::~ExclusiveNodeLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool ExclusiveNodeLock::permissionDenied() const { return openError_ == EACCES || openError_ == EPERM; }

}  // namespace servoprog::link
