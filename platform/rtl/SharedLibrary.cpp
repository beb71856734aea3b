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
            throw ESharedLibraryError("The system library " + FSoName + " cannot be loaded: " +
                                      (why ? why : "not found"));
        }
    }
    dlerror();
    void* p = dlsym(FHandle, name);
    if (!p) throw ESharedLibraryError("The system library " + FSoName + " has no routine " + name);
    return p;
}
