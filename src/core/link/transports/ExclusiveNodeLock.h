// Platform file (POSIX): marks a device node as taken by this program, for as
// long as the object lives.
//
// The lock is flock(LOCK_EX | LOCK_NB) on a descriptor of its own. flock
// belongs to the open file description, so any other descriptor of the node,
// in another process or in this one, is refused the lock meanwhile; the
// kernel drops it when the descriptor is closed, also when the program dies.
// It is advisory: it keeps out every program that asks for it (the window and
// servoctl do), not one that opens the node without asking.
#pragma once

#include <string>

namespace servoprog::link {

class ExclusiveNodeLock {
public:
    enum class Outcome {
        Held,       // this object holds the node
        InUse,      // another descriptor holds it
        NotOpened,  // the node could not be opened (see openError)
    };

    // Opens the node for reading and writing, as the transport does, and tries
    // to lock it once; it never waits.
    explicit ExclusiveNodeLock(const std::string& path);
    ~ExclusiveNodeLock();
    ExclusiveNodeLock(const ExclusiveNodeLock&) = delete;
    ExclusiveNodeLock& operator=(const ExclusiveNodeLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // The open was refused for lack of permission.
    bool permissionDenied() const;

private:
    int fd_ = -1;
    int openError_ = 0;  // errno of a failed open
    Outcome outcome_ = Outcome::NotOpened;
};

}  // namespace servoprog::link
