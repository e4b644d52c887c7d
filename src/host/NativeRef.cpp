/*
 * Gives the handle back on destruction, unless it is 0 (none).
 */
#include "host/NativeRef.h"

namespace host {

NativeRef::~NativeRef() {
    if (m_handle != 0) m_bridge->Release(m_handle);
}

}  // namespace host
