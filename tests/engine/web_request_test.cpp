/*
 * Exercises the web request client against a real HTTP server on the loopback address, then the
 * picture and sound decoders on fixture bytes. The fixture starts the server on its own thread,
 * with routes that answer, fail, redirect or stall. A test builds a request, sets its limits
 * before sending, and then polls the request system until the request is done, since progress is
 * driven from the test's thread. The system is shared state, so teardown aborts whatever is still
 * in flight. The later tests need no server and hand bytes straight to the decoders, with damaged
 * input expected to give an empty result and an error text.
 */
#include "engine/web_request.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unused_port.h"

namespace {

using engine::WebRequest;
using engine::WebRequestResult;
using engine::WebRequestSystem;

// Built from the path the compiler was given for this source, so the tests need the source tree in
// place when they run, not just the binary.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// Throws instead of returning an empty string, so a missing fixture can't pass for an empty body
// or for one of the broken inputs that the decoders are meant to refuse.
std::string Fixture(const char* name) {
    std::string bytes;
    if (!engine::ReadFile(kData / name, bytes)) throw std::runtime_error(std::string("missing fixture ") + name);
    return bytes;
}

// Polls as the frame loop would until `done` holds or five seconds pass.
bool PollUntil(const std::function<bool()>& done) {
    // A steady clock keeps the limit at five seconds even if the system time is changed during a
    // run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline and before the first poll. One that already
    // holds returns true without polling, and one met by the last poll still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequestSystem::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class WebRequestTest : public ::testing::Test {
protected:
    // Registers the routes before the listening thread exists, so no handler is added while
    // requests are being served. The handlers run on the server's threads, not on the test's.
    void SetUp() override {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nothing here", "text/plain");
        });
        // The target is a bare path, so the client has to resolve it against the address it asked
        // first.
        server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Get("/to-file",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
        server.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Fixture("pixels_3x2.png"), "image/png");
        });
        server.Get("/tone.ogg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Fixture("tone_stereo_22050.ogg"), "audio/ogg");
        });
        // 100 of 1000 announced bytes, then nothing until the test ends.
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again with the offset reached so far. The first call, at
            // offset 0, sends 100 bytes; the second comes with offset 100 and waits up to 500
            // times 10 ms, which is five seconds. Returning false then ends the response short of
            // its 1000 bytes.
            res.set_content_provider(1000, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The temporary string lives until the end of the full
                                         // expression, so its data stays valid throughout the
                                         // write.
                                         if (offset == 0) return sink.write(std::string(100, 'x').data(), 100);
                                         for (int i = 0; i < 500 && !stopping; ++i) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         return false;
                                     });
        });
        // Announces 200 MiB, sends 64 bytes and then nothing: a server that lies about its length.
        server.Get("/lying", [this](const httplib::Request&, httplib::Response& res) {
            // The shift gives 209,715,200 bytes as the announced length.
            res.set_content_provider(200U << 20, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write(std::string(64, 'y').data(), 64);
                                         for (int i = 0; i < 500 && !stopping; ++i) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         return false;
                                     });
        });
        // One request a connection, so stopping never waits on an idle kept-alive connection.
        server.set_keep_alive_max_count(1);
        // The system picks a free port, so test runs side by side don't collide. Binding is
        // separate from listening because the port must be known before a URL can be built.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // Listening blocks until the server is stopped, hence the separate thread.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The order matters: requests are aborted first, then the flag releases providers that are
    // still sleeping, then the server stops, and only then is the thread joined. Without the flag
    // the join could wait out the rest of a provider's five seconds.
    void TearDown() override {
        WebRequestSystem::AbortAll();
        stopping = true;
        server.stop();
        thread.join();
    }
    [[nodiscard]] std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a
    // time-out the request is therefore still returned, unfinished, and the caller's own checks
    // run on it.
    std::shared_ptr<WebRequest> Fetch(const char* path) {
        auto request = WebRequest::Get(Url(path));
        request->SendWebRequest();
        EXPECT_TRUE(PollUntil([&] { return request->isDone(); })) << path;
        return request;
    }

    // Declared before the thread that uses it, so it's destroyed after that thread object.
    httplib::Server server;
    std::thread thread;
    // Atomic because the test's thread sets it while server threads read it in their wait loops.
    std::atomic<bool> stopping{false};
    int port = 0;
};

