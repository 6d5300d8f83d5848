/*
 * Checks content encryption from the key settings up to a loaded chart. The cipher is compared
 * with itself in a round trip and with python and openssl as outside references, then fed bad
 * lengths, bad padding and a wrong key. Encryption and decryption take no key argument but use the
 * one set in GlobalKey, which the whole process shares, so a test that changes it has to put the
 * default back. Further tests cover reading the key file and loading charts from several threads
 * at once.
 */
#include "content/crypto_helper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "content/content_key.h"
#include "content/midi_load_error.h"
#include "content/note_generation.h"
#include "tests/content/content_fixture.h"

namespace starhop {
namespace {

using test::Bytes;

// Gives two lowercase digits per byte, high half first, so 0xA7 becomes "a7". The case matters
// because the text is compared with the output of python's hex().
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Key and IV from python's own PBKDF2, not from ours.
std::optional<std::pair<std::string, std::string>> PythonKeyAndIv() {
    // An empty result makes the calling tests skip instead of fail, and a python that runs but
    // reports an error counts as absent too.
    if (!test::HasCommand("python3")) return std::nullopt;
    const auto result = test::Run(
        "python3 -c \"import hashlib; pw=hashlib.sha256(b'%kqTrvlm482#Xy!b7Wz=pQ').digest(); "
        "d=hashlib.pbkdf2_hmac('sha1', pw, bytes.fromhex('A73EC519F26B94D8'), 1000, 48); "
        "print(d[:32].hex(), d[32:].hex())\"");
    // The 48 derived bytes print as 64 digits of key, a space and 32 digits of IV: 97 characters
    // before the line end. The size check keeps both substr calls within the text.
    if (result.status != 0 || result.output.size() < 97) return std::nullopt;
    return std::make_pair(result.output.substr(0, 64), result.output.substr(65, 32));
}

// Sets the default key before and after each test, so one that switches keys can't affect the
// next, even when it returns early.
class CryptoHelperTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalKey::Use(DefaultContentKey()); }
    void TearDown() override { GlobalKey::Use(DefaultContentKey()); }
};

TEST_F(CryptoHelperTest, RoundTripReturnsTheFileByteForByte) {
    const Bytes midi = WriteSampleMidi();
    const Bytes content = CryptoHelper::EnCryptContentFile(midi);
    EXPECT_EQ(content.size() % 16, 0u);
    // Padding adds at least one byte, and a whole block when the input already fills its last one,
    // so the content is longer for input of any size.
    EXPECT_GT(content.size(), midi.size());
    EXPECT_NE(Bytes(content.begin(), content.begin() + 4), Bytes(midi.begin(), midi.begin() + 4));
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(content), midi);
}

TEST_F(CryptoHelperTest, DerivationMatchesAnIndependentPbkdf2) {
    const auto expected = PythonKeyAndIv();
    if (!expected) GTEST_SKIP() << "python3 with hashlib is not available";
    // The python side hashes the pass phrase with SHA-256 before PBKDF2, so PasswordBytes has to
    // yield that same digest. A change to the hash, the salt, the round count or the order of key
    // and IV shows up here, and would leave existing content unreadable.
    const auto password = CryptoHelper::PasswordBytes(GlobalKey::GetMidiKey());
    const ContentCipherKey derived = CryptoHelper::DeriveKey(password, DefaultContentKey().salt);
    EXPECT_EQ(Hex(derived.key), expected->first);
    EXPECT_EQ(Hex(derived.iv), expected->second);
}

