/*
 * Checks the text encryption, MD5 and Base64 of Encryption against fixed values and, where the
 * tools are installed, against openssl and python3. Encrypt yields Base64 text and Decrypt
 * reverses it; the checksum pair puts an MD5 digest and a comma in front of the text before
 * encrypting and compares the digest after decrypting. Failures show up in different ways: empty
 * text with a log line from the decrypting calls, false with an emptied result from the checksum
 * check, and a thrown CipherError from FromBase64.
 */
#include "resources/encryption.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "engine/log.h"
#include "tests/resources/tool_runner.h"

namespace {

using starhop::Encryption;
using starhop::testing::HasTool;
using starhop::testing::RunTool;

// The high four bits come first, so a byte 0x3A is written as 3a, the form openssl expects for -K
// and -iv.
std::string Hex(const std::array<std::uint8_t, 16>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) hex += {kHex[b >> 4], kHex[b & 15]};
    return hex;
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The lengths matter for block padding: an empty text still encrypts to one 16-byte block, and a
// text of exactly 16 bytes grows to two. The commas in the longer texts test the split behind the
// checksum digest.
const std::vector<std::string> kTexts = {"", "a", "exactly sixteen!", "{\"score\":12,\"song\":\"Ünïcødé ♫\"}",
                                         std::string(1000, 'x') + ",tail"};

TEST(EncryptionTest, CipherMatchesOpensslAes128CbcWithTheKeyAsIv) {
    if (!HasTool("openssl")) GTEST_SKIP() << "openssl not installed";
    // One key shorter than 16 bytes, one of exactly 16 and one longer, to cover filling, plain use
    // and cutting.
    for (const std::string key : {"q7Lm2R", "sixteen-byte-key", "a key longer than sixteen bytes"}) {
        const auto cipher = Encryption::GetCipherConfiguration(key);
        // -K and -iv hand openssl the raw bytes, so it derives nothing from a password, and -A
        // keeps its Base64 on one line as Encrypt does.
        const std::string args = " -aes-128-cbc -K " + Hex(cipher.key) + " -iv " + Hex(cipher.iv) + " -base64 -A";
        for (const std::string& text : kTexts) {
            const auto theirs = RunTool("openssl enc" + args, text);
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(Encryption::Encrypt(text, key), *theirs) << key << " / " << text.size();
            // Both directions are crossed: openssl reads the text encrypted here, and Decrypt
            // below reads openssl's.
            const auto back = RunTool("openssl enc -d" + args, Encryption::Encrypt(text, key));
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, text);
            EXPECT_EQ(Encryption::Decrypt(*theirs, key), text);
        }
    }
}

TEST(EncryptionTest, KeysAreCutOrZeroFilledToSixteenBytes) {
    const auto longKey = Encryption::GetCipherConfiguration("0123456789abcdefEXTRA");
    EXPECT_EQ(Hex(longKey.key), Hex(Encryption::GetCipherConfiguration("0123456789abcdef").key));
    EXPECT_EQ(Hex(longKey.iv), Hex(longKey.key));
    EXPECT_EQ(Encryption::Encrypt("save", "0123456789abcdefEXTRA"), Encryption::Encrypt("save", "0123456789abcdef"));
    // The length 5 is given because a string built from the literal alone would end at the first
    // zero byte. The added zeros equal the filling, so both keys become the same 16 bytes.
    EXPECT_EQ(Encryption::Encrypt("save", "abc"), Encryption::Encrypt("save", std::string("abc\0\0", 5)));
    EXPECT_EQ(Hex(Encryption::GetCipherConfiguration("abc").key), "61626300000000000000000000000000");
    EXPECT_NE(Encryption::Encrypt("save", "abc"), Encryption::Encrypt("save", "abd"));
    // Cut after 16 UTF-8 bytes, even inside a character.
    const auto accented = Encryption::GetCipherConfiguration("éééééééé\xC3\xA9xyz");
    // Eight two-byte characters already fill the 16 bytes, so the ninth and the letters after it
    // are dropped.
    EXPECT_EQ(Hex(accented.key), "c3a9c3a9c3a9c3a9c3a9c3a9c3a9c3a9");
}

TEST(EncryptionTest, DecryptReportsBase64SuccessBeforeACipherFailure) {
    struct Case {
        std::string text;
        // The expected callback values in order. The Base64 step reports first, and a second value
        // follows only when the cipher step fails, so a caller must go by the last one.
        std::vector<bool> reports;
        bool logged;
    };
    const std::string good = Encryption::Encrypt("hello", "key");
    const std::vector<Case> cases = {
        {good, {true}, false},
        {"not base64!", {false}, true},
        {Encryption::ToBase64(Bytes("fifteen bytes..")), {true, false}, true},  // not whole blocks
        {Encryption::Encrypt("hello", "other key"), {true, false}, true},       // padding fails
    };
    for (const Case& c : cases) {
        // A new capture per case, so that the line count below belongs to this case alone.
        engine::LogCapture log;
        std::vector<bool> reports;
        const std::string text = Encryption::Decrypt(c.text, "key", [&](bool ok) { reports.push_back(ok); });
        EXPECT_EQ(reports, c.reports) << c.text;
        EXPECT_EQ(text, c.reports.back() ? "hello" : "") << c.text;
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), c.logged ? 1U : 0U) << c.text;
        if (c.logged) {
            EXPECT_EQ(lines[0].severity, engine::LogSeverity::Warning);
            EXPECT_EQ(lines[0].text.rfind("Decode Exception: ", 0), 0U) << lines[0].text;
        }
    }
}

