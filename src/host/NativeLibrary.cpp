/*
 * Wraps dlopen, dlsym and dlclose so that a library stays loaded exactly as long as its owning
 * object.
 */
#include "host/NativeLibrary.h"

#include <dlfcn.h>

namespace host {

std::unique_ptr<NativeLibrary> NativeLibrary::Open(const std::string& path, std::string& error) {
    // Names without a folder would be searched for along the system's paths.
    if (path.find('/') == std::string::npos) {
        error = "not a path: " + path;
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols out of later loads.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = why ? why : "cannot load " + path;
        return nullptr;
    }
    return std::unique_ptr<NativeLibrary>(new NativeLibrary(handle, path));
}

// Pointers obtained from Symbol must not be used after this.
NativeLibrary::~NativeLibrary() { ::dlclose(m_handle); }

void* NativeLibrary::Symbol(const char* name) const { return ::dlsym(m_handle, name); }

}  // namespace host