TEST_F(WebRequestTest, SuccessHasTheBodyAndFullProgress) {
    auto request = WebRequest::Get(Url("/hello"));
    EXPECT_FALSE(request->isDone());
    request->SendWebRequest();
    // The request counts as active as soon as it's sent, before any poll. The exact count of 1
    // also relies on earlier tests having left nothing running.
    EXPECT_EQ(WebRequestSystem::ActiveCount(), 1);
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello world");
    // "hello world" is 11 bytes, so the received and the announced length agree and progress is 11
    // / 11.
    EXPECT_EQ(request->downloadedBytes(), 11u);
    EXPECT_EQ(request->expectedBytes(), 11);
    EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0F);
    EXPECT_EQ(WebRequestSystem::ActiveCount(), 0);
    EXPECT_EQ(request->assetBundle()->bytes.size(), 11u);

    // The redirect is followed within the same request: the caller sees the final body and a
    // success, not the redirect status.
    auto moved = Fetch("/moved");
    EXPECT_EQ(moved->result(), WebRequestResult::Success);
    EXPECT_EQ(moved->text(), "hello world");
}

TEST_F(WebRequestTest, HttpErrorsAreProtocolErrorsWithTheStatusLine) {
    auto request = Fetch("/missing");
    EXPECT_EQ(request->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->responseCode(), 404);
    EXPECT_EQ(request->error(), "HTTP/1.1 404 Not Found");
    // The 404 came with a body, but no texture is made of it, and the content error names the
    // status.
    EXPECT_EQ(request->texture(), nullptr);
    EXPECT_NE(request->contentError().find("404"), std::string::npos) << request->contentError();
}

TEST_F(WebRequestTest, RefusedConnectionsAndOtherSchemesAreConnectionErrors) {
    // Covers a port where nothing listens, a local file asked for directly, and a local file
    // reached through a redirect. They end in the same result, with an error text and no data.
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(engine::testing::UnusedLoopbackPort()) + "/x",
                                   std::string("file:///etc/hostname"), Url("/to-file"), std::string("")}) {
        auto request = WebRequest::Get(url);
        request->SendWebRequest();
        ASSERT_TRUE(PollUntil([&] { return request->isDone(); })) << url;
        EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << url;
        EXPECT_FALSE(request->error().empty()) << url;
        EXPECT_TRUE(request->data().empty()) << url;
    }
}

TEST_F(WebRequestTest, LocalFilesOnlyWhenTheCallerAllowsThem) {
    engine::testing::TempFolder folder;
    ASSERT_TRUE(engine::WriteFileAtomic(folder / "cached.png", Fixture("pixels_3x2.png")));
    const std::string address = "file://" + (folder / "cached.png").string();

    // The same existing file is asked for twice, so the refusal here can only come from the
    // missing permission and not from a bad address.
    auto refused = WebRequest::Get(address);
    refused->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return refused->isDone(); }));
    EXPECT_EQ(refused->result(), WebRequestResult::ConnectionError);

    auto allowed = WebRequest::Get(address);
    allowed->SetAllowLocalFile(true);
    allowed->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return allowed->isDone(); }));
    EXPECT_EQ(allowed->result(), WebRequestResult::Success) << allowed->error();
    ASSERT_NE(allowed->texture(), nullptr) << allowed->contentError();
    EXPECT_EQ(allowed->texture()->width, 3);

    // A remote server still cannot send the request to a local file.
    auto redirected = WebRequest::Get(Url("/to-file"));
    redirected->SetAllowLocalFile(true);
    redirected->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return redirected->isDone(); }));
    EXPECT_EQ(redirected->result(), WebRequestResult::ConnectionError);
    EXPECT_TRUE(redirected->data().empty());
}

