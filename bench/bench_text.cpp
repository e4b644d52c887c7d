// The text services' hot paths, each beside its yardstick in the same run:
// - the word filter with 50,000 listed words over 10 MB of chat lines (CJK
//   with traditional characters mixed in, Latin, digits): HasBadWord,
//   IndexOfFirstBadWord and Replace, one call per line, folding included,
//   beside Hyperscan matching the same words as literals on the same lines
//   folded beforehand, both passes in every iteration (counter
//   "vs_hyperscan": our throughput over its); a trie with a hash map per
//   node (the plain dictionary layout) for scale; and the checker's own
//   calls (UTF-8 in and out, as scripts make them);
// - loading 50,000 words at 222 lines a frame: the longest frame, beside
//   reading the same list into a trie in one go;
// - 1,000 label text sets a frame with 0, 50 and 500 replace words, with and
//   without emojis: time per set (the frames that draw them included),
//   beside the same sets on plain labels with no replace words in each
//   iteration (counter "vs_plain_set");
// - one label of 10,000 and 20,000 characters with emojis on, set and drawn,
//   beside a plain label given the same text (counter "vs_plain").

#include <benchmark/benchmark.h>

#ifdef HAVE_HYPERSCAN
#include <hs.h>
#endif

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/ui/text/CBadWordChecker.h"
#include "system/ui/text/CharConver.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#include "system/ui/text/TrieFilter.h"
#include "system/ui/text/WordListReader.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/TextPrinter.h"
#include "toolkit/text/LabelServices.h"
#include "toolkit/text/UILabel.h"

using Orvel::Extensions::CharConver;
using Orvel::Util::TrieFilter;
using toolkit::TextPrinter;

namespace {

constexpr size_t kWords = 50000;
constexpr size_t kTextBytes = 10u << 20;

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---- the corpus: listed words and chat lines ----

struct Corpus {
    std::vector<std::u16string> words;
    std::vector<std::u16string> lines;
    std::vector<std::string> linesUtf8;
    std::vector<std::string> foldedUtf8;  // Hyperscan's input
    std::vector<std::string> foldedWordsUtf8;
    size_t bytes = 0;
};

std::u16string Fold(std::u16string s) {
    for (char16_t& c : s) c = CharConver::GetSimp(c);
    return s;
}

const Corpus& Data() {
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 rng(20261226);
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        // Common characters, with the traditional sources of the folding table
        // among them so that about one CJK character in five needs folding.
        std::vector<char16_t> cjk;
        for (int i = 0; i < 3000; ++i) cjk.push_back(static_cast<char16_t>(0x4E00 + pick(0x9FA5 - 0x4E00)));
        const std::u16string_view trad = CharConver::traditional();
        auto cjkChar = [&]() { return pick(5) == 0 ? trad[pick(trad.size())] : cjk[pick(cjk.size())]; };
        auto latin = [&](size_t n) {
            std::u16string w;
            for (size_t i = 0; i < n; ++i) w += static_cast<char16_t>(u'a' + pick(26));
            return w;
        };
        std::unordered_set<std::u16string> seen;
        while (c.words.size() < kWords) {
            std::u16string w;
            const size_t kind = pick(10);
            if (kind < 6) {
                for (size_t n = 2 + pick(3); n > 0; --n) w += cjkChar();
            } else if (kind < 9) {
                w = latin(4 + pick(6));
            } else {
                w = latin(2) + static_cast<char16_t>(u'0' + pick(10)) + static_cast<char16_t>(u'0' + pick(10));
            }
            if (seen.insert(Fold(w)).second) c.words.push_back(w);
        }
        // Chat lines of 8-40 units; one in ten carries a listed word.
        while (c.bytes < kTextBytes) {
            std::u16string line;
            const size_t len = 8 + pick(33);
            while (line.size() < len) {
                const size_t kind = pick(10);
                if (kind < 6) {
                    for (size_t n = 1 + pick(6); n > 0; --n) line += cjkChar();
                } else if (kind < 8) {
                    line += latin(2 + pick(7)) + u' ';
                } else if (kind < 9) {
                    for (size_t n = 1 + pick(4); n > 0; --n) line += static_cast<char16_t>(u'0' + pick(10));
                } else {
                    line += u"，！? "[pick(4)];
                }
            }
            if (pick(10) == 0) line.insert(pick(line.size()), c.words[pick(c.words.size())]);
            std::string utf8 = TextPrinter::ToUtf8(line);
            c.bytes += utf8.size();
            c.foldedUtf8.push_back(TextPrinter::ToUtf8(Fold(line)));
            c.linesUtf8.push_back(std::move(utf8));
            c.lines.push_back(std::move(line));
        }
        for (const std::u16string& w : c.words) c.foldedWordsUtf8.push_back(TextPrinter::ToUtf8(Fold(w)));
        return c;
    }();
    return corpus;
}

