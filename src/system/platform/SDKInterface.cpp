#include "system/platform/SDKInterface.h"

std::string SDKInterface::pushOpenAnswer = "true";

bool SDKInterface::GetShieldPush() { return pushOpenAnswer != "false"; }