// Goes both ways, because a mistake made alike in encrypting and decrypting would survive the
// round trip test. The key and IV are passed to openssl directly, so its own derivation from a
// password plays no part.
TEST_F(CryptoHelperTest, InteroperatesWithTheOpensslCommand) {
    const auto keyAndIv = PythonKeyAndIv();
    if (!keyAndIv || !test::HasCommand("openssl")) GTEST_SKIP() << "python3 or openssl is not available";
    const Bytes midi = WriteSampleMidi();
    const auto plain = test::WriteTemp("interop.mid", midi);
    const auto theirs = test::TempDir() / "interop_openssl.bin";
    const std::string keyArgs = " -K " + keyAndIv->first + " -iv " + keyAndIv->second;

    ASSERT_EQ(
        test::Run("openssl enc -aes-256-cbc" + keyArgs + " -in " + plain.string() + " -out " + theirs.string()).status,
        0);
    EXPECT_EQ(CryptoHelper::DeCryptContentFile(test::ReadFile(theirs)), midi);

    const auto ours = test::WriteTemp("interop_ours.bin", CryptoHelper::EnCryptContentFile(midi));
    const auto back = test::TempDir() / "interop_back.mid";
    ASSERT_EQ(
        test::Run("openssl enc -d -aes-256-cbc" + keyArgs + " -in " + ours.string() + " -out " + back.string()).status,
        0);
    EXPECT_EQ(test::ReadFile(back), midi);
}

