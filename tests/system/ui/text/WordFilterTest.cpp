// The word filter: folding, the trie's walks, the checker's queries and
// measures, and the list load (shipped file and server answer).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/HttpPeer.h"
#include "support/TempDir.h"
#include "system/core/settings/SettingsFixture.h"
#include "system/ui/text/CBadWordChecker.h"
#include "system/ui/text/CharConver.h"
#include "system/ui/text/TrieFilter.h"
#include "system/ui/text/WordListReader.h"
#include "toolkit/text/TextPrinter.h"

using Orvel::Extensions::CharConver;
using Orvel::Util::TrieFilter;
using toolkit::TextPrinter;

namespace {

std::u16string U(const std::string& s) { return TextPrinter::ToUtf16(s); }
std::string S(const std::u16string& s) { return TextPrinter::ToUtf8(s); }

std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TrieFilter Filter(std::initializer_list<const char*> words) {
    TrieFilter f;
    for (const char* w : words) f.AddKey(U(w));
    return f;
}

}  // namespace

// The cases the behaviour turns on, in both scripts.
TEST(WordFilter, WalksMaskAndIndexFoldedTexts) {
    struct Case {
        std::vector<const char*> words;
        const char* text;
        bool has;
        int index;
        const char* replaced;
    } cases[] = {
        {{"爱国"}, "我愛國", true, 2, "我**"},      // listed simplified, typed traditional
        {{"愛國"}, "我爱国", true, 2, "我**"},      // and the reverse
        {{"寧靜"}, "甯靜", true, 1, "**"},          // 寧 folds to 甯 (the later pair wins)
        {{"寧靜"}, "宁静", false, -1, "宁静"},      // ... so never to 宁
        {{"ab", "abcd"}, "abcx", true, 1, "**cx"},  // the shorter word masks its stretch
        {{"ab", "abcd"}, "abcd", true, 1, "****"},  // the longest word along the walk decides
        {{"ab"}, "xxab", true, 3, "xx**"},          // the index of the completing unit
        {{"ab"}, "ababab", true, 1, "******"},      // matches do not overlap, all masked
        {{"   "}, "a   b", true, 3, "a***b"},       // spaces belong to the word
        {{"😀x"}, "a😀x", true, 3, "a***"},           // units, never half a pair left
        {{"abc"}, "ab", false, -1, "ab"},
    };
    for (const Case& c : cases) {
        TrieFilter f;
        for (const char* w : c.words) f.AddKey(U(w));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.HasBadWord(U(c.text)), c.has);
        EXPECT_EQ(f.IndexOfFirstBadWord(U(c.text)), c.index);
        EXPECT_EQ(S(f.Replace(U(c.text), u'*')), c.replaced);
    }
}

TEST(WordFilter, FindOneAndFindAllReturnTheTextAsWritten) {
    TrieFilter f = Filter({"ab", "abcd", "国"});
    EXPECT_EQ(S(f.FindOne(U("x國abcd"))), "國");
    std::vector<std::string> all;
    for (const auto& m : f.FindAll(U("x國abcd"))) all.push_back(S(m));
    EXPECT_EQ(all, (std::vector<std::string>{"國", "ab", "abcd"}));
    EXPECT_EQ(S(f.FindOne(U("xyz"))), "");
    f.AddKey(u"");
    EXPECT_FALSE(f.HasBadWord(U("xyz")));
}

// A hostile list's one long line is no word, and a trie far deeper than the
// C stack allows recursion for is freed without it.
TEST(WordFilter, LongLinesAreNoWordsAndDeepTriesFreeWithoutRecursion) {
    TrieFilter f;
    const std::u16string longest(TrieFilter::kMaxKeyUnits, u'a');
    f.AddKey(longest);
    f.AddKey(longest + u'a');
    f.AddKey(std::u16string(1 << 20, u'b'));
    EXPECT_TRUE(f.HasBadWord(longest));
    EXPECT_EQ(f.IndexOfFirstBadWord(longest + u'a'), static_cast<int>(TrieFilter::kMaxKeyUnits) - 1);
    EXPECT_FALSE(f.HasBadWord(std::u16string(1 << 20, u'b')));
    {
        Orvel::Util::TrieNode root;
        Orvel::Util::TrieNode* node = &root;
        for (int i = 0; i < 500000; ++i) node = node->Add(u'x');
    }  // freed here
}

