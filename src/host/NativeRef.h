#pragma once
// A native handle given back to the bridge when it goes out of scope, also
// when the call made with it threw.

#include "host/NativeBridge.h"

namespace host {

class NativeRef {
public:
    NativeRef(NativeBridge& bridge, NativeHandle handle) : m_bridge(&bridge), m_handle(handle) {}
    ~NativeRef();
    NativeRef(const NativeRef&) = delete;
    NativeRef& operator=(const NativeRef&) = delete;

    NativeHandle get() const { return m_handle; }

private:
    NativeBridge* m_bridge;
    NativeHandle m_handle;
};

}  // namespace host
