#pragma once
// Holds the satellite table's lock, when the targets have one, for as long as it lives.
#include <mutex>

class TableLock {
public:
    explicit TableLock(std::mutex* lock) : m_pLock(lock) {
        if (m_pLock)
            m_pLock->lock();
    }
    ~TableLock() {
        if (m_pLock)
            m_pLock->unlock();
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    std::mutex* m_pLock;
};