const TrieFilter& Trie() {
    static const std::unique_ptr<TrieFilter> trie = [] {
        auto t = std::make_unique<TrieFilter>();
        for (const std::u16string& w : Data().words) t->AddKey(w);
        return t;
    }();
    return *trie;
}

// The same trie with a hash map of children per node.
struct HashNode {
    bool end = false;
    std::unordered_map<char16_t, std::unique_ptr<HashNode>> next;
};

const HashNode& HashTrie() {
    static const std::unique_ptr<HashNode> root = [] {
        auto r = std::make_unique<HashNode>();
        for (const std::u16string& w : Data().words) {
            HashNode* n = r.get();
            for (char16_t ch : w) {
                auto& child = n->next[CharConver::GetSimp(ch)];
                if (!child) child = std::make_unique<HashNode>();
                n = child.get();
            }
            n->end = true;
        }
        return r;
    }();
    return *root;
}

bool HashHas(const HashNode& root, const std::u16string& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        const HashNode* n = &root;
        for (size_t j = i; j < t.size(); ++j) {
            auto it = n->next.find(CharConver::GetSimp(t[j]));
            if (it == n->next.end()) break;
            n = it->second.get();
            if (n->end) return true;
        }
    }
    return false;
}

std::u16string HashReplace(const HashNode& root, const std::u16string& t) {
    std::u16string out;
    bool copied = false;
    for (size_t i = 0; i < t.size();) {
        const HashNode* n = &root;
        size_t masked = 0;
        for (size_t j = i; j < t.size(); ++j) {
            auto it = n->next.find(CharConver::GetSimp(t[j]));
            if (it == n->next.end()) break;
            n = it->second.get();
            if (n->end) {
                if (!copied) out = t, copied = true;
                for (size_t k = i + masked; k <= j; ++k) out[k] = u'*';
                masked = j - i + 1;
            }
        }
        i += masked ? masked : 1;
    }
    return copied ? out : t;
}

// ---- Hyperscan, the yardstick ----

#ifdef HAVE_HYPERSCAN
struct Hs {
    hs_database_t* db = nullptr;
    hs_database_t* somDb = nullptr;
    hs_scratch_t* scratch = nullptr;
    hs_scratch_t* somScratch = nullptr;
    bool ok = false;
};

const Hs& HsDb() {
    static const Hs hs = [] {
        Hs h;
        const Corpus& c = Data();
        std::vector<const char*> exprs;
        std::vector<size_t> lens;
        std::vector<unsigned> ids, flags, somFlags;
        for (size_t i = 0; i < c.foldedWordsUtf8.size(); ++i) {
            exprs.push_back(c.foldedWordsUtf8[i].data());
            lens.push_back(c.foldedWordsUtf8[i].size());
            ids.push_back(static_cast<unsigned>(i));
            flags.push_back(0);
            somFlags.push_back(HS_FLAG_SOM_LEFTMOST);
        }
        hs_compile_error_t* err = nullptr;
        const auto n = static_cast<unsigned>(exprs.size());
        if (hs_compile_lit_multi(exprs.data(), flags.data(), ids.data(), lens.data(), n, HS_MODE_BLOCK, nullptr, &h.db,
                                 &err) != HS_SUCCESS) {
            hs_free_compile_error(err);
            return h;
        }
        if (hs_compile_lit_multi(exprs.data(), somFlags.data(), ids.data(), lens.data(), n, HS_MODE_BLOCK, nullptr,
                                 &h.somDb, &err) != HS_SUCCESS) {
            hs_free_compile_error(err);
            return h;
        }
        h.ok =
            hs_alloc_scratch(h.db, &h.scratch) == HS_SUCCESS && hs_alloc_scratch(h.somDb, &h.somScratch) == HS_SUCCESS;
        return h;
    }();
    return hs;
}

