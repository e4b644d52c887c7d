/*
 * Stands in for the phone application: it logs each call that gets as far as Invoke and answers
 * from outcomes set beforehand, either one by one or as JSON through Configure. Outcomes are keyed
 * by the bare method name for the activity and by "Class.method" for everything else. Handles are
 * numbers in a table of live objects, which Call consults to build that key. Messages to scene
 * objects leave in two ways: replies are posted as part of a call, scheduled ones by an engine
 * poller. One non-recursive mutex guards the tables, so it is released before another locking
 * method is called.
 */
#include "host/RecordingNativeBridge.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace host {

RecordingNativeBridge& RecordingNativeBridge::Default() {
    // Never destroyed: singletons that release their native handles in their
    // destructors may run after this file's statics at exit.
    static RecordingNativeBridge* bridge = new RecordingNativeBridge();
    return *bridge;
}

// Answer, Fail and Missing share one table, so the latest setting for a name replaces the earlier
// one. An empty text stands for a void method's result.
void RecordingNativeBridge::Answer(const std::string& name, std::optional<std::string> text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes[name] = Outcome{Outcome::Answer, std::move(text)};
}

void RecordingNativeBridge::Fail(const std::string& name, const std::string& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes[name] = Outcome{Outcome::Fail, message};
}

void RecordingNativeBridge::Missing(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes[name] = Outcome{Outcome::Missing, std::nullopt};
}

void RecordingNativeBridge::MissingClass(const std::string& className) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_missingClasses.insert(className);
}

std::vector<NativeCall> RecordingNativeBridge::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

// Matches by the same names the outcomes use. A target "new Foo" loses its first four characters,
// so method "Bar" is found as "Foo.Bar" whether it was called on an object or statically, and a
// construction as "Foo.<init>". Activity calls match on the method alone.
std::vector<NativeCall> RecordingNativeBridge::CallsOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<NativeCall> out;
    for (const NativeCall& c : m_calls) {
        const bool activity = c.target == "activity";
        const std::string cls = c.target.rfind("new ", 0) == 0 ? c.target.substr(4) : c.target;
        if ((activity && c.method == name) || (!activity && cls + "." + c.method == name)) out.push_back(c);
    }
    return out;
}

std::vector<NativeToast> RecordingNativeBridge::Toasts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_toasts;
}

int RecordingNativeBridge::LiveHandles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_live.size());
}

// The handle counter is left running, so a handle taken before the reset cannot match an object
// created after it. The engine's reset listener also stays registered, which is why its flag is
// not cleared here.
void RecordingNativeBridge::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes.clear();
    m_missingClasses.clear();
    m_live.clear();
    m_calls.clear();
    m_toasts.clear();
    noActivity = false;
    battery = {};
    activityManager = true;
    availableMemory = 0;
    processes.clear();
    packageName = "com.example.gameclient";
    versionCode = 1;
    memInfoPath = "/proc/meminfo";
    m_scheduled.clear();
    m_replies.clear();
    if (m_poller != 0) engine::Engine::Instance().RemovePoller(m_poller);
    m_poller = 0;
}

// Each call gives a new handle, even for the same activity, so LiveHandles counts every one not
// yet released.
NativeHandle RecordingNativeBridge::Take(const std::string& what) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const NativeHandle h = m_next++;
    m_live[h] = what;
    return h;
}

NativeHandle RecordingNativeBridge::MainActivity() {
    if (noActivity) throw NativeMethodMissing("no main activity on this machine");
    return Take("activity");
}

NativeHandle RecordingNativeBridge::NewObject(const std::string& className) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_missingClasses.count(className)) throw NativeMethodMissing("class not found: " + className);
        m_calls.push_back({"new " + className, "<init>", {}});
    }
    // Take locks the mutex itself; the block above has to end first or this would deadlock.
    return Take(className);
}

void RecordingNativeBridge::Release(NativeHandle handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown or already released handle, 0 included, erases nothing.
    m_live.erase(handle);
}

// Common end of Call and CallStatic: target goes into the log, name is the key for outcomes and
// replies. The call is logged before its outcome is applied, so one that throws here still shows
// up in Calls.
std::optional<std::string> RecordingNativeBridge::Invoke(const std::string& target, const std::string& name,
                                                         const std::string& method, const NativeArgs& args) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({target, method, args});
    auto it = m_outcomes.find(name);
    // A name without an outcome does not count as failing: its replies are sent and the result is
    // none.
    const bool fails = it != m_outcomes.end() && it->second.kind != Outcome::Answer;
    if (auto replies = m_replies.find(name); replies != m_replies.end() && !fails) {
        // Only posts to the main thread, so no receiver runs while the mutex is held. The reply's
        // due time plays no part.
        for (const Scheduled& r : replies->second) NativeBridge::SendMessage(r.object, r.method, r.text);
    }
    if (it == m_outcomes.end()) return std::nullopt;
    switch (it->second.kind) {
        case Outcome::Fail:
            throw NativeCallError(name + ": " + it->second.text.value_or(""));
        case Outcome::Missing:
            throw NativeMethodMissing("no such method: " + name);
        case Outcome::Answer:
            break;
    }
    return it->second.text;
}

std::optional<std::string> RecordingNativeBridge::Call(NativeHandle target, const std::string& method,
                                                       const NativeArgs& args) {
    std::string what;
    {
        // The description is copied out under the lock, since Invoke takes the same mutex again.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_live.find(target);
        if (it == m_live.end()) throw NativeCallError("call of " + method + " on a released handle");
        what = it->second;
    }
    if (what == "activity") return Invoke("activity", method, method, args);
    return Invoke("new " + what, what + "." + method, method, args);
}

