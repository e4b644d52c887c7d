/*
 * Checks arithmetic on decimal integer texts against hand-worked results, malformed or null
 * arguments, and answers computed by a Python script. The two random tests first collect their
 * operand pairs and questions, then ask the script once for the whole batch, and last walk the
 * answers in the order the questions were written, so questions and checks must stay in step. Both
 * generators start from fixed seeds, so a failing pair comes up again on the next run.
 */
#include "system/core/util/BigNumber.h"

#include <gtest/gtest.h>

#include <random>

#include "OracleSupport.h"

namespace {

using Strings = std::vector<std::string>;
const std::string kNotNumber(BigNumber::NOT_A_NUMBER);

// A count of 0 gives an empty text, which the gcd test relies on for one-digit operands. The first
// digit may be 0.
std::string Digits(std::mt19937_64& rng, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
}

// Random number texts around the interesting lengths: the 64-bit fast-path
// bounds, a few limbs, and long operands; some with leading zeros or "-0".
std::string RandomNumber(std::mt19937_64& rng) {
    static const size_t lengths[] = {1, 2, 9, 10, 16, 17, 18, 19, 20, 27, 28, 36, 37, 50, 120, 1000};
    std::string s = Digits(rng, lengths[rng() % std::size(lengths)]);
    switch (rng() % 8) {
        case 0:
            s = "000" + s;
            break;
        case 1:
            s = std::string(s.size(), '9');
            break;  // carries and borrows all the way
        case 2:
            s = "1" + std::string(s.size(), '0');
            break;
        default:
            break;
    }
    // The sign goes on last, so it stands before any padding, as in "-00042", and a zero body
    // becomes "-0".
    return (rng() % 2 ? "-" : "") + s;
}

}  // namespace

TEST(BigNumber, WorkedCases) {
    EXPECT_EQ(BigNumber::BigNumAdd("007", "5"), "12");
    EXPECT_EQ(BigNumber::BigNumSub("000", "5"), "-5");
    EXPECT_EQ(BigNumber::BigNumAdd("-5", "3"), "-2");
    EXPECT_EQ(BigNumber::BigNumSub("-5", "3"), "-8");
    EXPECT_EQ(BigNumber::BigNumSub("-5", "-3"), "-2");
    EXPECT_EQ(BigNumber::BigNumMul("-5", "0"), "0");
    EXPECT_EQ(BigNumber::BigNumMul("-0", "-7"), "0");
    EXPECT_EQ(BigNumber::BigNumAdd("-0", "0"), "0");
    EXPECT_EQ(BigNumber::BigNumSub("12", "12"), "0");
    EXPECT_EQ(BigNumber::BigNumAdd(std::string(25, '9'), "1"), "1" + std::string(25, '0'));
    EXPECT_EQ(BigNumber::BigNumMul("9999999999", "9999999998"), "99999999970000000002");
    const std::string twenty = "12345678901234567890";
    EXPECT_EQ(BigNumber::BigNumMul("2", twenty), "24691357802469135780");
    EXPECT_EQ(BigNumber::BigNumMul(twenty, "2"), "24691357802469135780");

    // The division works on magnitudes: 7 by 2 is 3 remainder 1. The quotient then takes a minus
    // sign when the signs differ and the remainder stays unsigned, so quotient * divisor +
    // remainder need not give the dividend back: -3 * 2 + 1 is -5.
    EXPECT_EQ(BigNumber::BigNumDiv("-7", "2"), (Strings{"-3", "1"}));
    EXPECT_EQ(BigNumber::BigNumDiv("7", "-2"), (Strings{"-3", "1"}));
    EXPECT_EQ(BigNumber::BigNumDiv("-7", "-2"), (Strings{"3", "1"}));
    EXPECT_EQ(BigNumber::BigNumDiv("-1", "2"), (Strings{"0", "1"}));
    EXPECT_EQ(BigNumber::BigNumDiv("3", "10"), (Strings{"0", "3"}));
    EXPECT_EQ(BigNumber::BigNumDiv("-6", "06"), (Strings{"-1", "0"}));
    // Zero over zero is a pair of zeros, while a non-zero dividend over zero, however the zero is
    // written, gives the two message texts.
    EXPECT_EQ(BigNumber::BigNumDiv("0", "0"), (Strings{"0", "0"}));
    EXPECT_EQ(BigNumber::BigNumDiv("-5", "0"), (Strings{"除数不能为0", "无法计算出余数"}));
    EXPECT_EQ(BigNumber::BigNumDiv("-5", "-000"), (Strings{"除数不能为0", "无法计算出余数"}));

    // The result is a code, not a sign: 0 for equal, 1 when the first is larger, 2 when the second
    // is larger, and -1 when either is null or not a number.
    EXPECT_EQ(BigNumber::BigNumCompare("-5", "-3"), 2);
    EXPECT_EQ(BigNumber::BigNumCompare("-" + twenty, "1"), 2);
    EXPECT_EQ(BigNumber::BigNumCompare("12345678901234567891", twenty), 1);
    EXPECT_EQ(BigNumber::BigNumCompare("0", "-0"), 0);
    EXPECT_EQ(BigNumber::BigNumCompare("0007", "7"), 0);
    EXPECT_EQ(BigNumber::BigNumCompare(std::nullopt, "1"), -1);
    EXPECT_EQ(BigNumber::BigNumCompare("1", "x"), -1);
}

