#pragma once
// Dispatches one SDK message "<type>;<information>". The information is
// everything after the first ";" (it may hold more of them). Types 0 to 6
// are handled (true); anything else is refused (false, nothing stored).

#include <string>

class SDKMessageHandle {
public:
    static bool HandleMessage(const std::string& msg);
};
