// libFuzzer target for the decimal-text arithmetic the scripts use on server
// numbers: BigNumber (any length) and UtilInt64 (64-bit texts, wrapping),
// checked against GMP. The input is split at the first 0xFF byte into two
// texts; the byte after them picks the operation for UtilInt64.
//
//   build/fuzz/fuzz/fuzz_numbers -max_total_time=30 fuzz/corpus/numbers

#include "system/core/util/BigNumber.h"
#include "system/core/util/UtilInt64.h"
#include "system/core/util/UtilString.h"

#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Owns one GMP integer: both constructors initialise it and the destructor clears it. Copying is
// deleted because a copied mpz_t would share its digits and be cleared twice.
struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    // Takes the sign off by hand, since mpz_set_str refuses a leading plus. What is left must be
    // decimal digits: empty text or a lone sign aborts.
    explicit Mpz(std::string_view text) {
        mpz_init(v);
        const bool negative = !text.empty() && text.front() == '-';
        if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
        Check(mpz_set_str(v, std::string(text).c_str(), 10) == 0);
        if (negative) mpz_neg(v, v);
    }
    ~Mpz() { mpz_clear(v); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    std::string Text() const {
        // mpz_sizeinbase counts neither the minus sign nor the closing NUL, hence the 2 extra. It
        // may also be one digit too high in base 10, so the string is cut to its real length
        // afterwards.
        std::string s(mpz_sizeinbase(v, 10) + 2, '\0');
        mpz_get_str(s.data(), 10, v);
        s.resize(std::char_traits<char>::length(s.c_str()));
        return s;
    }
};

bool Digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// What the 64-bit readers accept: white space around, one sign, digits.
std::optional<std::string_view> IntegerText(std::string_view s) {
    s = UtilString::Trim(s);
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!Digits(digits)) return std::nullopt;
    // The sign stays in the result, so " +7 " gives "+7", which the Mpz constructor can read.
    return s;
}

// The value as a two's-complement 64-bit pattern.
uint64_t Low64(const Mpz& x) {
    Mpz m;
    // Rounding toward minus infinity keeps the remainder non-negative: -1 becomes 2^64 - 1, the
    // same bits as in two's complement.
    mpz_fdiv_r_2exp(m.v, x.v, 64);
    // Must start at zero, because mpz_export writes nothing when the value is zero.
    uint64_t out = 0;
    mpz_export(&out, nullptr, -1, sizeof out, 0, 0, m.v);
    return out;
}

void CheckBig(std::string_view a, std::string_view b) {
    const bool numbers = BigNumber::IsNumberText(a) && BigNumber::IsNumberText(b);
    const std::string notNumber(BigNumber::NOT_A_NUMBER);
    if (!numbers) {
        Check(BigNumber::BigNumAdd(a, b) == notNumber);
        Check(BigNumber::BigNumCompare(a, b) == -1);
        return;
    }
    // A text that IsNumberText accepts but GMP cannot read aborts here, in the constructor.
    const Mpz x(a), y(b);
    Mpz r;
    mpz_add(r.v, x.v, y.v);
    Check(BigNumber::BigNumAdd(a, b) == r.Text());
    mpz_sub(r.v, x.v, y.v);
    Check(BigNumber::BigNumSub(a, b) == r.Text());
    mpz_mul(r.v, x.v, y.v);
    Check(BigNumber::BigNumMul(a, b) == r.Text());
    const int c = mpz_cmp(x.v, y.v);
    // "Less" is 2 here, not -1, which stands for text that is no number: 3 against 5 gives 2.
    Check(BigNumber::BigNumCompare(a, b) == (c == 0 ? 0 : c > 0 ? 1 : 2));

    const std::vector<std::string> qr = BigNumber::BigNumDiv(a, b);
    Check(qr.size() == 2);
    // Tested before the zero divisor, so 0 / 0 is expected to give "0" and "0", not the
    // divide-by-zero text.
    if (mpz_sgn(x.v) == 0) {
        Check(qr[0] == "0" && qr[1] == "0");
    } else if (mpz_sgn(y.v) == 0) {
        Check(qr[0] == BigNumber::DIVIDE_BY_ZERO && qr[1] == BigNumber::NO_REMAINDER);
    } else {
        // The quotient truncates toward zero; the remainder is that of the magnitudes.
        Mpz q, ax, ay, m;
        mpz_tdiv_q(q.v, x.v, y.v);
        // For -7 / 2 the quotient is -3 and the expected remainder is 1, where a signed remainder
        // would be -1.
        mpz_abs(ax.v, x.v);
        mpz_abs(ay.v, y.v);
        mpz_tdiv_r(m.v, ax.v, ay.v);
        Check(qr[0] == q.Text());
        Check(qr[1] == m.Text());

        // gcd: the magnitude is the greatest common divisor.
        const std::string g = BigNumber::gcd(a, b);
        Mpz want;
        mpz_gcd(want.v, x.v, y.v);
        std::string_view gm = g;
        if (!gm.empty() && gm.front() == '-') gm.remove_prefix(1);
        Check(Digits(gm) && Mpz(gm).Text() == want.Text());
        // Checked one way only: a true answer needs a gcd of 1, a false one is not compared.
        if (BigNumber::IsEachPrime(a, b)) Check(mpz_cmp_ui(want.v, 1) == 0);
    }
}

