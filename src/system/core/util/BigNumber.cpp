#include "system/core/util/BigNumber.h"

#include <gmp.h>

#include <algorithm>
#include <string>

namespace {

constexpr size_t kFastDigits = static_cast<size_t>(BigNumber::MAX_LEN);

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

// A magnitude beyond the 64-bit fast paths, on GMP.
struct Big {
    mpz_t v;
    Big() { mpz_init(v); }
    // digits: one or more decimal digits (a checked magnitude).
    explicit Big(std::string_view digits) {
        // GMP reads NUL-terminated texts; short ones are copied on the stack.
        char local[256];
        std::string heap;
        const char* text = local;
        if (digits.size() < sizeof local) {
            digits.copy(local, digits.size());
            local[digits.size()] = '\0';
        } else {
            heap.assign(digits);
            text = heap.c_str();
        }
        mpz_init_set_str(v, text, 10);
    }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    ~Big() { mpz_clear(v); }

    std::string Text() const {
        // The size in base 10 may be one too large: trim after writing.
        std::string out(mpz_sizeinbase(v, 10) + 1, '\0');
        mpz_get_str(out.data(), 10, v);
        out.resize(std::char_traits<char>::length(out.data()));
        return out;
    }
};

std::string AddMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a)) + static_cast<uint64_t>(ToInt64(b)));
    if (a.empty() || b.empty()) return Magnitude(a.empty() ? b : a);
    Big x(a), y(b), r;
    mpz_add(r.v, x.v, y.v);
    return r.Text();
}

// a - b for |a| >= |b|.
std::string SubMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a) - ToInt64(b)));
    if (b.empty()) return Magnitude(a);
    Big x(a), y(b), r;
    mpz_sub(r.v, x.v, y.v);
    return r.Text();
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
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    Big x(a.digits), y(b.digits), r;
    mpz_mul(r.v, x.v, y.v);
    return Signed(negative, r.Text());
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
    Big x(a.digits), y(b.digits), q, r;
    mpz_tdiv_qr(q.v, r.v, x.v, y.v);  // on magnitudes: the remainder is never negative
    return {Signed(negative, q.Text()), r.Text()};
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
