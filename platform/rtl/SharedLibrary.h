// A system library that only some of the work needs (posting a form over the
// network, handing a job to the print spooler), loaded on its first use
// instead of with the program: every library loaded at start-up, with all
// it pulls in, is mapped and relocated on every start, used or not.
#pragma once

#include "Exceptions.h"

#include <mutex>
#include <string>

QZ_EXCEPTION(ESharedLibraryError, Exception)

class TSharedLibrary {
public:
    // soName: the name the system's loader looks for ("libcurl.so.4").
    explicit TSharedLibrary(std::string soName);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // The routine of that name, with the type of its declaration in the
    // library's header: Function<decltype(curl_easy_init)>("curl_easy_init").
    // Loads the library the first time; raises ESharedLibraryError naming the
    // library, or the routine, when either cannot be found (and tries again
    // on the next call). The library stays loaded until the program ends.
    template <class F> F* Function(const char* name) { return reinterpret_cast<F*>(Symbol(name)); }

    void* Symbol(const char* name);
    const std::string& SoName() const { return FSoName; }

private:
    std::string FSoName;
    void* FHandle = nullptr;
    std::mutex FLock;
};
