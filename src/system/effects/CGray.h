#pragma once
// Least form: only the instance the restart path clears.

#include <memory>

class CGray {
public:
    static std::shared_ptr<CGray> g_instance;
    static CGray* getInstance();
};
