/*
 * On Awake, keeps its game object alive across scene loads.
 */
#include "system/core/startup/CDontDestroy.h"

#include "engine/GameObject.h"

void CDontDestroy::Awake() { engine::GameObject::DontDestroyOnLoad(GetGameObject()); }
