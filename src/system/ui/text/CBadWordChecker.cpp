/*
 * Loads a forbidden-word list in a coroutine and answers text queries from it. InitWord starts
 * LoadWords, which fetches the bytes from the shipped file or the server and passes them to
 * ReadWords, which fills the trie a batch of lines per frame. The queries share tf with the load:
 * while it is null they start the load and answer as if the text held no listed word. CheckStrType
 * and GetStrLen need no list and work at once.
 */
#include "system/ui/text/CBadWordChecker.h"

#include <re2/re2.h>

#include <charconv>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/DriverHost.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/ui/text/WordListReader.h"
#include "toolkit/text/TextPrinter.h"

using toolkit::TextPrinter;

std::shared_ptr<CBadWordChecker> CBadWordChecker::g_instance;
size_t CBadWordChecker::MAX_LIST_BYTES = 16u << 20;

std::shared_ptr<CBadWordChecker> CBadWordChecker::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CBadWordChecker>();
    return g_instance;
}

// The local value wins over the source value, and MAX_LIST_BYTES stands in when neither is set or
// the text is unusable.
size_t CBadWordChecker::MaxListBytesSetting() {
    GameData* data = GameData::getInstance();
    std::optional<std::string> text = data->GetLocalValue(key_max_list_bytes);
    if (!text) text = data->GetSourceValue(key_max_list_bytes);
    if (!text) return MAX_LIST_BYTES;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text has to be digits: "500000" is taken, while "16MB" parses as 16 but stops
    // before the end and falls back with a warning, as does "0".
    if (ec == std::errc() && end == text->data() + text->size() && v > 0) return static_cast<size_t>(v);
    engine::Log::Warning("CBadWordChecker " + key_max_list_bytes + " is not a positive whole number: " + *text);
    return MAX_LIST_BYTES;
}

std::string CBadWordChecker::GetLoadState() const {
    switch (loadState) {
        case LoadState::None:
            return "none";
        case LoadState::Loading:
            return "loading";
        case LoadState::Loaded:
            return "loaded";
        case LoadState::Failed:
            return "failed";
    }
    return "none";
}

namespace {
// Same lookup and parsing as MaxListBytesSetting, but into an int: a number beyond int's range is
// an error too and gives the default of 20 seconds.
int StallTimeoutSetting() {
    GameData* data = GameData::getInstance();
    std::optional<std::string> text = data->GetLocalValue(CBadWordChecker::key_stall_timeout);
    if (!text) text = data->GetSourceValue(CBadWordChecker::key_stall_timeout);
    int v = 0;
    if (text) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (ec == std::errc() && end == text->data() + text->size() && v > 0) return v;
        engine::Log::Warning("CBadWordChecker " + CBadWordChecker::key_stall_timeout +
                             " is not a positive whole number: " + *text);
    }
    return CBadWordChecker::STALL_TIMEOUT_S;
}
}  // namespace

void CBadWordChecker::InitWord(bool useLocal) {
    if (isInited) return;
    // Set before the task starts, so queries arriving during the load do not start a second one. A
    // failed load leaves it set, so later InitWord calls return at the check above.
    isInited = true;
    loadState = LoadState::Loading;
    // The driver hosts the load; without one (tools, tests) the engine does.
    if (engine::SwitchableComponent* host = DriverHost::Driver())
        host->StartTask(LoadWords(useLocal));
    else
        engine::Engine::Instance().StartTask(LoadWords(useLocal));
}

engine::Task CBadWordChecker::LoadWords(bool useLocal) {
    if (useLocal) {
        std::optional<std::string> bytes = CLoaderManager::GetInstance()->LoadTxtBytes("public/txt_BadWord", ".txt");
        if (!bytes) {
            engine::Log::Error("非法词库加载失败，本地配置不存在");
            loadState = LoadState::Failed;
            co_return;
        }
        co_await ReadWords(std::move(*bytes));
        co_return;
    }
    const std::string url = GlobalPath::BadWordUrl();
    auto request = engine::WebRequest::Get(url);
    CertificateCheck::Attach(*request);
    // The size cap and the connect timeout are set before Send so that they hold for this request
    // from its start.
    request->SetMaxBodyBytes(MaxListBytesSetting());
    const int stallS = StallTimeoutSetting();
    request->SetConnectTimeoutMs(int64_t(stallS) * 1000);
    request->Send();
    // A named awaiter: GCC 12 mishandles capturing temporaries in co_await.
    engine::WaitUntil moved{engine::WebRequest::DoneOrStalled(request, std::chrono::seconds(stallS))};
    if (!request->IsDone()) co_await moved;
    // Only a successful answer is a list: an error page is no word list,
    // and an answer over the cap is refused.
    if (!request->IsSuccess() || request->GetData().empty()) {
        engine::Log::Error("非法词库加载失败，请求后台失败：" + url +
                           (request->GetError().empty() ? std::string() : " (" + request->GetError() + ")"));
        loadState = LoadState::Failed;
        co_return;
    }
    co_await ReadWords(request->GetText());
}