TEST_F(CryptoHelperTest, BadLengthsAndPaddingFailWithTheirCause) {
    // Cut to its first block, 16 zero bytes decrypt back to zeros: a last byte of 0 is no padding.
    const Bytes content = CryptoHelper::EnCryptContentFile(Bytes(16, 0));
    // 16 bytes of input fill one block, and the padding takes a second one.
    ASSERT_EQ(content.size(), 32u);
    const Bytes firstBlock(content.begin(), content.begin() + 16);
    struct Case {
        Bytes input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "content file is empty"},
        {Bytes(17, 1), "not a whole number of 16-byte blocks"},
        {Bytes(content.begin(), content.begin() + 31), "not a whole number of 16-byte blocks"},
        {firstBlock, "padding is invalid"},
    };
    for (const Case& c : cases) {
        try {
            (void)CryptoHelper::DeCryptContentFile(c.input);
            // Reached only when nothing was thrown; without it a decryption that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE() << "decrypted " << c.input.size() << " bytes";
        } catch (const ContentDecryptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(CryptoHelperTest, AnotherKeyCannotReadTheContent) {
    const Bytes midi = WriteSampleMidi();
    const Bytes content = CryptoHelper::EnCryptContentFile(midi);
    // Only the pass phrase differs; the salt stays, so the phrase alone has to change the derived
    // key.
    GlobalKey::Use({"another pass phrase", DefaultContentKey().salt});
    Bytes plain;
    try {
        plain = CryptoHelper::DeCryptContentFile(content);
    } catch (const ContentDecryptError&) {
        return;  // the usual outcome: the padding does not check out
    }
    EXPECT_NE(plain, midi);  // a 1-in-256 chance of valid-looking padding still yields garbage
}

TEST_F(CryptoHelperTest, LoadFileContentLeavesFailuresToTheCaller) {
    int callbacks = 0;
    // The generic parameter lets one counter stand in for both the chart callback and the error
    // callback.
    const auto count = [&](const auto&) { ++callbacks; };
    // 15 bytes fail on their length, before any MIDI is read. The next input decrypts properly and
    // fails only in the MIDI reader, hence the other exception type.
    EXPECT_THROW(NoteGeneration::LoadFileContent(Bytes(15, 0), Difficulty::Easy, count, count), ContentDecryptError);
    const Bytes notMidi = CryptoHelper::EnCryptContentFile(Bytes{'R', 'I', 'F', 'F', 0, 0});
    EXPECT_THROW(NoteGeneration::LoadFileContent(notMidi, Difficulty::Easy, count, count), MidiLoadError);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(CryptoHelperTest, EmptyPlainContentReachesTheErrorCallback) {
    // Content of no bytes at all is a decrypt error, but an encrypted empty file decrypts well and
    // is turned down later by the note generator, through the callback.
    const Bytes content = CryptoHelper::EnCryptContentFile({});
    ASSERT_EQ(content.size(), 16u);  // one block of padding only
    std::vector<std::string> errors;
    int charts = 0;
    NoteGeneration::LoadFileContent(
        content, Difficulty::Easy, [&](const auto&) { ++charts; },
        [&](const std::string& text) { errors.push_back(text); });
    EXPECT_EQ(errors, (std::vector<std::string>{"MIDI file is empty"}));
    EXPECT_EQ(charts, 0);
}

// Sets no key itself, so the check on GetMidiKey below relies on the default key being in force.
class ContentKeyTest : public ::testing::Test {};

TEST_F(ContentKeyTest, TheShippedSettingHoldsTheBuiltInKey) {
    EXPECT_EQ(ReadContentKeyFile(test::AssetsDir() / "content_key.json"), DefaultContentKey());
    EXPECT_EQ(GlobalKey::GetMidiKey().size(), 22u);
}

TEST_F(ContentKeyTest, FileOverridesSomeEntriesAndKeepsTheRest) {
    // A missing key file is no error: the defaults apply unchanged.
    EXPECT_EQ(ReadContentKeyFile(test::TempDir() / "no_such_key.json"), DefaultContentKey());
    // The bytes spell a JSON object with only a salt, "01fF". Its mixed case shows that both kinds
    // of hex letters are read.
    const auto path = test::WriteTemp(
        "salt_only.json", test::Bytes{'{', '"', 's', 'a', 'l', 't', '"', ':', '"', '0', '1', 'f', 'F', '"', '}'});
    const ContentKey key = ReadContentKeyFile(path);
    EXPECT_EQ(key.passPhrase, DefaultContentKey().passPhrase);
    EXPECT_EQ(key.salt, (std::vector<std::uint8_t>{0x01, 0xFF}));
}

TEST_F(ContentKeyTest, MalformedFilesNameTheFileAndTheKey) {
    // "A73" has an odd number of digits while "zz" has an even number but no hex digits, so each
    // reaches its own message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1, 2]", "not a JSON object"},
        {"{\"salt\": ", "not a JSON object"},
        {"{\"pass_phrase\": 5}", "\"pass_phrase\" must be a non-empty text"},
        {"{\"pass_phrase\": \"\"}", "\"pass_phrase\" must be a non-empty text"},
        {"{\"salt\": \"A73\"}", "\"salt\" must be a non-empty even number"},
        {"{\"salt\": \"zz\"}", "\"salt\" must be hexadecimal"},
        {"{\"salt\": 7}", "\"salt\" must be a text"},
    };
    for (const auto& [text, message] : cases) {
        // The same name is used for each case; WriteTemp empties the file first, so nothing of a
        // longer text stays behind.
        const auto path = test::WriteTemp("bad_key.json", test::Bytes(text.begin(), text.end()));
        try {
            (void)ReadContentKeyFile(path);
            ADD_FAILURE() << text;
        } catch (const ContentKeyError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(path.string()), std::string::npos) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
            // Looks for a piece of the built-in pass phrase, which an error message must not give
            // away.
            EXPECT_EQ(what.find("%kq"), std::string::npos) << "the secret must not show";
        }
    }
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

// The game loads charts off the main thread too: the key and its cache are shared.
TEST(CryptoHelperThreadsTest, ConcurrentLoadsShareTheCachedKey) {
    // This test has no fixture, so it sets the key itself before encrypting.
    GlobalKey::Use(DefaultContentKey());
    const test::Bytes content = CryptoHelper::EnCryptContentFile(WriteSampleMidi());
    std::atomic<int> charted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                // Setting the key again in every round, though it is the same one, makes writes to
                // the shared key overlap with loads in the other threads.
                GlobalKey::Use(DefaultContentKey());
                NoteGeneration::LoadFileContent(
                    content, Difficulty::Normal,
                    [&](const std::vector<NoteData>& notes) {
                        if (!notes.empty()) ++charted;
                    },
                    nullptr);
            }
        });
    }
    // The threads use content and charted by reference, so they have to end before the count is
    // read and those locals go away.
    for (std::thread& thread : threads) thread.join();
    // Four threads with five loads each give 20 charts; a load that came back without notes would
    // leave the count short.
    EXPECT_EQ(charted.load(), 20);
}

}  // namespace
}  // namespace starhop
