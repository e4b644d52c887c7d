#pragma once
// Installs one implementation of a service for the lifetime of the object and
// puts back the one installed before.

namespace support {

template <typename I>
class Installed {
public:
    explicit Installed(I* service) : m_before(I::Install(service)) {}
    ~Installed() { I::Install(m_before); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    I* m_before;
};

}  // namespace support