// HasBadWord against grep -F over lines without foldable characters.
TEST(WordFilter, HasBadWordAgreesWithGrep) {
    support::TempDir dir("wordfilter-grep");
    const std::vector<std::string> words = {"foo", "bar baz", "12", "中文", "x"};
    const std::vector<std::string> texts = {"nothing here", "a foo b", "bar  baz", "bar baz!", "3 1 2", "123",
                                            "中 文",        "说中文",  "X",        "",         "ooo"};
    std::ofstream(dir.Path() + "/words") << [&] {
        std::string s;
        for (auto& w : words) s += w + "\n";
        return s;
    }();
    TrieFilter f;
    for (auto& w : words) f.AddKey(U(w));
    for (size_t i = 0; i < texts.size(); ++i) {
        std::ofstream(dir.Path() + "/t") << texts[i] << "\n";
        const std::string hit = Shell("grep -c -F -f " + dir.Path() + "/words " + dir.Path() + "/t");
        EXPECT_EQ(f.HasBadWord(U(texts[i])), hit.rfind("1", 0) == 0) << texts[i];
    }
}

// The table: its size, our rows, and every other pair one of OpenCC's own.
TEST(CharConverTable, MatchesOpenCC) {
    const std::u16string_view from = CharConver::traditional(), to = CharConver::simplify();
    ASSERT_EQ(from.size(), 2359u);
    ASSERT_EQ(to.size(), 2359u);
    EXPECT_EQ(S(std::u16string(from.substr(0, 5))), "錒皚藹礙愛");
    EXPECT_EQ(S(std::u16string(to.substr(0, 5))), "锕皑蔼碍爱");
    EXPECT_EQ(S(std::u16string(from.substr(2358))) + S(std::u16string(to.substr(2358))), "齇齄");
    for (char16_t c : from) EXPECT_TRUE(c >= 0x4E1F && c <= 0x9F9C);

    const std::map<std::string, std::string> own = {
        {"墊", "埝"}, {"滾", "磙"}, {"絳", "绦"}, {"僥", "徼"}, {"濫", "漤"}, {"壟", "垅"}, {"寧", "甯"},
        {"謔", "嚯"}, {"麼", "麽"}, {"麽", "么"}, {"疊", "叠"}, {"叠", "迭"}, {"齇", "齄"}};
    for (const auto& [t, s] : own) EXPECT_EQ(S(std::u16string(1, CharConver::GetSimp(U(t)[0]))), s) << t;
    // Eight sources twice: OpenCC's pair first, then ours.
    std::map<char16_t, int> seen;
    for (char16_t c : from) ++seen[c];
    int twice = 0;
    for (auto& [c, n] : seen) twice += n == 2;
    EXPECT_EQ(twice, 8);

    support::TempDir dir("opencc");
    const std::string txt = dir.Path() + "/ts.txt";
    Shell("opencc_dict -i /usr/share/opencc/TSCharacters.ocd2 -o " + txt + " -f ocd2 -t text");
    std::ifstream in(txt);
    ASSERT_TRUE(in) << "OpenCC's dictionary (Debian package opencc) is needed";
    std::map<std::string, std::set<std::string>> candidates;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        std::istringstream vs(line.substr(tab + 1));
        for (std::string v; vs >> v;) candidates[line.substr(0, tab)].insert(v);
    }
    ASSERT_GT(candidates.size(), 3000u);
    int checked = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        const std::string t = S(std::u16string(1, from[i])), s = S(std::u16string(1, to[i]));
        if (own.count(t) && own.at(t) == s) continue;
        EXPECT_TRUE(candidates[t].count(s)) << t << " -> " << s;
        ++checked;
    }
    EXPECT_EQ(checked, 2359 - 13);
    // One lookup, no chaining; units outside the table stay.
    EXPECT_EQ(CharConver::GetSimp(u'a'), u'a');
    EXPECT_EQ(CharConver::GetSimp(U("麼")[0]), U("麽")[0]);
}