int StopAtFirst(unsigned, unsigned long long, unsigned long long to, unsigned, void* ctx) {
    *static_cast<long long*>(ctx) = static_cast<long long>(to);
    return 1;
}

struct MaskCtx {
    std::string* out;
    const std::string* in;
    bool copied;
};

int Mask(unsigned, unsigned long long from, unsigned long long to, unsigned, void* ctx) {
    auto* m = static_cast<MaskCtx*>(ctx);
    if (!m->copied) {
        *m->out = *m->in;
        m->copied = true;
    }
    std::fill(m->out->begin() + static_cast<long>(from), m->out->begin() + static_cast<long>(to), '*');
    return 0;
}

// Lines holding a listed word: scanning stops at the first match.
size_t HsHas() {
    const Hs& hs = HsDb();
    size_t hits = 0;
    for (const std::string& l : Data().foldedUtf8) {
        long long end = -1;
        hs_scan(hs.db, l.data(), static_cast<unsigned>(l.size()), 0, hs.scratch, StopAtFirst, &end);
        hits += end >= 0;
    }
    return hits;
}

// Lines masked: every match (leftmost start) masked in a copy.
size_t HsMask() {
    const Hs& hs = HsDb();
    std::string out;
    size_t masked = 0;
    for (const std::string& l : Data().foldedUtf8) {
        MaskCtx ctx{&out, &l, false};
        hs_scan(hs.somDb, l.data(), static_cast<unsigned>(l.size()), 0, hs.somScratch, Mask, &ctx);
        masked += ctx.copied;
        benchmark::DoNotOptimize(ctx.copied ? out.data() : l.data());
    }
    return masked;
}
bool HsReady() { return HsDb().ok; }
#else
size_t HsHas() { return 0; }
size_t HsMask() { return 0; }
bool HsReady() { return false; }
#endif

// Each iteration runs the yardstick, then ours, over the same 10 MB, so a
// change in the machine's load hits both alike. The reported time is ours;
// "vs_hyperscan" is our throughput over Hyperscan's.
template <typename Ours, typename Yard>
void Paired(benchmark::State& state, Ours&& ours, Yard&& yard) {
    const bool withYard = HsReady();
    double tOurs = 0, tYard = 0;
    size_t found = 0, yardFound = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (withYard) yardFound = yard();
        tYard += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        found = ours();
        const double t = Seconds(t0);
        tOurs += t;
        state.SetIterationTime(t);
    }
    const double mb = static_cast<double>(state.iterations()) * static_cast<double>(Data().bytes) / 1e6;
    state.counters["ours_MBps"] = mb / tOurs;
    state.counters["lines_found"] = static_cast<double>(found);
    if (withYard) {
        state.counters["hyperscan_MBps"] = mb / tYard;
        state.counters["hyperscan_lines_found"] = static_cast<double>(yardFound);
        state.counters["vs_hyperscan"] = tYard / tOurs;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Data().bytes));
}

// ---- ours, and the hash-map trie for scale ----

void BM_TrieFilter_HasBadWord(benchmark::State& state) {
    const TrieFilter& f = Trie();
    Paired(
        state,
        [&] {
            size_t hits = 0;
            for (const std::u16string& l : Data().lines) hits += f.HasBadWord(l);
            return hits;
        },
        HsHas);
}

void BM_TrieFilter_IndexOfFirstBadWord(benchmark::State& state) {
    const TrieFilter& f = Trie();
    Paired(
        state,
        [&] {
            size_t hits = 0;
            for (const std::u16string& l : Data().lines) hits += f.IndexOfFirstBadWord(l) >= 0;
            return hits;
        },
        HsHas);
}

void BM_TrieFilter_Replace(benchmark::State& state) {
    const TrieFilter& f = Trie();
    Paired(
        state,
        [&] {
            size_t masked = 0;
            for (const std::u16string& l : Data().lines) {
                std::u16string r = f.Replace(l, u'*');
                masked += r != l;
                benchmark::DoNotOptimize(r.data());
            }
            return masked;
        },
        HsMask);
}

