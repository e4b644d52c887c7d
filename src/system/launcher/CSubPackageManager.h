#pragma once
// Optional sub-package downloads. Least form: only the instance the restart
// path clears.

#include <memory>

class CSubPackageManager {
public:
    static std::shared_ptr<CSubPackageManager> g_instance;
    static CSubPackageManager* getInstance();
};
