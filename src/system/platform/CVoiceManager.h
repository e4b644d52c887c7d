#pragma once
// The voice-chat facade. Voice chat is switched off in this client: every
// operation answers at once with a log line, so scripts written for voice
// chat run unchanged. Nothing is stored, returned or called back (a login
// token is neither kept nor logged).

#include <memory>
#include <string>

class CVoiceManager {
public:
    static CVoiceManager* getInstance();
    static void ResetForTests();

    void Init();
    void Login(const std::string& nickname, const std::string& serverId, const std::string& token);
    void Logout();
    void RecordStart();
    void RecordStop(bool send);
    void RecordStartPlay(const std::string& filePath);
    void RecordStopPlay();
    void SpeechSet();
    void SpeechStart(const std::string& fileId, const std::string& filePath);

private:
    static std::shared_ptr<CVoiceManager> s_instance;
};
