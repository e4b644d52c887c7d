#pragma once
// The exception bound C++ code throws for bad script input. The trampoline
// turns it (and every other std::exception) into a Lua error.

#include <stdexcept>
#include <string>

namespace script {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bad argument at Lua stack index `index`; the trampoline adds the name of
// the function that was called.
class ArgError : public Error {
public:
    ArgError(int index, const std::string& message) : Error(message), m_index(index) {}
    int Index() const { return m_index; }

private:
    int m_index;
};

}  // namespace script