std::optional<std::string> RecordingNativeBridge::CallStatic(const std::string& className, const std::string& method,
                                                             const NativeArgs& args) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Thrown ahead of Invoke, so a call on a missing class is not logged.
        if (m_missingClasses.count(className)) throw NativeMethodMissing("class not found: " + className);
    }
    return Invoke(className, className + "." + method, method, args);
}

int32_t RecordingNativeBridge::PackageVersionCode(const std::string& package) {
    if (package != packageName) throw NativeCallError("package not found: " + package);
    return versionCode;
}

// Uses a real second thread, so a toast records a thread id other than the caller's, and waits for
// it to end. The function must therefore not wait for the calling thread, nor let an exception
// escape, which would end the process.
void RecordingNativeBridge::RunOnUiThread(std::function<void()> fn) {
    std::thread ui(std::move(fn));
    ui.join();
}

void RecordingNativeBridge::ShowShortToast(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toasts.push_back({text, std::this_thread::get_id()});
}

// Adds to the present settings instead of replacing them all. Everything is parsed into locals
// first and stored only once nothing can be of the wrong form: a battery with a level but no scale
// returns false and leaves the other settings of the same text unapplied too.
bool RecordingNativeBridge::Configure(const std::string& jsonText, std::string* error) {
    using nlohmann::json;
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const json j = json::parse(jsonText, nullptr, /*allow_exceptions*/ false);
    if (j.is_discarded() || !j.is_object()) return fail("the text is not a JSON object");
    try {
        // Read everything first: a bad entry changes nothing.
        std::map<std::string, Outcome> outcomes;
        if (j.contains("answers")) {
            for (const auto& [name, v] : j.at("answers").items())
                outcomes[name] = Outcome{Outcome::Answer,
                                         v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>())};
        }
        if (j.contains("fail")) {
            for (const auto& [name, v] : j.at("fail").items())
                outcomes[name] = Outcome{Outcome::Fail, v.get<std::string>()};
        }
        // Read last into the same map, so a name listed in several sections ends up missing rather
        // than failing, and failing rather than answering.
        for (const auto& name : j.value("missing", json::array()))
            outcomes[name.get<std::string>()] = Outcome{Outcome::Missing, {}};
        std::set<std::string> classes;
        for (const auto& name : j.value("missingClasses", json::array())) classes.insert(name.get<std::string>());
        auto message = [](const json& m) {
            return Scheduled{m.at("object").get<std::string>(), m.at("method").get<std::string>(),
                             m.value("text", std::string()), m.value("after", 0.0)};
        };
        std::vector<Scheduled> messages;
        for (const auto& m : j.value("messages", json::array())) messages.push_back(message(m));
        std::map<std::string, std::vector<Scheduled>> replies;
        if (j.contains("replies")) {
            for (const auto& [name, list] : j.at("replies").items()) {
                for (const auto& m : list) replies[name].push_back(message(m));
            }
        }
        // The current value serves as the default here and below, so an absent key keeps what was
        // set before.
        const bool none = j.value("noActivity", noActivity);
        BatteryExtras b = battery;
        if (j.contains("battery"))
            b = {j.at("battery").at("level").get<int32_t>(), j.at("battery").at("scale").get<int32_t>()};
        const int64_t memory = j.value("availableMemory", availableMemory);
        const int32_t code = j.value("versionCode", versionCode);

        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [name, o] : outcomes) m_outcomes[name] = std::move(o);
        m_missingClasses.insert(classes.begin(), classes.end());
        for (auto& m : messages) m_scheduled.push_back(std::move(m));
        // Replaces the earlier replies of that name, whereas scheduled messages are appended. A
        // name with an empty list never entered the map, so its earlier replies stay.
        for (auto& [name, list] : replies) m_replies[name] = std::move(list);
        noActivity = none;
        battery = b;
        availableMemory = memory;
        versionCode = code;
    } catch (const json::exception& e) {
        return fail(std::string("a setting has the wrong form: ") + e.what());
    }
    // The listener is added once per bridge. It forgets the dropped poller's id, so that a later
    // Configure sees 0 and registers a new one.
    if (!m_resetListening) {
        // An engine reset drops every poller.
        engine::Engine::Instance().AddResetListener([this] { m_poller = 0; });
        m_resetListening = true;
    }
    // One poller serves all scheduled messages, however often Configure runs.
    if (!m_scheduled.empty() && m_poller == 0)
        m_poller = engine::Engine::Instance().AddPoller([this] { DeliverDue(); });
    return true;
}

// Collects the due messages under the lock and delivers them after releasing it, because a
// receiver may call back into this bridge. Delivery follows list order, not due time: with
// messages due at 5 and then 3 seconds, a first poll at 6 sends the one due at 5 first.
void RecordingNativeBridge::DeliverDue() {
    const double now = engine::Time::GetRealtimeSinceStartupAsDouble();
    std::vector<Scheduled> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
            // The time counts from engine startup, not from Configure. A due message whose object
            // does not exist yet stays in the list and is tried again at the next poll.
            if (it->due <= now && engine::GameObject::Find(it->object)) {
                due.push_back(std::move(*it));
                it = m_scheduled.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Scheduled& m : due) {
        // Looked up again because the receiver of an earlier message may have removed the object;
        // the message is then lost, being already off the list.
        if (engine::Ref<engine::GameObject> go = engine::GameObject::Find(m.object)) go->SendMessage(m.method, m.text);
    }
}

}  // namespace host