// The reader against Python's own decoding of the same bytes, read in
// chunks of every small size (a chunk may end inside a character or between
// CR and LF) and in the usual ones.
TEST(WordListReader, DecodesLikePython) {
    support::TempDir dir("wordlist");
    const std::string text = "t='a b\\r\\n中文\\r\\r\\n   \\n😀x\\nlast'\n";
    struct Case {
        const char* bytes;   // a Python expression of the list's bytes
        const char* decode;  // the codec Python reads them with
    } cases[] = {
        {"t.encode('utf-8')", "utf-8"},
        {"b'\\xef\\xbb\\xbf'+t.encode('utf-8')", "utf-8-sig"},
        {"b'\\xff\\xfe'+t.encode('utf-16-le')", "utf-16"},
        {"b'\\xfe\\xff'+t.encode('utf-16-be')", "utf-16"},
        {"b'\\xff\\xfe\\x00\\x00'+t.encode('utf-32-le')", "utf-32"},
        {"b'\\x00\\x00\\xfe\\xff'+t.encode('utf-32-be')", "utf-32"},
        // Malformed UTF-8: a stray byte, a cut sequence before a line end, a
        // surrogate's encoding, and a cut sequence at the very end.
        {"b'ok\\r\\n\\xffbad\\r\\n\\xe4\\xb8\\n\\xed\\xa0\\x80z\\nend\\xe4'", "utf-8"},
    };
    for (const Case& c : cases) {
        const std::string bytesPath = dir.Path() + "/list", oraclePath = dir.Path() + "/oracle";
        const std::string py = "import io\n" + text + "b=" + c.bytes + "\nopen('" + bytesPath +
                               "','wb').write(b)\ns=io.TextIOWrapper(io.BytesIO(b),encoding='" + c.decode +
                               "',errors='replace',newline=None).read()\nopen('" + oraclePath +
                               "','w',encoding='utf-8').write(s)\n";
        std::ofstream(dir.Path() + "/gen.py") << py;
        ASSERT_EQ(std::system(("python3 " + dir.Path() + "/gen.py").c_str()), 0);
        std::ifstream bin(bytesPath, std::ios::binary), oin(oraclePath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(bin)), {});
        const std::string oracle((std::istreambuf_iterator<char>(oin)), {});
        for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), WordListReader::kChunkBytes}) {
            WordListReader reader(bytes, chunk);
            std::string joined;
            bool first = true;
            while (auto line = reader.ReadLine()) {
                if (!first) joined += "\n";
                joined += S(*line);
                first = false;
            }
            EXPECT_EQ(joined, oracle) << c.bytes << " in chunks of " << chunk;
        }
    }
}

TEST(CBadWordCheckerMeasures, StrLenAndStrType) {
    CBadWordChecker c;
    struct Len {
        std::optional<std::string> text;
        float len;
    } lens[] = {{"中a", 3.34f}, {std::nullopt, 0}, {"", 0}, {"ab", 2.68f}, {"中文", 4}, {"😀", 2.68f}};
    for (const auto& l : lens) EXPECT_NEAR(c.GetStrLen(l.text), l.len, 1e-4) << l.text.value_or("none");
    struct Type {
        std::optional<std::string> text;
        bool ok;
    } types[] = {{"", true},     {std::nullopt, true}, {"a b", false}, {"Abc09中文~!#$%^&*", true},
                 {"a@b", false}, {"é", false},         {"龥", true},   {"\xe9\xbe\xa6", false}};
    for (const auto& t : types) EXPECT_EQ(c.CheckStrType(t.text), t.ok) << t.text.value_or("none");
}

namespace {

class BadWordLoad : public settingstest::SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        CBadWordChecker::g_instance.reset();
    }
    void TearDown() override {
        CBadWordChecker::g_instance.reset();
        SettingsFixture::TearDown();
    }
    void UseServer(const support::HttpPeer& peer, std::optional<int> maxListBytes = std::nullopt) {
        nlohmann::ordered_json settings{
            {"bigVersion", 1}, {"bundleVersionCode", 1}, {"packgeType", 1}, {"test_host", peer.HostPort()}};
        if (maxListBytes) settings[CBadWordChecker::key_max_list_bytes] = *maxListBytes;
        Ship(settings);
        GameData::getInstance()->Init();
    }
    // Frames until pred holds; the peer answers in real time, so frames wait
    // a little (bounded, never a timing assertion).
    template <typename P>
    bool FramesUntil(P pred, int max = 5000) {
        for (int i = 0; i < max && !pred(); ++i) {
            engine::Engine::Instance().Frame(1.0f / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
};

}  // namespace

TEST_F(BadWordLoad, ServerListIsReadOverFramesAndQueriesSeeWordsSoFar) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "w" + std::to_string(i) + "z\r\n";
    body += "\n   \r\n" + std::string(300, 'q') + "\n愛國";
    peer.Route("/zt/s_word", nlohmann::json{{"body", body}});
    UseServer(peer);
    auto c = CBadWordChecker::getInstance();
    // A query before any load starts the server load.
    EXPECT_FALSE(c->HasBadWord("w5z"));
    EXPECT_TRUE(c->isInited);
    ASSERT_TRUE(FramesUntil([&] { return c->tf != nullptr; }));
    // The first frame of lines is in, the last not yet.
    EXPECT_TRUE(c->HasBadWord("w5z"));
    EXPECT_FALSE(c->HasBadWord("w999z"));
    ASSERT_TRUE(FramesUntil([&] { return c->HasBadWord("爱国"); }));
    EXPECT_TRUE(c->HasBadWord("w999z"));
    EXPECT_EQ(c->replaceBadWord("a   b"), "a***b");
    EXPECT_EQ(c->IndexOfFirstBadWord("xw1z"), 3);
    EXPECT_EQ(peer.RequestsFor("/zt/s_word").size(), 1u);
    EXPECT_EQ(c->GetLoadState(), "loaded");
    EXPECT_TRUE(
        Logged(engine::LogType::Log, "the word list is loaded, 1002 words, 1 lines refused as longer than 256"));
    EXPECT_FALSE(c->HasBadWord(std::string(300, 'q')));
    c->InitWord();  // never reloads
    for (int i = 0; i < 5; ++i) engine::Engine::Instance().Frame(1.0f / 30);
    EXPECT_EQ(peer.RequestsFor("/zt/s_word").size(), 1u);
}