// The scripts' path: UTF-8 converted in (and out for replaceBadWord).
std::shared_ptr<CBadWordChecker> Checker() {
    static std::shared_ptr<CBadWordChecker> c = [] {
        auto k = std::make_shared<CBadWordChecker>();
        k->isInited = true;
        k->tf = std::shared_ptr<TrieFilter>(std::shared_ptr<TrieFilter>(), const_cast<TrieFilter*>(&Trie()));
        return k;
    }();
    return c;
}

void BM_Checker_HasBadWord_Utf8(benchmark::State& state) {
    auto c = Checker();
    Paired(
        state,
        [&] {
            size_t hits = 0;
            for (const std::string& l : Data().linesUtf8) hits += c->HasBadWord(l);
            return hits;
        },
        HsHas);
}

void BM_Checker_replaceBadWord_Utf8(benchmark::State& state) {
    auto c = Checker();
    Paired(
        state,
        [&] {
            size_t masked = 0;
            for (const std::string& l : Data().linesUtf8) {
                std::optional<std::string> r = c->replaceBadWord(l);
                masked += *r != l;
                benchmark::DoNotOptimize(r->data());
            }
            return masked;
        },
        HsMask);
}

void BM_HashMapTrie_HasBadWord(benchmark::State& state) {
    const HashNode& root = HashTrie();
    Paired(
        state,
        [&] {
            size_t hits = 0;
            for (const std::u16string& l : Data().lines) hits += HashHas(root, l);
            return hits;
        },
        HsHas);
}

void BM_HashMapTrie_Replace(benchmark::State& state) {
    const HashNode& root = HashTrie();
    Paired(
        state,
        [&] {
            size_t masked = 0;
            for (const std::u16string& l : Data().lines) {
                std::u16string r = HashReplace(root, l);
                masked += r != l;
                benchmark::DoNotOptimize(r.data());
            }
            return masked;
        },
        HsMask);
}

BENCHMARK(BM_TrieFilter_HasBadWord)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TrieFilter_IndexOfFirstBadWord)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TrieFilter_Replace)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Checker_HasBadWord_Utf8)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Checker_replaceBadWord_Utf8)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HashMapTrie_HasBadWord)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HashMapTrie_Replace)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- loading the list over frames ----

std::string WordListBytes() {
    std::string s;
    for (const std::u16string& w : Data().words) s += TextPrinter::ToUtf8(w) + "\r\n";
    return s;
}

