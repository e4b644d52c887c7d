/*
 * Stands in for voice chat: the calls take their arguments, do no voice work and return at once. A
 * single shared object is created on the first getInstance.
 */
#include "system/platform/CVoiceManager.h"

#include "system/core/log/DB.h"

std::shared_ptr<CVoiceManager> CVoiceManager::s_instance;

// The pointer stays owned by s_instance, so callers must not delete it, and ResetForTests makes it
// invalid.
CVoiceManager* CVoiceManager::getInstance() {
    if (!s_instance) s_instance = std::make_shared<CVoiceManager>();
    return s_instance.get();
}

void CVoiceManager::ResetForTests() { s_instance.reset(); }

void CVoiceManager::Init() { DB::Log("CVoiceManager init return directly as not support"); }

// The casts only mark the arguments as unused; keep their values, the token above all, out of the
// log line.
void CVoiceManager::Login(const std::string& nickname, const std::string& serverId, const std::string& token) {
    (void)nickname;
    (void)serverId;
    (void)token;
    DB::Log("CVoiceManager Login return directly as not support");
}

// Unlike the other operations, this one logs nothing.
void CVoiceManager::Logout() {}

void CVoiceManager::RecordStart() { DB::Log("CVoiceManager RecordStart return directly as not support"); }

void CVoiceManager::RecordStop(bool send) {
    (void)send;
    DB::Log("CVoiceManager RecordStop return directly as not support");
}

void CVoiceManager::RecordStartPlay(const std::string& filePath) {
    (void)filePath;
    DB::Log("CVoiceManager RecordStartPlay return directly as not support");
}

void CVoiceManager::RecordStopPlay() { DB::Log("CVoiceManager RecordStopPlay return directly as not support"); }

void CVoiceManager::SpeechSet() { DB::Log("CVoiceManager SpeechSet return directly as not support"); }

void CVoiceManager::SpeechStart(const std::string& fileId, const std::string& filePath) {
    (void)fileId;
    (void)filePath;
    DB::Log("CVoiceManager SpeechStart return directly as not support");
}