TEST_F(BadWordLoad, FailedAnswersLeaveNoTrie) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    struct Case {
        nlohmann::json rule;
        std::optional<int> cap;
    } cases[] = {{{{"status", 500}, {"body", "oops"}}, std::nullopt},  // an error page is no list
                 {{{"body", ""}}, std::nullopt},
                 {{{"body", std::string(64, 'x')}}, 32},  // over the cap the settings set
                 {{{"body", std::string(64, 'x')}}, std::nullopt}};
    const size_t cap = CBadWordChecker::MAX_LIST_BYTES;
    for (const Case& k : cases) {
        // Without the key, the default cap; the last case lowers the default.
        CBadWordChecker::MAX_LIST_BYTES = &k == &cases[3] ? 32 : cap;
        CBadWordChecker::g_instance.reset();
        peer.Route("/zt/s_word", k.rule);
        UseServer(peer, k.cap);
        auto c = CBadWordChecker::getInstance();
        logs.clear();
        c->InitWord();
        EXPECT_TRUE(FramesUntil([&] { return Logged(engine::LogType::Error, "非法词库加载失败，请求后台失败："); }))
            << k.rule.dump();
        EXPECT_EQ(c->tf, nullptr);
        EXPECT_EQ(c->replaceBadWord("oops"), "oops");
        EXPECT_EQ(c->IndexOfFirstBadWord("oops"), -1);
    }
    CBadWordChecker::MAX_LIST_BYTES = cap;
}

// A server that stops answering ends the load as failed with a line, after
// the stall time-out the settings set; scripts see where the load stands.
TEST_F(BadWordLoad, AStalledServerEndsTheLoadAsFailed) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/zt/s_word", nlohmann::json{{"delay", 60}, {"body", "ab"}});
    Ship({{"bigVersion", 1},
          {"bundleVersionCode", 1},
          {"packgeType", 1},
          {"test_host", peer.HostPort()},
          {CBadWordChecker::key_stall_timeout, 1}});
    GameData::getInstance()->Init();
    auto c = CBadWordChecker::getInstance();
    EXPECT_EQ(c->GetLoadState(), "none");
    c->InitWord();
    EXPECT_EQ(c->GetLoadState(), "loading");
    ASSERT_TRUE(FramesUntil([&] { return Logged(engine::LogType::Error, "非法词库加载失败，请求后台失败："); }));
    EXPECT_EQ(c->GetLoadState(), "failed");
    EXPECT_EQ(c->tf, nullptr);
}

TEST_F(BadWordLoad, LocalListAndItsAbsence) {
    auto c = CBadWordChecker::getInstance();
    c->InitWord(true);
    EXPECT_TRUE(FramesUntil([&] { return Logged(engine::LogType::Error, "非法词库加载失败，本地配置不存在"); }));
    EXPECT_EQ(c->tf, nullptr);

    CBadWordChecker::g_instance.reset();
    settingstest::WriteFile(writable + "/lua/public/txt_BadWord.txt",
                            "\xEF\xBB\xBF"
                            "坏词\nab");
    c = CBadWordChecker::getInstance();
    c->InitWord(true);
    ASSERT_TRUE(FramesUntil([&] { return c->tf && c->HasBadWord("ab"); }));
    EXPECT_EQ(c->replaceBadWord("壞詞!"), "**!");
}
