#pragma once
// A native shared library loaded at run time (dlopen), with its entry points
// looked up by name. Closed when the object goes.

#include <memory>
#include <string>

namespace host {

class NativeLibrary {
public:
    // None, with the loader's reason in error, when the file cannot be loaded.
    static std::unique_ptr<NativeLibrary> Open(const std::string& path, std::string& error);
    ~NativeLibrary();
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    // The entry point, or null when the library has none of that name.
    template <typename F>
    F* Function(const char* name) const {
        return reinterpret_cast<F*>(Symbol(name));
    }
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    NativeLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    void* m_handle;
    std::string m_path;
};

}  // namespace host