TEST(EncryptionTest, NetworkMessagesRoundTripAndFailAsAnEmptyTextWithAnError) {
    for (const std::string& text : kTexts) {
        EXPECT_EQ(Encryption::DecryptNetworkMessage(Encryption::EncryptNetworkMessage(text, "net"), "net"), text);
    }
    engine::LogCapture log;
    // The percent sign is not in the Base64 alphabet, so this fails at the decoding step. Unlike
    // Decrypt, which logs a warning, the network variant logs an error.
    EXPECT_EQ(Encryption::DecryptNetworkMessage("%%%%", "net"), "");
    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_EQ(log.Lines()[0].severity, engine::LogSeverity::Error);
    EXPECT_EQ(log.Lines()[0].text.rfind("Decode Exception:", 0), 0U);
    EXPECT_NE(log.Lines()[0].text.rfind("Decode Exception: ", 0), 0U);  // no space after the colon
}

TEST(EncryptionTest, Md5IsUpperCaseHexAndMatchesPython) {
    EXPECT_EQ(Encryption::GetMD5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
    // The overload for byte vectors must agree with the one for strings.
    EXPECT_EQ(Encryption::GetMD5Hash(Bytes("abc")), "900150983CD24FB0D6963F7D28E17F72");
    for (const std::string& text : kTexts) {
        const std::string hash = Encryption::GetMD5Hash(text);
        ASSERT_EQ(hash.size(), 32U);
        // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
        for (char c : hash) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << hash;
        if (HasTool("python3")) {
            // Python reads raw bytes from stdin and prints no line end; either difference would
            // make the comparison fail.
            const auto theirs = RunTool(
                "python3 -c 'import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest().upper(), "
                "end=\"\")'",
                text);
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(hash, *theirs);
        }
    }
}

TEST(EncryptionTest, Base64MatchesPythonAndRejectsMalformedTexts) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // The lengths cover every remainder of 3, and so every amount of padding: 255 needs none, 256
    // leaves one byte and ends in two equals signs.
    for (std::size_t length : {0U, 1U, 2U, 3U, 4U, 255U, 256U}) {
        const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = Encryption::ToBase64(bytes);
        EXPECT_EQ(Encryption::FromBase64(text), bytes);
        if (HasTool("python3")) {
            const auto theirs = RunTool(
                "python3 -c 'import base64,sys; print(base64.b64encode(sys.stdin.buffer.read()).decode(), end=\"\")'",
                std::string(bytes.begin(), bytes.end()));
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(text, *theirs);
        }
    }
    // Spaces, tabs and line breaks are skipped before, within and after the data.
    EXPECT_EQ(Encryption::FromBase64(" aGVs\r\nbG8=\t"), Bytes("hello"));
    // These cover a wrong length, an equals sign before the end, too much padding, a character
    // outside the alphabet, data after the padding and a byte beyond ASCII.
    for (const char* bad : {"abc", "ab=c", "a===", "====", "ab!=", "aGVsbG8=aGVs", "aGVs\x80g="}) {
        EXPECT_THROW((void)Encryption::FromBase64(bad), starhop::CipherError) << bad;
    }
}

TEST(EncryptionTest, ChecksummedTextsAcceptOnlyTheirOwnDigest) {
    for (const std::string& text : kTexts) {
        const std::string sealed = Encryption::EncryptWithChecksum(text, "k");
        // The digest is 32 hex digits without a comma, so the first comma ends it and later ones
        // belong to the text.
        EXPECT_EQ(Encryption::Decrypt(sealed, "k"), Encryption::GetMD5Hash(text) + "," + text);
        std::optional<std::string> result;
        ASSERT_TRUE(Encryption::DecryptWithChecksum(sealed, "k", result));
        EXPECT_EQ(result, text);
    }
    std::string lowerDigest = Encryption::GetMD5Hash("payload");
    for (char& c : lowerDigest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    engine::LogCapture log;
    // In turn: no comma, no digest, a digest in lower case, one that is too short, another key,
    // and text that is not valid encrypted data. The digest comparison is exact, so even the right
    // digits in the wrong case are refused.
    for (const std::string& bad :
         {Encryption::Encrypt("no comma at all", "k"), Encryption::Encrypt(",payload", "k"),
          Encryption::Encrypt(lowerDigest + ",payload", "k"), Encryption::Encrypt("00,payload", "k"),
          Encryption::EncryptWithChecksum("payload", "other"), std::string("garbage")}) {
        // Starts with a value to prove that a failed check clears it, so a caller cannot pick up
        // an old text.
        std::optional<std::string> result = "stale";
        EXPECT_FALSE(Encryption::DecryptWithChecksum(bad, "k", result)) << bad;
        EXPECT_FALSE(result.has_value());
    }
}

}  // namespace
