#pragma once
// The process-wide table behind HANDLE values. Values come from a counter that only grows,
// so a stale handle can never name a later object, and are never 0 or INVALID_HANDLE_VALUE.
#include "FileApi.h"
#include "KernelObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class HandleTable {
public:
    static HandleTable& Instance();

    HANDLE Add(std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Find(HANDLE h) const;
    // The object behind h if it is of kind T; otherwise null with ERROR_INVALID_HANDLE set.
    template <class T> std::shared_ptr<T> FindAs(HANDLE h) const {
        auto object = std::dynamic_pointer_cast<T>(Find(h));
        if (!object)
            SetLastError(ERROR_INVALID_HANDLE);
        return object;
    }
    // Takes h out of the table; the caller gets the table's reference, or null.
    std::shared_ptr<KernelObject> Remove(HANDLE h);
    int Count() const;

private:
    HandleTable() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_objects;
    // Multiples of four, like the handset's handles; 64 bits never wrap in practice.
    std::uintptr_t m_next = 0x40;
};
