/*
 * Opens the library on the first symbol lookup, under the lock, and keeps the handle for later
 * calls; a failed load or lookup raises ESharedLibraryError.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

TSharedLibrary::TSharedLibrary(std::string soName) : FSoName(std::move(soName)) {}

void* TSharedLibrary::Symbol(const char* name)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (!FHandle) {
        FHandle = dlopen(FSoName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle) {
            const char* why = dlerror();
            throw ESharedLibraryError("无法加载系统库 " + FSoName + ": " +
                                      (why ? why : "找不到该库"));
        }
    }
    // Clears any earlier loader error before dlsym.
    dlerror();
    void* p = dlsym(FHandle, name);
    if (!p) throw ESharedLibraryError("系统库 " + FSoName + " 中没有例程 " + name);
    return p;
}