TEST(BigNumber, ArgumentChecks) {
    // The last text holds digits from outside ASCII, so only the characters '0' to '9' may pass.
    for (const char* bad : {"12ab", "-", "1 2", " 1", "", "+5", "1.0", "--1", "١٢"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(BigNumber::BigNumAdd(bad, "1"), kNotNumber);
        EXPECT_EQ(BigNumber::BigNumSub("1", bad), kNotNumber);
        EXPECT_EQ(BigNumber::BigNumMul(bad, bad), kNotNumber);
        EXPECT_EQ(BigNumber::BigNumDiv("1", bad), (Strings{kNotNumber, ""}));
        EXPECT_EQ(BigNumber::gcd(bad, "4"), kNotNumber);
        EXPECT_FALSE(BigNumber::IsEachPrime(bad, "4"));
    }
    EXPECT_EQ(BigNumber::BigNumAdd(std::nullopt, "1"), "");
    EXPECT_EQ(BigNumber::BigNumSub("1", std::nullopt), "");
    EXPECT_EQ(BigNumber::BigNumMul(std::nullopt, "x"), "");  // null is checked before the digits
    EXPECT_EQ(BigNumber::BigNumDiv(std::nullopt, "1"), (Strings{"", ""}));
    EXPECT_EQ(BigNumber::gcd("1", std::nullopt), "");
    EXPECT_FALSE(BigNumber::IsEachPrime(std::nullopt, "3"));
}

// Long texts are checked several characters at a time: every byte value at
// every place of a word, and in the tail after the last whole word, must be
// judged as a lone character would be.
TEST(BigNumber, EveryByteOfALongTextIsChecked) {
    const std::string base = "12345678901234567890123";  // two words and a tail
    EXPECT_TRUE(BigNumber::IsNumberText("-" + base));
    for (size_t at = 0; at < base.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text = base;
            text[at] = static_cast<char>(byte);
            // A minus sign is valid only in the first place. Bytes from 128 up turn negative where
            // char is signed, and must still be refused.
            const bool valid = (byte >= '0' && byte <= '9') || (at == 0 && byte == '-');
            if (valid == BigNumber::IsNumberText(text)) continue;
            ADD_FAILURE() << "byte " << byte << " at " << at;
        }
    }
    std::string longText = std::string(1000, '7');
    // In ASCII ':' follows '9' and '/' precedes '0', so these two catch a range check that is off
    // by one at either end.
    longText[517] = ':';
    EXPECT_EQ(BigNumber::BigNumMul(longText, "3"), kNotNumber);
    EXPECT_EQ(BigNumber::BigNumDiv(longText, "3"), (Strings{kNotNumber, ""}));
    longText[517] = '/';
    EXPECT_EQ(BigNumber::BigNumAdd("3", "-" + longText), kNotNumber);
}

