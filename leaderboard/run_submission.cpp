/*
 * Turns submissions into JSON and back, and derives the bytes that are signed and hashed. Parsing
 * checks one key after another and throws at the first problem. SignedBytes and RunId don't use
 * the received text: they rebuild a canonical object from the struct's fields, so key order and
 * spacing in the sent JSON have no effect on them. PutRunFields feeds the sent, signed and hashed
 * forms alike. SignSubmission and HasValidSignature both go through SignedBytes, which keeps
 * signer and verifier in step.
 */
#include "leaderboard/run_submission.h"

#include "engine/json_reader.h"
#include "leaderboard/sha256.h"

namespace starhop {

namespace {

using Json = nlohmann::json;

// Being noreturn lets callers such as Required use the value after the check without another
// branch.
[[noreturn]] void Refuse(std::string_view source, std::string_view key, std::string_view what) {
    throw SubmissionError(std::string(source) + ": " + std::string(key) + ": " + std::string(what));
}

const Json& Required(const Json& object, std::string_view source, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) Refuse(source, key, "missing");
    return *found;
}

std::string RequiredText(const Json& object, std::string_view source, const char* key) {
    const Json& value = Required(object, source, key);
    if (!value.is_string()) Refuse(source, key, "must be a text");
    return value.get<std::string>();
}

bool IsLowerHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The keys every form of a submission holds, in the order a file shows them. The input comes
// last there (the long part); a sorted object (nlohmann::json) puts it in its place anyway.
template <class Object>
void PutRunFields(Object& object, const RunSubmission& s, bool withName) {
    // Changing a key or value here changes the signed bytes and the run ids too, so signatures and
    // ids made before would no longer match.
    object["format"] = kRunSubmissionFormat;
    object["build"] = s.build;
    object["contentId"] = s.contentId;
    object["song"] = s.song;
    object["seed"] = s.seed;
    object["continue"] = s.continueTaken;
    // The trip through text converts between JSON types. In the sorted type the keys inside
    // `claimed` are sorted as well, so their order cannot affect the signature.
    object["claimed"] = Object::parse(s.claimed.dump());
    object["player"] = s.player;
    // An empty name is left out, so a submission without a name and one with an empty name have
    // the same signed bytes.
    if (withName && !s.name.empty()) object["name"] = s.name;
}

// Canonical: keys sorted, no spaces.
Json CanonicalObject(const RunSubmission& s, bool withName) {
    Json object;
    PutRunFields(object, s, withName);
    object["input"] = s.input;
    if (!s.tape.empty()) object["tape"] = s.tape;
    return object;
}

std::string Dump(const Json& value) {
    // Replacing bad UTF-8 keeps a crafted text from throwing here; the parser has already refused it.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// The first line differs from the one in SignedBytes, so a signature for a run cannot pass as one
// for a name change. The name is not checked here; one that passed DisplayNameProblem holds no
// newline and stays on its own line.
std::string NameChangeSignedBytes(const std::string& player, const std::string& name, std::int64_t time) {
    return "starhop-name-v1\n" + player + "\n" + name + "\n" + std::to_string(time);
}

std::string DisplayNameProblem(std::string_view name) {
    // Counts bytes, not letters: 16 two-byte letters fit, 11 three-byte ones make 33 bytes and
    // don't.
    if (name.size() > kMaxDisplayNameBytes) return "longer than " + std::to_string(kMaxDisplayNameBytes) + " bytes";
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return "holds a control character";
        // The lead byte's top bits give the sequence length. For C3 A9, 0xC3 >> 5 is 6, so two
        // bytes; a continuation byte such as 0xA9 in lead position gives 0 and is refused.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // Checked before the loop below, which would otherwise read past the end of a name cut off
        // in mid-sequence.
        if (length == 0 || i + length > name.size()) return "is not UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80) return "is not UTF-8";
        }
        i += length;
    }
    return {};
}

