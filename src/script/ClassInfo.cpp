/*
 * Walks the base links of exported classes to test ancestry and convert pointers, and maps each
 * exact C++ type to its engine class. DerivesFrom and Cast both search depth first, so the first
 * path to the target wins.
 */
#include "script/ClassInfo.h"

#include <unordered_map>

namespace script {

namespace {
std::unordered_map<std::type_index, const ClassInfo*>& EngineClasses() {
    static std::unordered_map<std::type_index, const ClassInfo*> map;
    return map;
}
}  // namespace

bool ClassInfo::DerivesFrom(const ClassInfo* target) const {
    if (this == target) return true;
    for (const BaseLink& b : bases) {
        if (b.base->DerivesFrom(target)) return true;
    }
    return false;
}

void* ClassInfo::Cast(void* p, const ClassInfo* target) const {
    if (this == target) return p;
    for (const BaseLink& b : bases) {
        // The pointer passes through each link's up function because multiple inheritance can
        // shift a base's address.
        if (void* q = b.base->Cast(b.up(p), target)) return q;
    }
    return nullptr;
}

void ClassInfo::AddBase(const ClassInfo* base, void* (*up)(void*)) {
    for (const BaseLink& b : bases) {
        if (b.base == base) return;
    }
    bases.push_back({base, up});
}

const ClassInfo* FindEngineClass(const std::type_info& type) {
    auto& map = EngineClasses();
    auto it = map.find(std::type_index(type));
    return it == map.end() ? nullptr : it->second;
}

void NoteEngineClass(const ClassInfo* info) { EngineClasses().emplace(info->type, info); }

}  // namespace script