// Each iteration first reads the same list and fills a trie in one go (the
// whole load in one frame: the yardstick), then loads it through the
// checker at 222 lines a frame.
void BM_LoadWords_222LinesAFrame(benchmark::State& state) {
    const std::u16string lastWord = Data().words.back();
    const std::string list = WordListBytes();
    double longest = 0, framesTime = 0, atOnce = 0;
    int frames = 0, allFrames = 0;
    auto loaded = [&](const CBadWordChecker& c) {
        if (!c.tf) return false;
        for (const std::u16string& m : c.tf->FindAll(lastWord))
            if (m == lastWord) return true;
        return false;
    };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            WordListReader reader(list);
            TrieFilter f;
            while (std::optional<std::u16string> line = reader.ReadLine())
                if (!line->empty()) f.AddKey(*line);
        }
        atOnce += Seconds(t0);

        engine::Engine::Reset();
        // The shipped list, found among the resources (the engine's reset forgets them).
        engine::Resources::Register("luaScript/public/txt_BadWord.txt", list);
        CBadWordChecker::g_instance.reset();
        auto c = CBadWordChecker::getInstance();
        frames = 0;
        double whole = 0;
        do {
            t0 = std::chrono::steady_clock::now();
            // The first lines are read inside the call that starts the load:
            // that call counts to the first frame.
            if (frames == 0) c->InitWord(true);
            engine::Engine::Instance().Frame(1.0f / 30);
            const double t = Seconds(t0);
            longest = std::max(longest, t);
            whole += t;
            ++frames;
            // Asked between frames, outside the frames' times.
        } while (!loaded(*c) && frames < 10000);
        framesTime += whole;
        allFrames += frames;
        state.SetIterationTime(whole);
    }
    CBadWordChecker::g_instance.reset();
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["mean_frame_ms"] = framesTime / allFrames * 1e3;
    state.counters["frames"] = frames;
    state.counters["at_once_ms"] = atOnce / static_cast<double>(state.iterations()) * 1e3;
    state.counters["longest_frame_vs_at_once"] = longest / (atOnce / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadWords_222LinesAFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- label text sets with replace words and emojis ----

constexpr int kLabels = 1000;

std::vector<engine::Ref<toolkit::UILabel>> MakeLabels(engine::GameObject* root, bool emojis) {
    static engine::Ref<toolkit::FontFace> font =
        toolkit::FontFace::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto panelGo = toolkit::UIKit::AddChild(root);
    panelGo->AddComponent<toolkit::UIPanel>();
    std::vector<engine::Ref<toolkit::UILabel>> labels;
    for (int i = 0; i < kLabels; ++i) {
        auto l = toolkit::UIKit::AddWidget<toolkit::UILabel>(panelGo.get(), i);
        l->SetTrueTypeFont(font);
        l->SetFontSize(16);
        l->SetDimensions(300, 40);
        l->SetUseEmojis(emojis);
        labels.push_back(l);
    }
    return labels;
}

// One pass: every label gets a new text, then two frames (the second one
// redraws the labels with emojis, as their text set asks).
double SetAll(std::vector<engine::Ref<toolkit::UILabel>>& labels, const std::vector<std::string>& texts) {
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(texts[i]);
    engine::Engine::Instance().Frame(1.0f / 30);
    engine::Engine::Instance().Frame(1.0f / 30);
    return Seconds(t0);
}

// state.range(0): replace words; state.range(1): emojis on. Each iteration
// also sets the same texts (without emoji markup) on 1,000 plain labels with
// no replace words: the yardstick, in the same run.
// The shared emoji provider as the system gives it; the one-frame delay runs
// at once.
class BenchLabelServices final : public toolkit::LabelServices {
public:
    std::shared_ptr<toolkit::EmojiProvider> GetDefaultEmojiProvider() override {
        return DefaultEmojiProvider::instance();
    }
    void RunAfterFrame(std::function<void()> fn) override { fn(); }
};

void BM_LabelTextSets(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    const bool emojis = state.range(1) != 0;
    engine::Engine::Reset();
    CLoader::CPoolManager::ResetForTests();
    DefaultEmojiProvider::ResetForTests();
    BenchLabelServices labelServices;
    toolkit::LabelServices* labelServicesBefore = toolkit::LabelServices::Install(&labelServices);
    toolkit::UILabel::ReplaceWords& dic = toolkit::UILabel::replaceWordDic();
    dic.clear();
    for (int i = 0; i < words; ++i)
        toolkit::UILabel::AddReplaceWord("{w" + std::to_string(i) + "}", "词" + std::to_string(i));

    auto atlasGo = engine::GameObject::Create("emoji atlas");
    auto atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    atlas->SetSpriteMaterial(toolkit::UIMaterial::Create("emoji", toolkit::PixelTexture::Create("emoji", 256, 256)));
    for (int i = 0; i < 40; ++i) {
        toolkit::UISpriteData s;
        s.name = std::string(1, static_cast<char>('a' + i % 26)) + static_cast<char>('0' + i / 26);
        s.x = (i % 8) * 32, s.y = (i / 8) * 32, s.width = s.height = 32;
        atlas->spriteList.push_back(s);
    }
    CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(DefaultEmojiProvider::ATLAS_KEY, atlas.get());

    auto root = toolkit::UIKit::CreateUI(5);
    std::vector<engine::Ref<toolkit::UILabel>> labels = MakeLabels(root.get(), emojis);
    std::vector<engine::Ref<toolkit::UILabel>> plain = MakeLabels(root.get(), false);
    engine::Engine::Instance().Frame(1.0f / 30);
    int frame = 0;
    double tOurs = 0, tPlain = 0;
    std::vector<std::string> texts(kLabels), plainTexts(kLabels);
    toolkit::UILabel::ReplaceWords none;
    for (auto _ : state) {
        ++frame;
        // Texts that name one of the replace words and, with emojis, two markups.
        for (int i = 0; i < kLabels; ++i) {
            const auto k = static_cast<size_t>(i);
            plainTexts[k] = "Player " + std::to_string(frame * kLabels + i) + " got {w" +
                            std::to_string(words ? (i % words) : 0) + "} x" + std::to_string(i % 7);
            texts[k] = emojis ? plainTexts[k] + " [#a0][#b1]" : plainTexts[k];
        }
        std::swap(dic, none);
        tPlain += SetAll(plain, plainTexts);
        std::swap(dic, none);
        const double t = SetAll(labels, texts);
        tOurs += t;
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations()) * kLabels;
    state.counters["us_per_set"] = tOurs / n * 1e6;
    state.counters["plain_us_per_set"] = tPlain / n * 1e6;
    state.counters["vs_plain_set"] = tOurs / tPlain;
    dic.clear();
    DefaultEmojiProvider::ResetForTests();
    toolkit::LabelServices::Install(labelServicesBefore);
    CLoader::CPoolManager::ResetForTests();
    engine::Engine::Reset();
}
BENCHMARK(BM_LabelTextSets)
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({500, 0})
    ->Args({0, 1})
    ->Args({50, 1})
    ->Args({500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One long label with emojis on (markup every 50 characters) set and drawn,
// beside a plain label (emojis off) getting the same text in the same
// iteration (counter "vs_plain"); state.range(0) is the text's length.
void BM_LongEmojiLabel(benchmark::State& state) {
    const size_t length = static_cast<size_t>(state.range(0));
    engine::Engine::Reset();
    CLoader::CPoolManager::ResetForTests();
    DefaultEmojiProvider::ResetForTests();
    BenchLabelServices labelServices;
    toolkit::LabelServices* labelServicesBefore = toolkit::LabelServices::Install(&labelServices);
    auto atlasGo = engine::GameObject::Create("emoji atlas");
    auto atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
    atlas->SetSpriteMaterial(toolkit::UIMaterial::Create("emoji", toolkit::PixelTexture::Create("emoji", 64, 64)));
    toolkit::UISpriteData sprite;
    sprite.name = "a0", sprite.width = sprite.height = 32;
    atlas->spriteList.push_back(sprite);
    CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(DefaultEmojiProvider::ATLAS_KEY, atlas.get());
    static engine::Ref<toolkit::FontFace> font =
        toolkit::FontFace::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto root = toolkit::UIKit::CreateUI(5);
    auto panelGo = toolkit::UIKit::AddChild(root.get());
    panelGo->AddComponent<toolkit::UIPanel>();
    auto make = [&](bool emojis) {
        auto l = toolkit::UIKit::AddWidget<toolkit::UILabel>(panelGo.get(), 1);
        l->SetTrueTypeFont(font);
        l->SetFontSize(16);
        l->SetOverflowMethod(toolkit::UILabel::Overflow::ResizeHeight);
        l->SetDimensions(800, 40);
        l->SetUseEmojis(emojis);
        return l;
    };
    auto withEmojis = make(true), plain = make(false);
    engine::Engine::Instance().Frame(1.0f / 30);
    double tOurs = 0, tPlain = 0;
    int round = 0;
    for (auto _ : state) {
        // A new text each round, so nothing is reused from the last one.
        std::string text;
        const std::string word = "word" + std::to_string(++round % 10) + " ";
        while (text.size() + 50 <= length) {
            for (size_t k = 0; k + word.size() <= 45; k += word.size()) text += word;
            text.resize(text.size() + (45 - text.size() % 50) % 50, 'x');
            text += "[#a0]";
        }
        text.resize(length, 'y');
        auto timed = [&](toolkit::UILabel& l) {
            const auto t0 = std::chrono::steady_clock::now();
            l.SetText(text);
            engine::Engine::Instance().Frame(1.0f / 30);
            engine::Engine::Instance().Frame(1.0f / 30);
            return Seconds(t0);
        };
        tPlain += timed(*plain);
        const double t = timed(*withEmojis);
        tOurs += t;
        state.SetIterationTime(t);
    }
    state.counters["plain_ms"] = tPlain / static_cast<double>(state.iterations()) * 1e3;
    state.counters["vs_plain"] = tOurs / tPlain;
    state.counters["emoji_quads"] = static_cast<double>(
        withEmojis->emojiTexture() ? withEmojis->emojiTexture()->externalGeometry().quadCount() : 0);
    DefaultEmojiProvider::ResetForTests();
    toolkit::LabelServices::Install(labelServicesBefore);
    CLoader::CPoolManager::ResetForTests();
    engine::Engine::Reset();
}
BENCHMARK(BM_LongEmojiLabel)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