TEST(BigNumber, AgreesWithPythonIntegers) {
    std::mt19937_64 rng(20240601);
    std::vector<std::string> cases;
    std::vector<std::pair<std::string, std::string>> operands;
    for (int i = 0; i < 400; ++i) {
        std::string a = RandomNumber(rng);
        std::string b = RandomNumber(rng);
        // The three characters include a sign, and a padded text such as "00042" is cut to "000",
        // which brings in zero divisors.
        if (i % 7 == 0) b = b.substr(0, std::min<size_t>(b.size(), 3));  // short divisors
        if (i % 11 == 0) b = a;                                          // equal magnitudes
        operands.emplace_back(a, b);
        // Five questions per pair; the loop below takes five answers per pair in this same order.
        for (const char* op : {"add", "sub", "mul", "div", "cmp"})
            cases.push_back(std::string("big ") + op + " " + a + " " + b);
    }
    const auto expected = oracle::Ask("integer_oracle.py", cases);
    ASSERT_EQ(expected.size(), cases.size());
    size_t k = 0;
    for (const auto& [a, b] : operands) {
        SCOPED_TRACE(a + " , " + b);
        EXPECT_EQ(BigNumber::BigNumAdd(a, b), expected[k++]);
        EXPECT_EQ(BigNumber::BigNumSub(a, b), expected[k++]);
        EXPECT_EQ(BigNumber::BigNumMul(a, b), expected[k++]);
        const Strings qr = BigNumber::BigNumDiv(a, b);
        const std::string want = expected[k++];
        // "ZERO" marks a zero divisor; other answers hold the quotient and remainder with a space
        // between.
        if (want == "ZERO") {
            EXPECT_EQ(qr, (Strings{"除数不能为0", "无法计算出余数"}));
        } else {
            EXPECT_EQ(qr[0] + " " + qr[1], want);
        }
        EXPECT_EQ(std::to_string(BigNumber::BigNumCompare(a, b)), expected[k++]);
    }
}

TEST(BigNumber, GcdAndCoprimeFollowEuclid) {
    EXPECT_EQ(BigNumber::gcd("12", "18"), "6");
    EXPECT_EQ(BigNumber::gcd("7", "3"), "1");
    EXPECT_EQ(BigNumber::gcd("0", "0"), "0");
    // The result is not brought to a positive sign: 4 and -2 give -2, and two equal operands give
    // that value back.
    EXPECT_EQ(BigNumber::gcd("4", "-2"), "-2");
    EXPECT_EQ(BigNumber::gcd("-4", "-4"), "-4");
    EXPECT_EQ(BigNumber::gcd("0012", "018"), "6");
    EXPECT_TRUE(BigNumber::IsEachPrime("6", "35"));
    EXPECT_FALSE(BigNumber::IsEachPrime("6", "4"));
    // An operand of 1 is refused although 6 and 1 share no factor.
    EXPECT_FALSE(BigNumber::IsEachPrime("6", "1"));
    EXPECT_TRUE(BigNumber::IsEachPrime("-3", "2"));

    // A zero operand ends the steps with the division-by-zero text instead of looping.
    EXPECT_EQ(BigNumber::gcd("5", "0"), "除数不能为0");
    EXPECT_EQ(BigNumber::gcd("0", "5"), "除数不能为0");
    EXPECT_EQ(BigNumber::gcd("-5", "-0"), "除数不能为0");
    EXPECT_FALSE(BigNumber::IsEachPrime("5", "0"));
    EXPECT_FALSE(BigNumber::IsEachPrime("0", "5"));
    EXPECT_FALSE(BigNumber::IsEachPrime("0", "0"));

    std::mt19937_64 rng(99);
    std::vector<std::string> cases;
    std::vector<std::pair<std::string, std::string>> operands;
    for (int i = 0; i < 150; ++i) {
        const size_t la = 1 + rng() % 40, lb = 1 + rng() % 40;
        std::string common = i % 3 ? "" : Digits(rng, 1 + rng() % 12);
        // The leading 1 and 3 keep both operands non-zero, since a zero would give the division
        // text instead of a divisor.
        std::string a = "1" + Digits(rng, la - 1), b = "3" + Digits(rng, lb - 1);
        if (!common.empty()) {
            // The shared factor is 1 followed by the drawn digits, so it is at least 10: "05"
            // gives 105. The script is asked about the products as they come out, so the gcd
            // checks do not depend on the multiplication being right.
            a = BigNumber::BigNumMul(a, "1" + common);
            b = BigNumber::BigNumMul(b, "1" + common);
        }
        operands.emplace_back(a, b);
        cases.push_back("big gcd " + a + " " + b);
        cases.push_back("big coprime " + a + " " + b);
    }
    const auto expected = oracle::Ask("integer_oracle.py", cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < operands.size(); ++i) {
        const auto& [a, b] = operands[i];
        EXPECT_EQ(BigNumber::gcd(a, b), expected[2 * i]) << a << " " << b;
        EXPECT_EQ(BigNumber::IsEachPrime(a, b) ? "1" : "0", expected[2 * i + 1]) << a << " " << b;
    }
}
