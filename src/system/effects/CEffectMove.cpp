/*
 * Moves an effect to its end point with a tween and spawns chained effects on the way. PlayLine
 * and PlayCurve both pass through BeginFlight, which resets the flight state, and Launch, which
 * starts the tween. The tween then calls OnStep as it updates, where a moving target can replace
 * the running tween with a new one, and OnComplete at arrival. Update runs the flight clock for
 * timed entries separately. moveData must be set before either play call, or the call does
 * nothing.
 */
#include "system/effects/CEffectMove.h"

#include "engine/ComponentFields.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/FXController.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"

CEffectMove::CEffectMove() = default;
CEffectMove::~CEffectMove() = default;

void CEffectMove::DeclareFields(engine::Fields<CEffectMove>& f) {
    f.Field("efxTransform", &CEffectMove::efxTransform)
        .OwnTree()
        .Custom("listEffect",
                [](CEffectMove& c, const nlohmann::json& v) {
                    // [{"triggeredType": 0|1, "skillName": name, "time": s}, ...]
                    if (!v.is_array() || v.size() > 256) return false;
                    // Entries are gathered in a local list and moved over at the end, so one bad
                    // entry rejects the whole field and leaves listEffect as it was. Absent keys
                    // keep the defaults of EffectNum.
                    std::vector<EffectNum> list;
                    for (const auto& e : v) {
                        if (!e.is_object()) return false;
                        EffectNum n;
                        if (e.contains("triggeredType")) {
                            if (!e["triggeredType"].is_number_integer()) return false;
                            const int t = e["triggeredType"].get<int>();
                            // Checked before the cast, so no value outside the two trigger kinds
                            // reaches the enum.
                            if (t != 0 && t != 1) return false;
                            n.triggeredType = static_cast<EffectNum::TriggeredType>(t);
                        }
                        if (e.contains("skillName")) {
                            if (!e["skillName"].is_string()) return false;
                            n.skillName = e["skillName"].get<std::string>();
                        }
                        if (e.contains("time")) {
                            if (!e["time"].is_number()) return false;
                            n.time = e["time"].get<float>();
                        }
                        list.push_back(std::move(n));
                    }
                    c.listEffect = std::move(list);
                    return true;
                })
        .Field("DisableOnFinish", &CEffectMove::DisableOnFinish);
}

void CEffectMove::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    if (const auto* o = dynamic_cast<const CEffectMove*>(&source)) {
        // The copied entries carry the source's progress, so both flags are cleared to let the
        // copy spawn its own children.
        listEffect = o->listEffect;
        for (EffectNum& n : listEffect) {
            n.isTriggered = false;
            n.missing = false;
        }
    }
}

// What flies may be another transform than the component's own; the methods here go through this
// choice instead of using GetTransform directly.
engine::Transform* CEffectMove::Flyer() const { return efxTransform ? efxTransform.get() : GetTransform(); }

void CEffectMove::Start() {
    engine::Transform* t = Flyer();
    // May stay null when the flyer has no controller; Spawn then uses the default layer and no
    // force, and OnComplete recycles nothing.
    fxController = t && t->GetGameObject() ? t->GetGameObject()->GetComponent<FXController>() : nullptr;
}

bool CEffectMove::BeginFlight(engine::MoveTweenSettings& s) {
    engine::Transform* t = Flyer();
    if (!moveData || !t) return false;
    isStart = true;
    fTimePlay = 0;
    // Clearing the flags lets a reused effect spawn its children again, and gives templates that
    // were missing last time another try.
    for (EffectNum& n : listEffect) {
        n.isTriggered = false;
        n.missing = false;
    }
    t->SetPosition(moveData->startPos);
    s = engine::MoveTweenSettings();
    s.easing = engine::MoveTweenSettings::Ease::Linear;
    s.speed = moveData->speed;
    return true;
}

void CEffectMove::Launch(engine::MoveTweenSettings s) {
    engine::Transform* t = Flyer();
    if (!t) return;
    if (moveData->isLookAt) {
        // Turns the flyer at once and also gives the tween the look target. The play methods read
        // the angles before this, so their offsets rest on the heading held before launch.
        t->LookAt(moveData->endPos);
        s.lookTarget = moveData->endPos;
    }
    engine::Ref<CEffectMove> self(this);
    s.onComplete = [self] {
        if (self) self->OnComplete();
    };
    engine::GameObject& go = *t->GetGameObject();
    // Earlier tweens on the object are stopped first, or two would pull it towards different
    // points.
    engine::MoveTween::StopAll(go);
    engine::MoveTween::Begin(go, std::move(s));
}

