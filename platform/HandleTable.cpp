/*
 * Maps handle values to shared objects, with one mutex around each access to the map. Lookups hand
 * out a further reference, so an object found stays alive after the lock is released, even if
 * another thread removes its handle.
 */
#include "HandleTable.h"

HandleTable& HandleTable::Instance() {
    // Never destroyed: a detached thread may still close its handles while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(m_mutex);
    // The first handle is 0x40, the next 0x44.
    std::uintptr_t key = m_next;
    m_next += 4;
    m_objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> HandleTable::Find(HANDLE h) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(h));
    return it == m_objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> HandleTable::Remove(HANDLE h) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == m_objects.end())
        return nullptr;
    // Moved out before the erase, so that a last reference is dropped by the caller and no
    // destructor runs under the lock.
    auto object = std::move(it->second);
    m_objects.erase(it);
    return object;
}

int HandleTable::Count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_objects.size());
}