void CheckInt64(std::string_view a, std::string_view b, int op) {
    const auto ta = IntegerText(a), tb = IntegerText(b);
    std::optional<int64_t> la, lb;
    if (ta) {
        const Mpz x(*ta);
        const bool fits = mpz_cmp_si(x.v, INT64_MIN) >= 0 && mpz_cmp_si(x.v, INT64_MAX) <= 0;
        Check(UtilInt64::ParseLong(a).has_value() == fits);
        if (fits) Check(*UtilInt64::ParseLong(a) == mpz_get_si(x.v)), la = mpz_get_si(x.v);
        // Size in base 2 is the bit count: 2^64 - 1 has 64 bits and fits, 2^64 has 65 and does
        // not.
        const bool ufits = mpz_cmp_ui(x.v, 0) >= 0 && mpz_sizeinbase(x.v, 2) <= 64;
        Mpz mag;
        mpz_abs(mag.v, x.v);
        const bool minusZero = mpz_sgn(x.v) == 0;
        Check(UtilInt64::ParseULong(a).has_value() == (ufits || minusZero));
        if (ufits) Check(*UtilInt64::ParseULong(a) == Low64(x));
    } else {
        Check(!UtilInt64::ParseLong(a) && !UtilInt64::ParseULong(a));
    }
    if (tb) {
        const Mpz y(*tb);
        if (mpz_cmp_si(y.v, INT64_MIN) >= 0 && mpz_cmp_si(y.v, INT64_MAX) <= 0) lb = mpz_get_si(y.v);
    }
    const std::string got = UtilInt64::OperateLong(a, b, op);
    // la and lb are set only for integer text within the signed range, so bad text, overflow and
    // an unknown operation all expect "0". This return also skips the CompareLong check.
    if (!la || !lb || op < 1 || op > 4) {
        Check(got == "0");
        return;
    }
    Mpz x, y, r;
    mpz_set_si(x.v, *la);
    mpz_set_si(y.v, *lb);
    switch (op) {
        case 1:
            mpz_add(r.v, x.v, y.v);
            break;
        case 2:
            mpz_sub(r.v, x.v, y.v);
            break;
        case 3:
            mpz_mul(r.v, x.v, y.v);
            break;
        case 4:
            if (*lb == 0) {
                Check(got == "0");
                return;
            }
            // INT64_MIN / -1 is 2^63 here, which wraps back to INT64_MIN in the check below.
            mpz_tdiv_q(r.v, x.v, y.v);
            break;
    }
    // Wrapping: the low 64 bits read as a signed value.
    Check(got == std::to_string(static_cast<int64_t>(Low64(r))));
    const int c = mpz_cmp(x.v, y.v);
    Check(UtilInt64::CompareLong(a, b) == (c > 0 ? 1 : c < 0 ? -1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\xFF');
    const std::string_view a = all.substr(0, cut);
    // Without a separator the first text is the whole input and the second is empty.
    std::string_view rest = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
    const size_t cut2 = rest.find('\xFF');
    const std::string_view b = rest.substr(0, cut2);
    // Defaults to addition when no byte follows a second 0xFF. The remainder can fall outside 1 to
    // 4, so unknown operations are tried too: byte 3 multiplies, byte 6 gives 0.
    const int op = cut2 == std::string_view::npos || cut2 + 1 >= rest.size() ? 1 : rest[cut2 + 1] % 6;
    if (a.size() > 2000 || b.size() > 2000) return 0;  // quadratic multiplication: keep runs fast
    CheckBig(a, b);
    CheckInt64(a, b, op);
    return 0;
}