void CEffectMove::PlayLine() {
    engine::MoveTweenSettings s;
    if (!BeginFlight(s)) return;
    engine::Transform* t = Flyer();
    const engine::Vector3 e = t->GetEulerAngles();
    engine::Vector3 start = moveData->startPos;
    // The direction shifts the start sideways by one unit, whatever the flight length. For an
    // unrotated flyer, DIR_LEFT moves it about 0.87 (cos 30°) towards negative x, with the other
    // 0.5 along z. Other values leave the start unchanged.
    switch (moveData->direction) {
        case EffectMoveData::DIR_LEFT:
            start = start + engine::Quaternion::Euler(e.x, e.y - 30, e.z) * engine::Vector3(-1, 0, 0);
            break;
        case EffectMoveData::DIR_RIGHT:
            start = start + engine::Quaternion::Euler(e.x, e.y + 30, e.z) * engine::Vector3(1, 0, 0);
            break;
        case EffectMoveData::DIR_UP:
            start = start + engine::Quaternion::Euler(e.x - 30, e.y, e.z) * engine::Vector3(0, 1, 0);
            break;
        case EffectMoveData::DIR_DOWN:
            start = start + engine::Quaternion::Euler(e.x + 30, e.y, e.z) * engine::Vector3(0, -1, 0);
            break;
        default:
            break;
    }
    topPos = start;
    // Replaces the position BeginFlight has just set, so the line runs from the shifted point.
    t->SetPosition(topPos);
    s.position = moveData->endPos;
    engine::Ref<CEffectMove> self(this);
    s.onUpdate = [self](engine::MoveTweenSettings& own) {
        if (self) self->OnUpdateLine(own);
    };
    Launch(std::move(s));
}

void CEffectMove::PlayCurve() {
    engine::MoveTweenSettings s;
    if (!BeginFlight(s)) return;
    engine::Transform* t = Flyer();
    const engine::Vector3 e = t->GetEulerAngles();
    engine::Vector3 bend = e;
    // Tilts the flyer's forward direction by 45 degrees to the chosen side; any other direction
    // keeps it straight.
    switch (moveData->direction) {
        case EffectMoveData::DIR_LEFT:
            bend = {e.x, e.y - 45, e.z};
            break;
        case EffectMoveData::DIR_RIGHT:
            bend = {e.x, e.y + 45, e.z};
            break;
        case EffectMoveData::DIR_UP:
            bend = {e.x - 45, e.y, e.z};
            break;
        case EffectMoveData::DIR_DOWN:
            bend = {e.x + 45, e.y, e.z};
            break;
        default:
            break;
    }
    const float dist = engine::Vector3::Distance(moveData->startPos, moveData->endPos);
    // The middle point lies 30% of the distance along that tilted direction. For a flight of 10
    // units it is 3 units from the start, about 2.1 forward and 2.1 aside.
    topPos = moveData->startPos + (engine::Quaternion::Euler(bend) * engine::Vector3(0, 0, 1)) * (dist * 0.3f);
    paths = {moveData->startPos, topPos, moveData->endPos};
    t->SetPosition(moveData->startPos);
    s.path.assign(paths.begin(), paths.end());
    s.position = moveData->endPos;
    // Of the two shapes, the curve alone waits for moveData's delay.
    s.delay = moveData->delay;
    engine::Ref<CEffectMove> self(this);
    s.onUpdate = [self](engine::MoveTweenSettings& own) {
        if (self) self->OnUpdateCurve(own);
    };
    Launch(std::move(s));
}

