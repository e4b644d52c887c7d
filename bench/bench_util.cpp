// Helpers and archives, each beside its best alternative in the same run:
//   BigNumber multiply and divide on 1,000-digit texts  vs GMP and OpenSSL's BIGNUM (text in, text out)
//   UnzipByte on 3,000 small script archives            vs a bare libzip read loop
//   LZMA-alone compress / decompress of 10 MB           vs the xz --format=lzma command
//   MD5 of a 100 MB file                                vs the md5sum command

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "system/core/util/BigNumber.h"
#include "system/core/util/Util.h"
#include "system/archive/UtilityLZMA.h"
#include "system/archive/UtilityZip.h"

namespace fs = std::filesystem;

namespace {

// The first digit is drawn from 1 to 9, so the text has exactly n significant digits. The fixed
// seed gives the same number on each run. n must be at least 1, because s[0] is written without a
// check.
std::string Digits(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '0');
    for (char& c : s) c = static_cast<char>('0' + rng() % 10);
    s[0] = static_cast<char>('1' + rng() % 9);
    return s;
}

// ---------------------------------------------------------------- BigNumber

const std::string kA = Digits(1000, 1);
const std::string kB = Digits(1000, 2);
// Must stay below kA and kB: constants in one source file are built in the order they are written,
// and this one multiplies the other two. It is the dividend of the division benchmarks.
const std::string kProduct = BigNumber::BigNumMul(kA, kB);  // 2,000 digits

void BM_BigNumMul(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BigNumber::BigNumMul(kA, kB));
}
BENCHMARK(BM_BigNumMul);

// Text in, text out, as the scripts use it: the decimal conversions count.
void BM_OpenSSL_Mul(benchmark::State& state) {
    // The scratch context is made once outside the loop, so its setup is not timed.
    BN_CTX* ctx = BN_CTX_new();
    for (auto _ : state) {
        // Null pointers make BN_dec2bn allocate a new number, so each iteration owns a and b and
        // has to free them below.
        BIGNUM *a = nullptr, *b = nullptr;
        BN_dec2bn(&a, kA.c_str());
        BN_dec2bn(&b, kB.c_str());
        BIGNUM* r = BN_new();
        BN_mul(r, a, b, ctx);
        // The text is allocated by OpenSSL and has to go back through OPENSSL_free, not free or
        // delete.
        char* text = BN_bn2dec(r);
        benchmark::DoNotOptimize(text);
        OPENSSL_free(text);
        BN_free(a);
        BN_free(b);
        BN_free(r);
    }
    BN_CTX_free(ctx);
}
BENCHMARK(BM_OpenSSL_Mul);

void BM_BigNumDiv(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BigNumber::BigNumDiv(kProduct, kB));
}
BENCHMARK(BM_BigNumDiv);

void BM_OpenSSL_Div(benchmark::State& state) {
    BN_CTX* ctx = BN_CTX_new();
    for (auto _ : state) {
        BIGNUM *a = nullptr, *b = nullptr;
        BN_dec2bn(&a, kProduct.c_str());
        BN_dec2bn(&b, kB.c_str());
        BIGNUM* q = BN_new();
        BIGNUM* r = BN_new();
        // One call fills both quotient and remainder. Both are then turned into text, so the time
        // covers two conversions back to decimal.
        BN_div(q, r, a, b, ctx);
        char* qt = BN_bn2dec(q);
        char* rt = BN_bn2dec(r);
        benchmark::DoNotOptimize(qt);
        benchmark::DoNotOptimize(rt);
        OPENSSL_free(qt);
        OPENSSL_free(rt);
        BN_free(a);
        BN_free(b);
        BN_free(q);
        BN_free(r);
    }
    BN_CTX_free(ctx);
}
BENCHMARK(BM_OpenSSL_Div);

// GMP with text in and out, the nearest yardstick.
void BM_Gmp_Mul(benchmark::State& state) {
    mpz_t a, b, r;
    // The argument list is variadic and ends at the null pointer. The numbers live across
    // iterations, so their storage is reused, while the OpenSSL loop allocates its numbers anew
    // each time.
    mpz_inits(a, b, r, nullptr);
    void (*release)(void*, size_t);
    // mpz_get_str with a null buffer allocates through GMP's current allocator, so the text must
    // be freed with the matching function. Only that one is asked for; the allocate and reallocate
    // slots are passed as null.
    mp_get_memory_functions(nullptr, nullptr, &release);
    for (auto _ : state) {
        mpz_set_str(a, kA.c_str(), 10);
        mpz_set_str(b, kB.c_str(), 10);
        mpz_mul(r, a, b);
        char* text = mpz_get_str(nullptr, 10, r);
        benchmark::DoNotOptimize(text);
        // GMP's free function also wants the block size, which is the text length plus the
        // terminator: 4 bytes for "123".
        release(text, std::char_traits<char>::length(text) + 1);
    }
    mpz_clears(a, b, r, nullptr);
}
BENCHMARK(BM_Gmp_Mul);

