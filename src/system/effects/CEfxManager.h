#pragma once
// Least form: only the instance the restart path clears.

#include <memory>

class CEfxManager {
public:
    static std::shared_ptr<CEfxManager> g_instance;
    static CEfxManager* getInstance();
};
