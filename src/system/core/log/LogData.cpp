/*
 * Copies a message and its stack trace into one value, which can then draw itself.
 */
#include "system/core/log/LogData.h"

#include "system/core/log/ConsoleGui.h"

LogData LogData::Init(const std::string& o, const std::string& s) {
    LogData d;
    d.output = o;
    d.stack = s;
    return d;
}

void LogData::Show(bool showStack) const {
    ConsoleGui::Label(output);
    if (showStack) ConsoleGui::Label(stack);
}
