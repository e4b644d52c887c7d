#pragma once
// One message the on-phone console captured.

#include <string>

class LogData {
public:
    std::string output;
    std::string stack;

    static LogData Init(const std::string& o, const std::string& s);
    // The message as a label and, with showStack, its stack trace below it.
    void Show(bool showStack) const;
};
