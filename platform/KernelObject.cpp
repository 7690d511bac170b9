/*
 * Supplies the failing defaults for byte I/O and translates errno values into the error codes that
 * callers of handles expect. The translations only return a code; setting it is left to the
 * caller.
 */
#include "KernelObject.h"

#include "FileApi.h"

#include <cerrno>

BOOL KernelObject::Read(void*, DWORD, DWORD*) {
    // The count is not written, so it means nothing after FALSE.
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL KernelObject::Write(const void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

DWORD KernelObject::OpenError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    // A device node can exist with no device behind it; that counts as a missing name.
    case ENXIO:
    case ENODEV:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD KernelObject::IoError(int error) {
    // A descriptor opened for the other direction only.
    if (error == EBADF)
        return ERROR_ACCESS_DENIED;
    return ERROR_GEN_FAILURE;
}