void CEffectMove::OnStep(engine::MoveTweenSettings& settings, float threshold) {
    engine::Transform* t = Flyer();
    if (!t || !moveData) return;
    // An inactive flyer is switched on by the first tween update that reaches it.
    if (engine::GameObject* go = t->GetGameObject(); go && !go->GetActiveSelf()) go->SetActive(true);
    // Looked up by uid on each step, so a pointer from an earlier step is never followed to an
    // avatar that has since gone. A targetUid of 0 means a fixed end point.
    cavatar = nullptr;
    if (moveData->targetUid == 0) return;
    CAvatarManager* avatars = CAvatarManager::g_instance.get();
    CAvatar* target = avatars ? avatars->GetCAvatar(moveData->targetUid) : nullptr;
    if (!target || !target->GetTransform()) return;
    cavatar = target;
    // posType 0 aims at the target's hook, or at its position when it has none; other values aim
    // at the floor beneath it.
    if (moveData->posType == 0) {
        engine::Transform* hook = target->hookTransform();
        endPos = hook ? hook->GetPosition() : target->GetTransform()->GetPosition();
    } else {
        endPos = target->GetTransform()->GetPosition();
        endPos.y = CSceneManager::getFloorY(endPos.x, endPos.z);
    }
    const bool dying = target->animationMotion && target->animationMotion->isDie;
    // Distance is measured from the last accepted end point, so small moves add up until they pass
    // the threshold. A target 0.7 away from it redirects a line (0.5) but not a curve (0.9). A
    // dying target is no longer followed.
    if (!(engine::Vector3::Distance(moveData->endPos, endPos) > threshold) || dying) return;
    moveData->endPos = endPos;
    // The copy keeps speed and callbacks, so homing and arrival still work on the new tween. It is
    // taken before StopAll ends the tween these settings came from.
    engine::MoveTweenSettings next = settings;
    next.position = endPos;
    // Straight on to the new point from here; the start wait is over.
    next.path.clear();
    next.delay = 0;
    if (moveData->isLookAt) {
        t->LookAt(endPos);
        next.lookTarget = endPos;
    }
    engine::GameObject& go = *t->GetGameObject();
    engine::MoveTween::StopAll(go);
    engine::MoveTween::Begin(go, std::move(next));
}

void CEffectMove::Update() {
    if (!isStart || listEffect.empty()) return;
    // The clock starts at BeginFlight, so entry times on a curve include its start delay.
    fTimePlay += engine::Time::GetDeltaTime();
    for (EffectNum& n : listEffect) {
        // An entry fires on the first frame at or past its time: one set to 0.5 with the clock
        // going from 0.49 to 0.51 spawns at 0.51. A spawn that fails for a reason other than a
        // missing template is tried again next frame.
        if (n.triggeredType == EffectNum::TimeTriggered && !n.isTriggered && !n.missing && n.time <= fTimePlay)
            Spawn(n);
    }
}

void CEffectMove::OnComplete() {
    // Stops the clock, so timed entries not yet due are dropped at arrival.
    isStart = false;
    for (EffectNum& n : listEffect) {
        if (n.triggeredType == EffectNum::OverTriggered && !n.isTriggered) Spawn(n);
    }
    // Recycling comes last because Spawn still reads the controller's order and layer, and the
    // flyer's place.
    if (DisableOnFinish && fxController) fxController->Recycle(true);
}

void CEffectMove::Spawn(EffectNum& entry) {
    // Points into listEffect, so it holds only while that vector is left unchanged.
    effectNum = &entry;
    CEfxManager* manager = CEfxManager::getInstance();
    engine::Transform* t = Flyer();
    if (!manager || !t) return;
    const std::shared_ptr<EfxOrder> own = fxController ? fxController->efxOrder() : nullptr;
    const bool force = own && own->isForce;
    FXController* child = manager->getEffect(entry.skillName, t->GetParent(), force, false);
    if (!child) {
        // A template that is not there is not looked for again each frame.
        if (manager->LastGetMissing()) entry.missing = true;
        return;
    }
    // Set only once a child was obtained, which keeps failed entries open for another try.
    entry.isTriggered = true;
    efxOrder = child->efxOrder();
    efxOrder->name = entry.skillName;
    // The child was requested under the flyer's own parent, so the flyer's local position puts it
    // at the same spot.
    efxOrder->pos = t->GetLocalPosition();
    efxOrder->Euler = t->GetEulerAngles();
    efxOrder->parent = engine::Ref<engine::Transform>(t->GetParent());
    efxOrder->layer = fxController ? fxController->GetLayer() : std::string(EfxOrder::kDefaultLayer);
    efxOrder->isForce = force;
    // The order is filled in completely before this call, which starts the child.
    manager->createAndPlay(child);
}