void BM_Gmp_Div(benchmark::State& state) {
    mpz_t a, b, q, r;
    mpz_inits(a, b, q, r, nullptr);
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    for (auto _ : state) {
        mpz_set_str(a, kProduct.c_str(), 10);
        mpz_set_str(b, kB.c_str(), 10);
        // Truncating division gives quotient and remainder together; with positive operands the
        // remainder is never negative.
        mpz_tdiv_qr(q, r, a, b);
        char* qt = mpz_get_str(nullptr, 10, q);
        char* rt = mpz_get_str(nullptr, 10, r);
        benchmark::DoNotOptimize(qt);
        benchmark::DoNotOptimize(rt);
        release(qt, std::char_traits<char>::length(qt) + 1);
        release(rt, std::char_traits<char>::length(rt) + 1);
    }
    mpz_clears(a, b, q, r, nullptr);
}
BENCHMARK(BM_Gmp_Div);

// ---------------------------------------------------------------- script archives

struct ScriptArchives {
    // archives[i] holds a single script stored under names[i]; the two vectors must stay in step,
    // as both readers look entries up by the same index.
    std::vector<UtilityZip::Bytes> archives;
    std::vector<std::string> names;
    const std::string password = "bench-key";

    // Packs 3,000 generated scripts from a fixed seed. Whole lines are appended until the drawn
    // size is reached, so a text can run over it by part of a line.
    ScriptArchives() {
        std::mt19937 rng(3);
        for (int i = 0; i < 3000; ++i) {
            std::string text;
            // Gives 500 to 3,499 bytes: a draw of 0 modulo 3000 gives 500, and 2999 gives 3,499.
            const size_t size = 500 + rng() % 3000;
            while (text.size() < size)
                text += "local v" + std::to_string(rng() % 100) + " = self:Get(" + std::to_string(rng()) + ")\n";
            names.push_back("script" + std::to_string(i) + ".lua");
            // The name has to be pushed before this call, because names.back() supplies the entry
            // name.
            archives.push_back(*UtilityZip::ZipByte(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), names.back(),
                password));
        }
    }
};

// Built on the first call only, so a run filtered to other benchmarks does not pay for it. Callers
// fetch it before their timed loop; otherwise the first iteration would include the packing.
const ScriptArchives& Archives() {
    static const ScriptArchives a;
    return a;
}

// Returns the sum of the unpacked sizes, which gives the caller a value that depends on each
// archive.
size_t UnzipOurs(const ScriptArchives& a) {
    size_t total = 0;
    for (size_t i = 0; i < a.archives.size(); ++i)
        total += UtilityZip::UnzipByte(a.archives[i], a.names[i], a.password)->size();
    return total;
}

// Does the same work as UnzipOurs with direct libzip calls: open from memory, find the entry by
// name, read it whole, close.
size_t UnzipBare(const ScriptArchives& a) {
    size_t total = 0;
    for (size_t i = 0; i < a.archives.size(); ++i) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer; it still belongs to the archives vector and
        // must outlive za.
        zip_source_t* src = zip_source_buffer_create(a.archives[i].data(), a.archives[i].size(), 0, &error);
        // Once the open succeeds za owns the source, so src is not freed separately.
        zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
        zip_set_default_password(za, a.password.c_str());
        const zip_int64_t index = zip_name_locate(za, a.names[i].c_str(), 0);
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st);
        // st.size is the unpacked size, so one zip_fread call can fill the whole buffer.
        std::vector<uint8_t> out(st.size);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
        total += static_cast<size_t>(zip_fread(f, out.data(), out.size()));
        zip_fclose(f);
        // Closes the archive without writing anything back. The entry handle f belongs to za and
        // is therefore closed first.
        zip_discard(za);
        zip_error_fini(&error);
    }
    return total;
}

void BM_UnzipByte_3000(benchmark::State& state) {
    const ScriptArchives& a = Archives();
    for (auto _ : state) benchmark::DoNotOptimize(UnzipOurs(a));
}
BENCHMARK(BM_UnzipByte_3000)->Unit(benchmark::kMillisecond);

