#pragma once
// The forbidden-word checker the scripts ask about names and chat: loads the
// word list once (from the server or the shipped file) into a trie over
// several frames, and answers queries with the words added so far. Also the
// name-character test and the display-length measure.
// Texts cross as UTF-8; indices count UTF-16 code units.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/Task.h"
#include "system/ui/text/TrieFilter.h"

class CBadWordChecker {
public:
    static std::shared_ptr<CBadWordChecker> g_instance;
    static std::shared_ptr<CBadWordChecker> getInstance();

    // Lines read between two frames while the list loads.
    static constexpr int LINES_PER_FRAME = 222;
    // A server answer larger than the settings key's value (bytes) is
    // refused; MAX_LIST_BYTES without the key (a list is a few hundred KB).
    static inline const std::string key_max_list_bytes = "badword_list_max_bytes";
    static size_t MAX_LIST_BYTES;
    static size_t MaxListBytesSetting();

    // A server that stops sending for this many seconds (the settings key's
    // value, else STALL_TIMEOUT_S) ends the load as failed; the same bounds
    // the connection.
    static inline const std::string key_stall_timeout = "badword_stall_timeout";
    static constexpr int STALL_TIMEOUT_S = 20;

    // Where the list stands, for scripts and the log: "none" (not asked for
    // yet), "loading", "loaded" or "failed" (queries then find no word).
    enum class LoadState { None, Loading, Loaded, Failed };
    LoadState loadState = LoadState::None;
    std::string GetLoadState() const;

    bool isInited = false;
    std::shared_ptr<Orvel::Util::TrieFilter> tf;

    void InitWord(bool useLocal = false);
    std::optional<std::string> replaceBadWord(const std::optional<std::string>& text);
    bool HasBadWord(const std::optional<std::string>& text);
    int IndexOfFirstBadWord(const std::optional<std::string>& text);
    bool CheckStrType(const std::optional<std::string>& text) const;
    float GetStrLen(const std::optional<std::string>& text) const;

    // The load itself (hosted by the start-up driver); public for tests that
    // run it on a host of their own.
    engine::Task LoadWords(bool useLocal);

private:
    engine::Task ReadWords(std::string bytes);
    // The text in UTF-16 units, in a buffer kept between queries.
    const std::u16string& Units(const std::string& text);
    std::u16string m_units;
};
