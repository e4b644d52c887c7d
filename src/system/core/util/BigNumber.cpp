#include "system/core/util/BigNumber.h"

#include <gmp.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kFastDigits = static_cast<size_t>(BigNumber::MAX_LEN);

// Texts are checked and converted eight characters at a time: long operands
// spend more time here than in GMP's own arithmetic otherwise.
constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
constexpr uint64_t kSixes = 0x0606060606060606ull;
constexpr uint64_t kThrees = 0x3333333333333333ull;
constexpr uint64_t kZeros = 0x3030303030303030ull;

uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Every byte is '0'-'9': its high nibble is 3 and adding 6 keeps it 3. A
// carry out of one byte needs a high nibble of F there, which fails anyway.
bool EightDigits(uint64_t w) { return ((w & kHighNibbles) | (((w + kSixes) & kHighNibbles) >> 4)) == kThrees; }

bool AllDigits(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (!EightDigits(Word(p + i))) return false;
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i] - '0') > 9) return false;
    return true;
}

// A checked number text split into sign and digits without leading zeros
// (empty for zero, which is never negative).
struct Num {
    bool negative = false;
    std::string_view digits;
};

Num Split(std::string_view text) {
    Num n;
    if (!text.empty() && text.front() == '-') {
        n.negative = true;
        text.remove_prefix(1);
    }
    const size_t first = text.find_first_not_of('0');
    n.digits = first == std::string_view::npos ? std::string_view() : text.substr(first);
    if (n.digits.empty()) n.negative = false;
    return n;
}

std::string Signed(bool negative, std::string magnitude) {
    if (magnitude == "0") return magnitude;
    return negative ? "-" + magnitude : magnitude;
}

std::string Magnitude(std::string_view digits) { return digits.empty() ? "0" : std::string(digits); }

int CompareDigits(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

int64_t ToInt64(std::string_view digits) {
    int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

std::string FromUInt64(uint64_t v) { return std::to_string(v); }

// A magnitude beyond the 64-bit fast paths, on GMP. The limbs live in one
// scratch set per thread, so a call allocates only when an operand outgrows
// what that thread has seen before.
struct Scratch {
    mpz_t x, y, q, r;
    std::string values;  // digit values 0-9 for mpn_set_str
    Scratch() { mpz_inits(x, y, q, r, nullptr); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { mpz_clears(x, y, q, r, nullptr); }
};

Scratch& Work() {
    thread_local Scratch scratch;
    return scratch;
}

// digits: one or more decimal digits without leading zeros (a checked
// magnitude). Reads straight into the limbs: no terminated copy, no second scan.
void Load(mpz_t z, std::string_view digits, std::string& values) {
    const size_t n = digits.size();
    values.resize(n);
    const char* in = digits.data();
    char* to = values.data();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t w = Word(in + i) - kZeros;  // digits only: no byte borrows
        std::memcpy(to + i, &w, sizeof w);
    }
    for (; i < n; ++i) to[i] = static_cast<char>(in[i] - '0');
    // log2(10) < 3.322: enough limbs for every digit, plus one for the rounding.
    const auto limbs = static_cast<mp_size_t>(digits.size() * 3322 / 1000 / GMP_NUMB_BITS + 2);
    mp_limb_t* out = mpz_limbs_write(z, limbs);
    const mp_size_t used = mpn_set_str(out, reinterpret_cast<const unsigned char*>(values.data()), digits.size(), 10);
    mpz_limbs_finish(z, used);
}

// The text of z, with a "-" in front when negative is set and z is not zero.
std::string Print(const mpz_t z, bool negative) {
    if (mpz_sgn(z) == 0) return "0";
    const size_t sign = negative ? 1 : 0;
    // The size in base 10 may be one too large: trim after writing.
    std::string out(sign + mpz_sizeinbase(z, 10) + 1, '\0');
    if (negative) out[0] = '-';
    mpz_get_str(out.data() + sign, 10, z);
    out.resize(sign + std::char_traits<char>::length(out.data() + sign));
    return out;
}

std::string AddMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a)) + static_cast<uint64_t>(ToInt64(b)));
    if (a.empty() || b.empty()) return Magnitude(a.empty() ? b : a);
    Scratch& w = Work();
    Load(w.x, a, w.values);
    Load(w.y, b, w.values);
    mpz_add(w.r, w.x, w.y);
    return Print(w.r, false);
}

// a - b for |a| >= |b|.
std::string SubMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a) - ToInt64(b)));
    if (b.empty()) return Magnitude(a);
    Scratch& w = Work();
    Load(w.x, a, w.values);
    Load(w.y, b, w.values);
    mpz_sub(w.r, w.x, w.y);
    return Print(w.r, false);
}

std::string SignedSum(Num a, Num b) {
    if (a.negative == b.negative) return Signed(a.negative, AddMagnitudes(a.digits, b.digits));
    const int c = CompareDigits(a.digits, b.digits);
    if (c == 0) return "0";
    return c > 0 ? Signed(a.negative, SubMagnitudes(a.digits, b.digits))
                 : Signed(b.negative, SubMagnitudes(b.digits, a.digits));
}

// The shared argument checks: empty result for a null argument, the fixed
// text for one that is not a number text.
std::optional<std::string> Refusal(BigNumber::Text a, BigNumber::Text b) {
    if (!a || !b) return std::string();
    if (!BigNumber::IsNumberText(*a) || !BigNumber::IsNumberText(*b)) return std::string(BigNumber::NOT_A_NUMBER);
    return std::nullopt;
}