void BM_BareLibzip_3000(benchmark::State& state) {
    const ScriptArchives& a = Archives();
    for (auto _ : state) benchmark::DoNotOptimize(UnzipBare(a));
}
BENCHMARK(BM_BareLibzip_3000)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration; the time is ours, x_libzip the ratio.
void BM_UnzipByte_3000_SideBySide(benchmark::State& state) {
    const ScriptArchives& a = Archives();
    double ours = 0, bare = 0;
    for (auto _ : state) {
        // Running both readers back to back in each iteration lets slow drifts of the machine
        // affect both alike.
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(UnzipOurs(a));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(UnzipBare(a));
        auto t2 = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double>(t1 - t0).count();
        // Only our share is reported as the iteration time; this needs UseManualTime in the
        // registration below.
        state.SetIterationTime(t);
        ours += t;
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of totals, not a mean of ratios: 0.3 s against 0.2 s gives 1.5, meaning ours takes
    // half as long again.
    state.counters["x_libzip"] = ours / bare;
}
BENCHMARK(BM_UnzipByte_3000_SideBySide)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- LZMA and MD5 against the commands

struct BigFiles {
    // Carries the process id, so two runs at the same time do not share files. The benchmarks also
    // write their outputs here.
    fs::path dir;
    fs::path raw10, packed10, raw100;
    // In-memory copies of raw10 and packed10: our functions take these bytes, while the xz command
    // reads the files.
    std::vector<uint8_t> data10, packedBytes;

    // Generates the raw data, writes it out, packs it with our own compressor, reads the packed
    // file back, and last writes the large file. The packing has to come before packedBytes is
    // read.
    BigFiles() {
        dir = fs::temp_directory_path() / ("bench_util-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::mt19937 rng(9);
        static const char* words[] = {"local ", "function ", "end\n", "return ", "self.", "= nil ", "if ", "then "};
        data10.reserve(10 << 20);
        while (data10.size() < (10u << 20)) {
            // One draw in four adds a random byte and the others add a whole word, so the data is
            // compressible but not merely repetitive.
            if (rng() % 4 == 0) {
                data10.push_back(static_cast<uint8_t>(rng()));
            } else {
                for (const char* w = words[rng() % 8]; *w; ++w) data10.push_back(static_cast<uint8_t>(*w));
            }
        }
        // The last word may run past the limit; this trims the data to exactly 10,485,760 bytes.
        data10.resize(10 << 20);
        raw10 = dir / "raw10";
        packed10 = dir / "packed10.lzma";
        Write(raw10, data10);
        UtilityLZMA::Compress(data10, packed10.string());
        std::ifstream in(packed10, std::ios::binary);
        packedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        raw100 = dir / "raw100";
        // Ten copies of data10 make 104,857,600 bytes. The stream closes when the constructor
        // ends, so the file is complete before a benchmark can use it.
        std::ofstream out(raw100, std::ios::binary);
        for (int i = 0; i < 10; ++i)
            out.write(reinterpret_cast<const char*>(data10.data()), static_cast<std::streamsize>(data10.size()));
    }
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    ~BigFiles() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

BigFiles& Files() {
    static BigFiles f;
    return f;
}

// The measured time includes starting the shell and the command. A non-zero exit status marks the
// benchmark as failed.
void Shell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_LZMA_Compress_10MB(benchmark::State& state) {
    BigFiles& f = Files();
    for (auto _ : state) UtilityLZMA::Compress(f.data10, (f.dir / "ours.lzma").string());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data10.size()));
    // Packed size over raw size, so smaller is better: 0.25 means a quarter of the input.
    state.counters["ratio"] =
        static_cast<double>(fs::file_size(f.dir / "ours.lzma")) / static_cast<double>(f.data10.size());
}
BENCHMARK(BM_LZMA_Compress_10MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_XzCommand_Compress_10MB(benchmark::State& state) {
    BigFiles& f = Files();
    const std::string cmd = "xz --format=lzma -c '" + f.raw10.string() + "' > '" + (f.dir / "xz.lzma").string() + "'";
    for (auto _ : state) Shell(state, cmd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data10.size()));
    state.counters["ratio"] =
        static_cast<double>(fs::file_size(f.dir / "xz.lzma")) / static_cast<double>(f.data10.size());
}
// Real time is needed because the work runs in a child process, whose CPU time is not part of this
// process's own.
BENCHMARK(BM_XzCommand_Compress_10MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LZMA_Decompress_10MB(benchmark::State& state) {
    BigFiles& f = Files();
    for (auto _ : state) UtilityLZMA::Decompress(f.packedBytes, (f.dir / "ours.out").string());
    // Throughput counts unpacked bytes, so it can be set beside the compression figures.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data10.size()));
}
BENCHMARK(BM_LZMA_Decompress_10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_XzCommand_Decompress_10MB(benchmark::State& state) {
    BigFiles& f = Files();
    const std::string cmd =
        "xz --format=lzma -dc '" + f.packed10.string() + "' > '" + (f.dir / "xz.out").string() + "'";
    for (auto _ : state) Shell(state, cmd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.data10.size()));
}
BENCHMARK(BM_XzCommand_Decompress_10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ComputeMD5_100MB(benchmark::State& state) {
    BigFiles& f = Files();
    for (auto _ : state) benchmark::DoNotOptimize(Util::ComputeMD5(f.raw100.string()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f.raw100)));
}
BENCHMARK(BM_ComputeMD5_100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Md5sumCommand_100MB(benchmark::State& state) {
    BigFiles& f = Files();
    const std::string cmd = "md5sum '" + f.raw100.string() + "' > /dev/null";
    for (auto _ : state) Shell(state, cmd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(f.raw100)));
}
BENCHMARK(BM_Md5sumCommand_100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