TEST_F(WebRequestTest, AbortAndTimeOutStopAStalledTransfer) {
    auto request = WebRequest::Get(Url("/stall"));
    request->SendWebRequest();
    // Waits for bytes instead of completion, because this response never completes. The first 100
    // of 1000 bytes give the progress of 0.1 checked below.
    ASSERT_TRUE(PollUntil([&] { return request->downloadedBytes() >= 100; }));
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->expectedBytes(), 1000);
    EXPECT_FLOAT_EQ(request->downloadProgress(), 0.1F);
    request->Abort();
    // No poll comes between the abort and these checks: aborting finishes the request at once and
    // takes it off the active count.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(WebRequestSystem::ActiveCount(), 0);

    auto timed = WebRequest::Get(Url("/stall"));
    // Well below the five seconds for which both the provider and the polling helper hold out, so
    // the request's own limit is what ends it.
    timed->SetTimeout(0.3);
    timed->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return timed->isDone(); }));
    EXPECT_EQ(timed->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(timed->error(), "Request timeout");
}

TEST_F(WebRequestTest, TheBodyGrowsWithTheBytesThatComeNotWithTheAnnouncedLength) {
    auto request = WebRequest::Get(Url("/lying"));
    // The remaining bytes never come, so the time-out is what finishes this request.
    request->SetTimeout(0.5);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "Request timeout");
    EXPECT_EQ(request->expectedBytes(), 200 << 20);
    // What arrived before the time-out stays readable, although the request failed.
    EXPECT_EQ(request->data().size(), 64U);
    // The bound is 65,536 bytes: ample room for a buffer that grows in steps around 64 bytes, yet
    // 3,200 times less than the announced length.
    EXPECT_LT(request->bodyCapacity(), 64U << 10) << "nothing held for the 200 MiB it never sent";
}

TEST_F(WebRequestTest, ResponsesOverTheLimitFail) {
    auto request = WebRequest::Get(Url("/hello"));
    // The body has 11 bytes, so it breaks the limit of 5. The result is a connection error even
    // though the server answered normally.
    request->SetMaxBytes(5);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->error().find("larger than 5 bytes"), std::string::npos) << request->error();
}

TEST_F(WebRequestTest, BodiesDecodeAsTextureAndAudioClip) {
    auto picture = Fetch("/picture.png");
    const auto texture = picture->texture();
    ASSERT_NE(texture, nullptr) << picture->contentError();
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    // The four corners of the 3 by 2 picture differ, so a flipped or mirrored decode would fail.
    // The last value has four different bytes (10, 20, 30, 40), which also exposes swapped
    // channels.
    EXPECT_EQ(texture->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(texture->GetPixel(2, 0), 0x0000FFFFu);
    EXPECT_EQ(texture->GetPixel(0, 1), 0xFFFFFF80u);
    EXPECT_EQ(texture->GetPixel(2, 1), 0x0A141E28u);
    EXPECT_EQ(picture->texture(), texture);  // decoded once
    EXPECT_EQ(picture->loadedTexture(), texture);
    // Asking for what is already loaded doesn't create it: no asset bundle was requested from this
    // response, so there is none.
    EXPECT_EQ(picture->loadedAssetBundle(), nullptr);
    // Asking for the wrong kind of content gives null and sets the content error, while the
    // request itself remains a success.
    EXPECT_EQ(picture->audioClip(), nullptr);
    EXPECT_FALSE(picture->contentError().empty());

    auto tone = Fetch("/tone.ogg");
    const auto clip = tone->audioClip();
    ASSERT_NE(clip, nullptr) << tone->contentError();
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 22050);
    // Half a second at 22,050 Hz is 11,025 frames; the tolerance allows about 220 frames either
    // way.
    EXPECT_NEAR(clip->length(), 0.5F, 0.01F);
    float peak = 0;
    for (float sample : clip->samples) peak = std::max(peak, std::abs(sample));
    // 8000 / 32768 is about 0.244, so a peak from 0.194 to 0.294 passes. Vorbis is lossy, which
    // rules out an exact comparison.
    EXPECT_NEAR(peak, 8000.0F / 32768.0F, 0.05F);  // the tone's amplitude survives encoding
    EXPECT_EQ(tone->texture(), nullptr);

    // Disposing of the request also drops the body it held.
    tone->Dispose();
    EXPECT_TRUE(tone->data().empty());
}

