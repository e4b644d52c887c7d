#include "system/core/util/BigNumber.h"

#include <algorithm>

namespace {

// Magnitudes are little-endian limbs of nine decimal digits; zero has none.
constexpr uint32_t kBase = 1000000000;
constexpr size_t kLimbDigits = 9;
constexpr size_t kFastDigits = static_cast<size_t>(BigNumber::MAX_LEN);
using Limbs = std::vector<uint32_t>;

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

Limbs ToLimbs(std::string_view digits) {
    Limbs out;
    out.reserve(digits.size() / kLimbDigits + 1);
    for (size_t end = digits.size(); end > 0;) {
        const size_t start = end > kLimbDigits ? end - kLimbDigits : 0;
        uint32_t limb = 0;
        for (size_t i = start; i < end; ++i) limb = limb * 10 + static_cast<uint32_t>(digits[i] - '0');
        out.push_back(limb);
        end = start;
    }
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

std::string FromLimbs(const Limbs& limbs) {
    if (limbs.empty()) return "0";
    std::string out = std::to_string(limbs.back());
    out.reserve(out.size() + (limbs.size() - 1) * kLimbDigits);
    char piece[kLimbDigits];
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        uint32_t v = limbs[i];
        for (size_t k = kLimbDigits; k-- > 0;) {
            piece[k] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        out.append(piece, kLimbDigits);
    }
    return out;
}

void Trim(Limbs& a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

Limbs Add(const Limbs& a, const Limbs& b) {
    const Limbs& longer = a.size() >= b.size() ? a : b;
    const Limbs& shorter = a.size() >= b.size() ? b : a;
    Limbs out(longer.size() + 1);
    uint32_t carry = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        uint32_t s = longer[i] + carry + (i < shorter.size() ? shorter[i] : 0);
        carry = s >= kBase;
        out[i] = carry ? s - kBase : s;
    }
    out.back() = carry;
    Trim(out);
    return out;
}

// a - b for a >= b.
Limbs Sub(const Limbs& a, const Limbs& b) {
    Limbs out(a.size());
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t d = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? b[i] : 0);
        borrow = d < 0;
        out[i] = static_cast<uint32_t>(borrow ? d + kBase : d);
    }
    Trim(out);
    return out;
}

Limbs Mul(const Limbs& a, const Limbs& b) {
    if (a.empty() || b.empty()) return {};
    Limbs out(a.size() + b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a[i];
        for (size_t j = 0; j < b.size(); ++j) {
            const uint64_t cur = out[i + j] + ai * b[j] + carry;
            out[i + j] = static_cast<uint32_t>(cur % kBase);
            carry = cur / kBase;
        }
        for (size_t k = i + b.size(); carry; ++k) {
            const uint64_t cur = out[k] + carry;
            out[k] = static_cast<uint32_t>(cur % kBase);
            carry = cur / kBase;
        }
    }
    Trim(out);
    return out;
}

Limbs MulSmall(const Limbs& a, uint32_t m) {
    Limbs out(a.size() + 1);
    uint64_t carry = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint64_t cur = static_cast<uint64_t>(a[i]) * m + carry;
        out[i] = static_cast<uint32_t>(cur % kBase);
        carry = cur / kBase;
    }
    out.back() = static_cast<uint32_t>(carry);
    return out;  // untrimmed: long division wants the extra limb
}

Limbs DivSmall(const Limbs& a, uint32_t d, uint32_t* remainder) {
    Limbs q(a.size());
    uint64_t r = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const uint64_t cur = r * kBase + a[i];
        q[i] = static_cast<uint32_t>(cur / d);
        r = cur % d;
    }
    Trim(q);
    *remainder = static_cast<uint32_t>(r);
    return q;
}

// Long division (Knuth's algorithm D in base 10^9); b is not zero.
void DivMod(const Limbs& a, const Limbs& b, Limbs* quotient, Limbs* remainder) {
    if (b.size() == 1) {
        uint32_t r = 0;
        *quotient = DivSmall(a, b[0], &r);
        *remainder = r ? Limbs{r} : Limbs{};
        return;
    }
    const size_t n = b.size();
    const size_t m = a.size() - n;
    const uint32_t scale = static_cast<uint32_t>(kBase / (static_cast<uint64_t>(b.back()) + 1));
    Limbs u = MulSmall(a, scale);  // m + n + 1 limbs
    Limbs v = MulSmall(b, scale);
    v.pop_back();
    Limbs q(m + 1);
    const uint64_t vTop = v[n - 1];
    const uint64_t vNext = v[n - 2];
    for (size_t j = m + 1; j-- > 0;) {
        const uint64_t num = static_cast<uint64_t>(u[j + n]) * kBase + u[j + n - 1];
        uint64_t qhat = num / vTop;
        uint64_t rhat = num % vTop;
        while (qhat >= kBase || qhat * vNext > rhat * kBase + u[j + n - 2]) {
            --qhat;
            rhat += vTop;
            if (rhat >= kBase) break;
        }
        // u[j .. j+n] -= qhat * v
        uint64_t carry = 0;
        int64_t borrow = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * v[i] + carry;
            carry = p / kBase;
            int64_t t = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(p % kBase) - borrow;
            borrow = t < 0;
            u[i + j] = static_cast<uint32_t>(borrow ? t + kBase : t);
        }
        int64_t top = static_cast<int64_t>(u[j + n]) - static_cast<int64_t>(carry) - borrow;
        if (top < 0) {
            // qhat was one too large: add v back once.
            --qhat;
            uint64_t c = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + c;
                u[i + j] = static_cast<uint32_t>(s % kBase);
                c = s / kBase;
            }
            top += kBase + static_cast<int64_t>(c);
            top %= kBase;
        }
        u[j + n] = static_cast<uint32_t>(top);
        q[j] = static_cast<uint32_t>(qhat);
    }
    Trim(q);
    *quotient = std::move(q);
    u.resize(n);
    Trim(u);
    uint32_t ignored = 0;
    *remainder = DivSmall(u, scale, &ignored);
}

std::string AddMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a)) + static_cast<uint64_t>(ToInt64(b)));
    return FromLimbs(Add(ToLimbs(a), ToLimbs(b)));
}

// a - b for |a| >= |b|.
std::string SubMagnitudes(std::string_view a, std::string_view b) {
    if (a.size() < kFastDigits && b.size() < kFastDigits)
        return FromUInt64(static_cast<uint64_t>(ToInt64(a) - ToInt64(b)));
    return FromLimbs(Sub(ToLimbs(a), ToLimbs(b)));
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
    return Signed(negative, FromLimbs(Mul(ToLimbs(a.digits), ToLimbs(b.digits))));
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
    Limbs q, r;
    DivMod(ToLimbs(a.digits), ToLimbs(b.digits), &q, &r);
    return {Signed(negative, FromLimbs(q)), FromLimbs(r)};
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