bool IsResultNumber(const std::string& text) { return !text.empty() && BigNumber::IsNumberText(text); }

}  // namespace

bool BigNumber::IsNumberText(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && AllDigits(text);
}

std::string BigNumber::BigNumAdd(Text strNum1, Text strNum2) {
    if (auto refused = Refusal(strNum1, strNum2)) return *refused;
    return SignedSum(Split(*strNum1), Split(*strNum2));
}

std::string BigNumber::BigNumSub(Text strNum1, Text strNum2) {
    if (auto refused = Refusal(strNum1, strNum2)) return *refused;
    Num b = Split(*strNum2);
    if (!b.digits.empty()) b.negative = !b.negative;
    return SignedSum(Split(*strNum1), b);
}

std::string BigNumber::BigNumMul(Text strNum1, Text strNum2) {
    if (auto refused = Refusal(strNum1, strNum2)) return *refused;
    const Num a = Split(*strNum1);
    const Num b = Split(*strNum2);
    if (a.digits.empty() || b.digits.empty()) return "0";
    const bool negative = a.negative != b.negative;
    if (a.digits.size() + b.digits.size() < kFastDigits)
        return Signed(negative,
                      FromUInt64(static_cast<uint64_t>(ToInt64(a.digits)) * static_cast<uint64_t>(ToInt64(b.digits))));
    Scratch& w = Work();
    Load(w.x, a.digits, w.values);
    Load(w.y, b.digits, w.values);
    mpz_mul(w.r, w.x, w.y);
    return Print(w.r, negative);
}

std::vector<std::string> BigNumber::BigNumDiv(Text strNum1, Text strNum2) {
    if (!strNum1 || !strNum2) return {std::string(), std::string()};
    if (!IsNumberText(*strNum1) || !IsNumberText(*strNum2)) return {std::string(NOT_A_NUMBER), std::string()};
    const Num a = Split(*strNum1);
    const Num b = Split(*strNum2);
    if (a.digits.empty()) return {"0", "0"};
    if (b.digits.empty()) return {std::string(DIVIDE_BY_ZERO), std::string(NO_REMAINDER)};
    const bool negative = a.negative != b.negative;
    const int c = CompareDigits(a.digits, b.digits);
    if (c < 0) return {"0", Magnitude(a.digits)};
    if (c == 0) return {negative ? "-1" : "1", "0"};
    constexpr size_t kFast = kFastDigits - 2;
    if (a.digits.size() <= kFast && b.digits.size() <= kFast) {
        const int64_t x = ToInt64(a.digits);
        const int64_t y = ToInt64(b.digits);
        return {Signed(negative, std::to_string(x / y)), std::to_string(x % y)};
    }
    Scratch& w = Work();
    Load(w.x, a.digits, w.values);
    Load(w.y, b.digits, w.values);
    mpz_tdiv_qr(w.q, w.r, w.x, w.y);  // on magnitudes: the remainder is never negative
    std::vector<std::string> out;
    out.reserve(2);
    out.push_back(Print(w.q, negative));
    out.push_back(Print(w.r, false));
    return out;
}

int32_t BigNumber::BigNumCompare(Text strNum1, Text strNum2) {
    if (!strNum1 || !strNum2) return -1;
    if (!IsNumberText(*strNum1) || !IsNumberText(*strNum2)) return -1;
    const Num a = Split(*strNum1);
    const Num b = Split(*strNum2);
    int order;  // sign of a - b
    if (a.negative != b.negative) {
        order = a.negative ? -1 : 1;
    } else {
        const int mag = CompareDigits(a.digits, b.digits);
        order = a.negative ? -mag : mag;
    }
    return order == 0 ? 0 : (order > 0 ? 1 : 2);
}

std::string BigNumber::gcd(Text strNum1, Text strNum2) {
    if (auto refused = Refusal(strNum1, strNum2)) return *refused;
    const int32_t order = BigNumCompare(strNum1, strNum2);
    if (order == 0) {
        const Num a = Split(*strNum1);
        return Signed(a.negative, Magnitude(a.digits));
    }
    // Euclid's steps would divide by the zero: answer as a division by zero does.
    if (Split(*strNum1).digits.empty() || Split(*strNum2).digits.empty()) return std::string(DIVIDE_BY_ZERO);
    std::string x(order == 1 ? *strNum1 : *strNum2);
    std::string y(order == 1 ? *strNum2 : *strNum1);
    for (;;) {
        const std::vector<std::string> qr = BigNumDiv(x, y);
        const std::string& r = qr[1];
        // A step that cannot divide (a zero) ends with the division's own text.
        if (!IsResultNumber(r)) return qr[0];
        if (r == "0") {
            const Num n = Split(y);
            return Signed(n.negative, Magnitude(n.digits));
        }
        if (r == "1") return "1";
        x = std::move(y);
        y = r;
    }
}

bool BigNumber::IsEachPrime(Text strNum1, Text strNum2) {
    if (!strNum1 || !strNum2) return false;
    std::string x(*strNum1);
    std::string y(*strNum2);
    for (;;) {
        const std::string r = BigNumDiv(x, y)[1];
        // No remainder to be had (null, not a number, a zero divisor): not coprime.
        if (!IsResultNumber(r) || r == "0") return false;
        if (r == "1") return true;
        x = std::move(y);
        y = r;
    }
}