TEST(Texture2D, EncodeToPNGRoundTripsAndRejectsBadPictures) {
    engine::Texture2D texture;
    texture.width = 4;
    texture.height = 3;
    // Fills 48 bytes with values from 0 to 235, none repeated, so a lost or exchanged byte shows
    // up in the round trip.
    for (int i = 0; i < 4 * 3 * 4; ++i) texture.pixels.push_back(static_cast<std::uint8_t>(i * 5));
    const std::vector<std::uint8_t> png = texture.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
    const auto decoded = engine::Texture2D::Decode(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixels, texture.pixels);

    std::string error;
    // 40 bytes reach past the 8-byte signature and the 25-byte header chunk, and stop 7 bytes into
    // the next chunk, before its type is complete.
    const std::string truncated = Fixture("pixels_3x2.png").substr(0, 40);
    for (const std::string& bytes : {std::string("not a picture"), std::string(), truncated}) {
        EXPECT_FALSE(engine::Texture2D::Decode(
                         std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error)
                         .has_value());
        EXPECT_FALSE(error.empty());
    }
    engine::Texture2D empty;
    // A picture without pixels encodes to no bytes at all, not to a PNG of size zero.
    EXPECT_TRUE(empty.EncodeToPNG().empty());
}

}  // namespace

namespace {

// The span only views the string's bytes, so the string must outlive it. A temporary passed within
// a single call expression lives long enough.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Texture2D, RefusesChunksLongerThanTheDataAndOtherFormats) {
    // Chunk lengths in a PNG are big-endian, so index 33 (8 + 25) is the highest byte of the
    // second chunk's length. Setting it to 0x7f claims at least 2,130,706,432 bytes.
    std::string png = Fixture("pixels_3x2.png");
    // The IDAT chunk (after the 8-byte signature and the 25-byte IHDR chunk) claims 2 GiB.
    png[33] = '\x7f';
    std::string error;
    EXPECT_FALSE(engine::Texture2D::Decode(Bytes(png), &error).has_value());
    // The text has to mention the chunk, which ties the refusal to the length and not to some
    // other failure.
    EXPECT_NE(error.find("chunk"), std::string::npos) << error;
    EXPECT_FALSE(engine::Texture2D::Decode(Bytes("GIF89a\x01\x00\x01\x00"), &error).has_value());
}

TEST(AudioClip, DecodesOggVorbisAndRefusesOtherBytes) {
    const std::string ogg = Fixture("tone_stereo_22050.ogg");
    const auto clip = engine::AudioClip::DecodeOggVorbis(Bytes(ogg), "tone");
    ASSERT_NE(clip, nullptr);
    // A frame holds one sample for each channel, so this stereo clip has twice as many samples as
    // frames.
    EXPECT_EQ(clip->frames * clip->channels, static_cast<int>(clip->samples.size()));
    clip->UnloadAudioData();
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_NEAR(clip->length(), 0.5F, 0.01F);  // the length outlives the samples

    std::string error;
    // A stream whose comment header claims 4 GiB of text: the stb decoder wrote past its buffer.
    const std::string crafted = Fixture("crafted_comment_length.ogg");
    // Covers a right signature with wrong content, a real stream cut after 60 bytes, no bytes, and
    // a false length inside the stream. The name passed to the decoder must turn up in the error,
    // so that a log can tell which clip failed.
    for (const std::string& bytes : {std::string("OggS but not really"), ogg.substr(0, 60), std::string(), crafted}) {
        EXPECT_EQ(engine::AudioClip::DecodeOggVorbis(Bytes(bytes), "broken", &error), nullptr);
        EXPECT_NE(error.find("broken"), std::string::npos) << error;
    }
}

}  // namespace