engine::Task CBadWordChecker::ReadWords(std::string bytes) {
    auto reader = std::make_unique<WordListReader>(std::move(bytes));
    // Queries see the words as they arrive.
    auto filter = std::make_shared<Orvel::Util::TrieFilter>();
    // Published while still empty: from here the queries find a trie and stop calling InitWord.
    // The local pointer keeps the filter alive across the frame waits even if tf is replaced
    // meanwhile.
    tf = filter;
    int lines = 0, words = 0, tooLong = 0;
    while (std::optional<std::u16string> line = reader->ReadLine()) {
        if (line->size() > Orvel::Util::TrieFilter::kMaxKeyUnits) {
            ++tooLong;
        } else if (!line->empty()) {
            filter->AddKey(*line);
            ++words;
        }
        if (++lines % LINES_PER_FRAME == 0) co_await engine::NextFrame{};
    }
    loadState = LoadState::Loaded;
    engine::Log::Info("CBadWordChecker: the word list is loaded, " + std::to_string(words) + " words" +
                      (tooLong ? ", " + std::to_string(tooLong) + " lines refused as longer than " +
                                     std::to_string(Orvel::Util::TrieFilter::kMaxKeyUnits) + " units"
                               : std::string()));
}

// The returned reference is to m_units, so the next call overwrites what it shows.
const std::u16string& CBadWordChecker::Units(const std::string& text) {
    m_units.clear();
    TextPrinter::AppendUtf16(text, m_units);
    return m_units;
}

std::optional<std::string> CBadWordChecker::replaceBadWord(const std::optional<std::string>& text) {
    if (!text || text->empty()) return text;
    if (!tf) {
        InitWord();
        return text;
    }
    // Most texts hold no listed word: those come back as they are, with no
    // copy made and nothing converted back.
    if (!tf->HasBadWord(Units(*text))) return text;
    // m_units still holds this text from the Units call in the check above, so it is not converted
    // again. A query put between the two would change what gets replaced.
    return TextPrinter::ToUtf8(tf->Replace(m_units, u'*'));
}

bool CBadWordChecker::HasBadWord(const std::optional<std::string>& text) {
    if (!text || text->empty()) return false;
    if (!tf) {
        InitWord();
        return false;
    }
    return tf->HasBadWord(Units(*text));
}

// Returns -1 for no text, and also while there is no trie, so -1 does not prove that the list was
// consulted.
int CBadWordChecker::IndexOfFirstBadWord(const std::optional<std::string>& text) {
    if (!text || text->empty()) return -1;
    if (!tf) {
        InitWord();
        return -1;
    }
    return tf->IndexOfFirstBadWord(Units(*text));
}

// Null or empty text passes. Otherwise each character must come from the set in the pattern, so a
// single space makes the test fail.
bool CBadWordChecker::CheckStrType(const std::optional<std::string>& text) const {
    if (!text || text->empty()) return true;
    static const RE2 pattern("^[0-9a-zA-Z一-龥~!#$%^&*]+$");
    const bool ok = RE2::FullMatch(*text, pattern);
    engine::Log::Info(*text + "   " + (ok ? "True" : "False"));
    return ok;
}

float CBadWordChecker::GetStrLen(const std::optional<std::string>& text) const {
    if (!text || text->empty()) return 0;
    // U+4E00..U+9FA5 are single UTF-16 units, so the matches count units.
    static const RE2 cjk("[一-龥]");
    std::string copy = *text;
    // GlobalReplace edits its argument and returns the number of replacements, hence the copy: the
    // count is what matters, and the shortened text is dropped.
    const int wide = RE2::GlobalReplace(&copy, cjk, "");
    const size_t units = TextPrinter::ToUtf16(*text).size();
    // Each CJK character weighs 2 and each other unit 1.34: "ab中" has 3 units, 1 of them wide,
    // giving 2 + 2 × 1.34 = 4.68. A character outside the BMP is two units and so adds 2.68.
    return static_cast<float>(wide * 2.0 + (units - static_cast<size_t>(wide)) * 1.34);
}
