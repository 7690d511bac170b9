#pragma once
// The eventfd a blocked call polls beside its descriptor, so that another thread can wake it
// (closing a descriptor does not wake a poll on it). A thread is blocked in at most one call at
// a time, so one event per thread serves every port it waits on, and a wake meant for one
// waiter can never be taken by another.
class WakeEvent {
public:
    // This thread's event, made on first use; -1 when the system has no descriptor left.
    static int CurrentThreadFd();
    static void Signal(int fd);
    static void Reset(int fd);
};