RunSubmission ParseRunSubmission(std::string_view text, std::string_view source) {
    Json object;
    try {
        object = engine::ParseJson(text, source);
    } catch (const engine::JsonError& e) {
        throw SubmissionError(e.what());
    }
    if (!object.is_object()) throw SubmissionError(std::string(source) + ": a submission is one JSON object");
    const Json& format = Required(object, source, "format");
    // Types are tested before get, here and below, because a mismatch would throw the JSON
    // library's own exception and not a SubmissionError.
    if (!format.is_number_integer() || format.get<std::int64_t>() != kRunSubmissionFormat)
        Refuse(source, "format", "must be " + std::to_string(kRunSubmissionFormat));

    RunSubmission s;
    s.build = RequiredText(object, source, "build");
    if (s.build.empty() || s.build.size() > 64) Refuse(source, "build", "must be 1 to 64 characters");
    s.contentId = RequiredText(object, source, "contentId");
    if (!IsLowerHex(s.contentId, 64)) Refuse(source, "contentId", "must be 64 lowercase hex digits");
    if (const auto song = object.find("song"); song != object.end()) {
        // -1 is the field's default and stays valid. The upper bound, 1048576, keeps the value
        // within an int.
        if (!song->is_number_integer() || song->get<std::int64_t>() < -1 || song->get<std::int64_t>() > 1 << 20)
            Refuse(source, "song", "must be a catalogue index");
        s.song = song->get<int>();
    }
    const Json& seed = Required(object, source, "seed");
    // The parser stores whole numbers of 0 or more as unsigned, which admits seeds above the
    // signed 64-bit range; the second test covers a non-negative value held as signed.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<std::int64_t>() >= 0))
        Refuse(source, "seed", "must be a whole number, 0 or more");
    s.seed = seed.get<std::uint64_t>();
    const Json& taken = Required(object, source, "continue");
    if (!taken.is_boolean()) Refuse(source, "continue", "must be true or false");
    s.continueTaken = taken.get<bool>();
    s.input = RequiredText(object, source, "input");
    if (const auto tape = object.find("tape"); tape != object.end()) {
        // Empty means "no tape" in the struct, and the writers then omit the key. A present but
        // empty tape would vanish from the signed form, so it is refused.
        if (!tape->is_string() || tape->get_ref<const std::string&>().empty()) Refuse(source, "tape", "must be a text");
        s.tape = tape->get<std::string>();
    }
    const Json& claimed = Required(object, source, "claimed");
    if (!claimed.is_object()) Refuse(source, "claimed", "must be an object (the run's result line)");
    // The parsed object is already sorted, so the ordered copy holds its keys alphabetically, not
    // as they were sent.
    s.claimed = nlohmann::ordered_json::parse(claimed.dump());
    s.player = RequiredText(object, source, "player");
    if (!IsPlayerId(s.player)) Refuse(source, "player", "must be a device key (64 lowercase hex digits)");
    if (const auto name = object.find("name"); name != object.end()) {
        if (!name->is_string()) Refuse(source, "name", "must be a text");
        s.name = name->get<std::string>();
        // An empty name passes, and counts as no name.
        if (const std::string problem = DisplayNameProblem(s.name); !problem.empty()) Refuse(source, "name", problem);
    }
    s.signature = RequiredText(object, source, "signature");
    // Only the shape is checked here; HasValidSignature does the cryptographic check.
    if (!IsLowerHex(s.signature, 128)) Refuse(source, "signature", "must be 128 lowercase hex digits");
    return s;
}

std::string ToJson(const RunSubmission& s) {
    nlohmann::ordered_json object;
    PutRunFields(object, s, true);
    // Placed ahead of the long input for readers; SignedBytes sorts its keys, so this order is
    // free to change.
    object["signature"] = s.signature;
    object["input"] = s.input;
    if (!s.tape.empty()) object["tape"] = s.tape;
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string SignedBytes(const RunSubmission& submission) {
    return "starhop-run-v1\n" + Dump(CanonicalObject(submission, true));
}

// Leaves out name and signature: the same run sent again under a new display name keeps its id,
// while a different seed, input or claimed result gives another.
std::string RunId(const RunSubmission& submission) { return Sha256Hex(Dump(CanonicalObject(submission, false))); }

void SignSubmission(RunSubmission& submission, const DeviceKey& key) {
    // The player id is part of the signed bytes, so it must be set first. Changing a signed field
    // after this call makes the signature invalid.
    submission.player = key.playerId();
    submission.signature = key.Sign(SignedBytes(submission));
}

bool HasValidSignature(const RunSubmission& submission) {
    return VerifySignature(submission.player, SignedBytes(submission), submission.signature);
}

}  // namespace starhop
