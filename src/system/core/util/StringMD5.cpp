/*
 * Computes MD5 digests as hexadecimal text through OpenSSL's EVP interface. Both public methods
 * take a fresh context from NewContext, feed it bytes and let Finish close it and format the
 * result. The context is owned by a unique_ptr, so it is freed on a throw too.
 */
#include "system/core/util/StringMD5.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context NewContext() {
    Context ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is not available");
    return ctx;
}

std::string Finish(EVP_MD_CTX* ctx) {
    // EVP_MAX_MD_SIZE fits every digest; size then says how many bytes were written, 16 for MD5,
    // which gives 32 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &size) != 1) throw std::runtime_error("MD5 failed");
    static const char* hex = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: byte 0xA7 becomes "a7".
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string StringMD5::strToMD5(std::string_view str) {
    Context ctx = NewContext();
    EVP_DigestUpdate(ctx.get(), str.data(), str.size());
    return Finish(ctx.get());
}

std::string StringMD5::FileToMD5(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    Context ctx = NewContext();
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[1 << 16]);
    for (size_t got; (got = std::fread(buffer.get(), 1, 1 << 16, file.get())) > 0;)
        EVP_DigestUpdate(ctx.get(), buffer.get(), got);
    // fread returns 0 at the end of the file and on an error alike, so only ferror tells a
    // complete digest from a partial one.
    if (std::ferror(file.get())) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    return Finish(ctx.get());
}
