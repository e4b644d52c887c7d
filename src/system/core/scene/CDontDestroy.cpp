/*
 * Makes the component's own object persistent as soon as it awakes.
 */
#include "system/core/scene/CDontDestroy.h"

#include "engine/GameObject.h"

void CDontDestroy::Awake() { engine::GameObject::DontDestroyOnLoad(GetGameObject()); }
