/*
 * Runs the picture loader against a loopback server and checks its answers, its public tables and
 * the files it leaves in the data folder. Downloads advance while the test runs frames, so a
 * callback that has fired without a frame in between proves an answer from memory. The server's
 * request counts tell a shared or cached answer from a new transfer. Cache files are read after
 * FlushCacheWrites, since writes may still be pending when the callback runs. The loader is a
 * single shared instance, which the fixture empties around each test.
 */
#include "resources/resource_loader_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"
#include "resources/picture_cache_file.h"
#include "tests/resources/picture_server_fixture.h"

namespace {

using engine::WebRequest;
using starhop::ResourceLoaderManager;
using starhop::Sprite;
using starhop::SpriteRect;

// Adds a direct route to the server that bypasses the loader, for tests that fill the loader's
// tables by hand or need the served bytes.
class ResourceLoaderTest : public starhop::testing::PictureServerTest {
protected:
    ResourceLoaderManager& loader = ResourceLoaderManager::Instance();

    // A finished request straight from the engine, polled by frames.
    std::shared_ptr<WebRequest> Fetch(const std::string& path) {
        // The finished request is returned whether it succeeded or not; a caller that needs a
        // failed one fetches "/missing".
        auto request = WebRequest::Get(Url(path));
        request->SendWebRequest();
        EXPECT_TRUE(RunUntil([&] { return request->isDone(); })) << path;
        return request;
    }
};

TEST_F(ResourceLoaderTest, SquarePicturesAreTheCentredSquareAndOneDownloadServesEveryRequester) {
    struct Case {
        std::string path;
        SpriteRect square;
    };
    // The side is the shorter edge and the offset half of what is left over: 300 x 200 gives (300
    // - 200) / 2 = 50, and 7 x 4 gives 3 / 2, rounded down to 1.
    for (const Case& c : {Case{"/pic/300x200/wide.png", {50, 0, 200, 200}},
                          Case{"/pic/200x300/tall.png", {0, 50, 200, 200}}, Case{"/pic/7x4/odd.png", {1, 0, 4, 4}}}) {
        std::vector<std::shared_ptr<Sprite>> answers;
        const auto collect = [&](std::shared_ptr<Sprite> sprite) { answers.push_back(std::move(sprite)); };
        loader.DownloadSprite(Url(c.path), collect);
        loader.DownloadSprite(Url(c.path), collect);  // while the first download runs
        ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; })) << c.path;
        ASSERT_NE(answers[0], nullptr);
        // The same object, not an equal one: both requesters share a single sprite and its
        // texture.
        EXPECT_EQ(answers[0], answers[1]);
        EXPECT_EQ(answers[0]->rect, c.square) << c.path;
        EXPECT_FLOAT_EQ(answers[0]->pivot.x, 0.5F);
        EXPECT_FLOAT_EQ(answers[0]->pivot.y, 0.5F);
        loader.DownloadSprite(Url(c.path), collect);  // from the picture table, at once
        // No frame has run since the call, so the third answer must have come within it.
        ASSERT_EQ(answers.size(), 3U);
        EXPECT_EQ(answers[2], answers[0]);
        EXPECT_EQ(Hits(c.path), 1) << c.path;
        // A leftover wait entry would make later requests for this address queue behind a download
        // that has already ended.
        EXPECT_FALSE(loader.dicWait.contains(Url(c.path)));
    }
}

TEST_F(ResourceLoaderTest, AFailedSquarePictureAnswersEveryWaiterWithNoneAndMayBeFetchedAgain) {
    // Two kinds of failure: an error status, and a successful answer whose body cannot be decoded
    // as a picture.
    for (const std::string path : {"/missing", "/text/cover.png"}) {
        std::vector<std::shared_ptr<Sprite>> answers;
        const auto answer = [&](std::shared_ptr<Sprite> sprite) { answers.push_back(std::move(sprite)); };
        loader.DownloadSprite(Url(path), answer);
        loader.DownloadSprite(Url(path), answer);
        ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; })) << path;
        // Waiters are told of the failure with a null sprite, unlike DownloadSpriteDefault, which
        // leaves its callbacks uncalled when a download fails.
        EXPECT_EQ(answers, (std::vector<std::shared_ptr<Sprite>>{nullptr, nullptr})) << path;
        EXPECT_FALSE(loader.dicWait.contains(Url(path))) << path;
        // Both waiters shared one request, and the loader did not repeat it by itself, although
        // the fixture sets transferRetries to 3.
        EXPECT_EQ(Hits(path), 1) << path;
        loader.DownloadSprite(Url(path), answer);
        ASSERT_TRUE(RunUntil([&] { return answers.size() == 3; })) << path;
        EXPECT_EQ(Hits(path), 2) << "fetched again: " << path;
        EXPECT_EQ(loader.GetLoadedRequest(Url(path)), nullptr) << path;
    }
}

TEST_F(ResourceLoaderTest, ADamagedCacheFileIsRemovedAndThePictureFetchedAgain) {
    const std::string url = Url("/pic/30x20/img.png");
    const auto cacheFile = folder_.path() / "img.png";
    // The file carries the name the loader derives from the address, so it is found first; it
    // starts like a PNG but cannot be decoded.
    ASSERT_TRUE(engine::WriteFileAtomic(cacheFile, "\x89PNG cut short"));
    std::shared_ptr<Sprite> sprite;
    loader.DownloadSpriteDefault(
        url, [&](std::shared_ptr<Sprite> s) { sprite = std::move(s); }, true);
    ASSERT_TRUE(RunUntil([&] { return sprite != nullptr; }));
    EXPECT_EQ(sprite->rect, (SpriteRect{0, 0, 30, 20}));
    // One request shows that the loader turned to the server after the file failed to decode.
    EXPECT_EQ(Hits("/pic/30x20/img.png"), 1);
    loader.FlushCacheWrites();
    std::string png;
    ASSERT_TRUE(engine::ReadFile(cacheFile, png));
    EXPECT_TRUE(engine::Texture2D::Decode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())))
        << "the cache holds the fresh picture";
}

TEST_F(ResourceLoaderTest, TemporaryFilesOfInterruptedWritesAreSweptUnlessTheirWriterRuns) {
    // The names follow the pattern picture, ".tmp-", process number, counter. This process number
    // lies above the range Linux hands out, so no running process can own the file.
    const std::filesystem::path stale = folder_.path() / "img.png.tmp-2147483646-0";
    // Carries the number of the test process itself, which is certainly running, so the file has
    // to be taken for a write in progress.
    const std::filesystem::path live = folder_.path() / ("own.png.tmp-" + std::to_string(::getpid()) + "-0");
    // Has the same dead writer as the first file but no picture name before the suffix, which
    // alone must spare it.
    const std::filesystem::path other = folder_.path() / "notes.tmp-2147483646-0";
    for (const std::filesystem::path& path : {stale, live, other})
        ASSERT_TRUE(engine::WriteFileAtomic(path, "partial"));
    EXPECT_EQ(starhop::picture_cache::SweepInterruptedWrites(), 1U);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other)) << "not a picture of the cache";
}

TEST_F(ResourceLoaderTest, WholePicturesAreCachedLocallyAndReadFromTheFileNextTime) {
    const std::string url = Url("/pic/30x20/img.png");
    std::shared_ptr<Sprite> first;
    loader.DownloadSpriteDefault(
        url, [&](std::shared_ptr<Sprite> s) { first = std::move(s); }, true);
    ASSERT_TRUE(RunUntil([&] { return first != nullptr; }));
    EXPECT_EQ(first->rect, (SpriteRect{0, 0, 30, 20}));
    // Without the flush the file might not be on disk yet, and the read below would depend on
    // timing.
    loader.FlushCacheWrites();
    const auto cacheFile = folder_ / "img.png";
    std::string png;
    ASSERT_TRUE(engine::ReadFile(cacheFile, png));
    const auto cached =
        engine::Texture2D::Decode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->pixels, first->texture->pixels);
    EXPECT_TRUE(loader.CheckExistCacheFile("img.png"));
    // The folder path starts with a slash of its own, so the address has three slashes after
    // "file:".
    EXPECT_EQ(loader.GetPathFileCache("img.png"), "file://" + Folder() + "/img.png");

    // A later start: nothing in memory, the file is there.
    ResetLoader();
    std::shared_ptr<Sprite> second;
    loader.DownloadSpriteDefault(
        url, [&](std::shared_ptr<Sprite> s) { second = std::move(s); }, true);
    ASSERT_TRUE(RunUntil([&] { return second != nullptr; }));
    EXPECT_EQ(second->rect, (SpriteRect{0, 0, 30, 20}));
    EXPECT_EQ(second->texture->pixels, cached->pixels);
    // Still the one request from the first download: the second sprite was decoded from the file.
    EXPECT_EQ(Hits("/pic/30x20/img.png"), 1);
    // Kept under the address it was asked by: asking again is answered from memory.
    EXPECT_TRUE(loader.dicSpriteLoader.contains(url));
    EXPECT_FALSE(loader.dicSpriteLoader.contains(loader.GetPathFileCache("img.png")));
}

// Requests for an address whose download runs wait for it; a picture in memory is answered at
// once without the file or the server (both gone here); the cache file holds the bytes exactly
// as the server sent them.
TEST_F(ResourceLoaderTest, WholePicturesAreFetchedOncePerAddressAndAnsweredFromMemoryAfterwards) {
    const std::string url = Url("/pic/40x10/cover.png");
    std::vector<std::shared_ptr<Sprite>> answers;
    // The first call starts the download and the other 49 join it, as no frame runs inside the
    // loop.
    for (int i = 0; i < 50; ++i)
        loader.DownloadSpriteDefault(
            url, [&](std::shared_ptr<Sprite> s) { answers.push_back(std::move(s)); }, true);
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 50; }));
    EXPECT_EQ(Hits("/pic/40x10/cover.png"), 1);
    // Compares pointers, so all fifty callers received the same sprite object.
    EXPECT_TRUE(std::all_of(answers.begin(), answers.end(), [&](const auto& s) { return s == answers[0]; }));
    EXPECT_TRUE(loader.dicWaitDefault.empty());

    loader.FlushCacheWrites();
    std::string cached;
    ASSERT_TRUE(engine::ReadFile(folder_ / "cover.png", cached));
    // This adds a request to the server's count for the address, so it has to come after the check
    // for exactly one hit.
    const auto served = Fetch("/pic/40x10/cover.png");
    EXPECT_EQ(cached, std::string(served->text())) << "the downloaded bytes, not a re-encoding";

    std::filesystem::remove(folder_ / "cover.png");
    std::filesystem::remove_all(folder_.path());  // no folder to look in either
    std::shared_ptr<Sprite> again;
    loader.DownloadSpriteDefault(
        url, [&](std::shared_ptr<Sprite> s) { again = std::move(s); }, true);
    // No frame has run, and the file and its folder are gone, which leaves the sprite table as the
    // source.
    EXPECT_EQ(again, answers[0]) << "answered within the call, from memory";
    // The downloads that follow, and the fixture's teardown, expect the data folder to exist.
    std::filesystem::create_directories(folder_.path());

    // A failed download answers no one and leaves the address free to be fetched again.
    int failed = 0;
    // Each address appears twice in a row: the second round shows that the first failure left
    // nothing behind that blocks a new download.
    for (const char* path : {"/missing", "/missing", "/text/x.png", "/text/x.png"}) {
        const int before = Hits(path);
        loader.DownloadSpriteDefault(
            Url(path), [&](const std::shared_ptr<Sprite>&) { ++failed; }, true);
        loader.DownloadSpriteDefault(
            Url(path), [&](const std::shared_ptr<Sprite>&) { ++failed; }, true);
        // No callback announces a failure on this route, so the end is recognised by the address
        // leaving the wait table.
        ASSERT_TRUE(RunUntil([&] { return !loader.dicWaitDefault.contains(Url(path)); })) << path;
        // Asks for more hits rather than exactly one more, so the check does not depend on how
        // often one download repeats its transfer.
        EXPECT_GT(Hits(path), before) << path << " is fetched again";
    }
    EXPECT_EQ(failed, 0);
}

TEST_F(ResourceLoaderTest, CacheFileNamesGetPngOnlyWhenTheyLackItAndUnsafeNamesAreNotCached) {
    struct Case {
        std::string path;
        std::string cacheFile;  // empty: not cached
    };
    // ".png" is added when it occurs nowhere in the name, so "a.png.jpg" and "x.pngfoo" stay as
    // they are. An empty name, a query or a percent escape keeps the picture out of the cache.
    for (const Case& c : {Case{"/pic/2x2/cover", "cover.png"}, Case{"/pic/2x2/a.png.jpg", "a.png.jpg"},
                          Case{"/pic/2x2/x.pngfoo", "x.pngfoo"}, Case{"/pic/2x2/%2E%2E", ""},
                          Case{"/pic/2x2/img.png?v=2", ""}, Case{"/pic/2x2/", ""}, Case{"/pic/2x2/a%20b.png", ""}}) {
        // The loader is emptied for each case so that nothing remembered from the case before can
        // answer.
        ResetLoader();
        std::shared_ptr<Sprite> sprite;
        loader.DownloadSpriteDefault(
            Url(c.path), [&](std::shared_ptr<Sprite> s) { sprite = std::move(s); }, true);
        // The sprite must arrive in every case: a name unfit for the cache costs the file, not the
        // picture.
        ASSERT_TRUE(RunUntil([&] { return sprite != nullptr; })) << c.path;
        loader.FlushCacheWrites();
        std::vector<std::filesystem::path> files;
        // Listing the whole folder also catches a file written under an unexpected name, which a
        // lookup of the expected one would miss.
        ASSERT_TRUE(engine::ListDirectory(folder_.path(), files));
        if (c.cacheFile.empty()) {
            EXPECT_TRUE(files.empty()) << c.path << " wrote " << (files.empty() ? "" : files[0].string());
        } else {
            ASSERT_EQ(files.size(), 1U) << c.path;
            EXPECT_EQ(files[0].filename(), c.cacheFile);
            std::error_code ec;
            // The next case expects to find the folder empty or holding just its own file.
            std::filesystem::remove(files[0], ec);
        }
    }
    // "%2E%2E" decodes to "..", which with ".png" appended would be the name "...png"; this looks
    // for it one level above the cache.
    EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "...png"));
}

TEST_F(ResourceLoaderTest, OnlyTheCacheFolderIsReadThroughLocalAddresses) {
    namespace cache = starhop::picture_cache;
    EXPECT_EQ(cache::FileNameOf("http://h/a\\b/c.png"), "c.png");
    EXPECT_EQ(cache::FileNameOf("http://h/a/"), "");
    // No such file exists, so the address is judged by its form alone. It also shows that
    // GetPathFileCache completes the name, since other extensions are refused below.
    EXPECT_TRUE(cache::IsCacheAddress(loader.GetPathFileCache("img")));
    EXPECT_FALSE(cache::IsCacheAddress("file:///etc/hostname"));
    // The escaped dots would climb out of the folder once decoded, so comparing the start of the
    // address is not enough.
    EXPECT_FALSE(cache::IsCacheAddress("file://" + Folder() + "/%2E%2E/x.png"));
    // Cache files lie directly in the folder, so an address with a further level is refused even
    // though it stays inside.
    EXPECT_FALSE(cache::IsCacheAddress("file://" + Folder() + "/sub/x.png"));
    EXPECT_FALSE(cache::IsCacheAddress("file://" + Folder() + "/x.jpg"));
    EXPECT_EQ(cache::LocalAddress("/data dir/x.png"), "file:///data%20dir/x.png");

    // A planted local address is not read, with or without the cache.
    ASSERT_TRUE(engine::CreateDirectories(folder_ / "other"));
    // A real, decodable picture, so that the missing answer can be put down to the address and not
    // to the contents.
    ASSERT_TRUE(engine::WriteFileAtomic(folder_ / "other" / "x.png", starhop::testing::PngOf(2, 2)));
    int answers = 0;
    loader.DownloadSpriteDefault(
        "file://" + Folder() + "/other/x.png", [&](const std::shared_ptr<Sprite>&) { ++answers; }, false);
    // A refusal gives no signal to wait for, so the test runs a fixed number of frames and then
    // looks for an answer.
    RunFrames(30);
    EXPECT_EQ(answers, 0);
}

TEST_F(ResourceLoaderTest, TextureDownloadsRetryOnlyWhenAskedAndAnswerFromTheTables) {
    int errors = 0;
    std::vector<std::shared_ptr<engine::Texture2D>> textures;
    const auto onTexture = [&](std::shared_ptr<engine::Texture2D> t) { textures.push_back(std::move(t)); };
    const auto onError = [&] { ++errors; };

    // An empty address reports its error within the call, before a frame has run.
    loader.DownLoadTexture("", onTexture, onError, false, 0, 0);
    EXPECT_EQ(errors, 1);

    engine::LogCapture log;
    loader.DownLoadTexture(Url("/missing"), onTexture, onError, true, 2, 0);
    // The count includes the error of the empty address above, so this download adds one error
    // after its last attempt, not one per attempt.
    ASSERT_TRUE(RunUntil([&] { return errors == 2; }));
    // Two retries on top of the first attempt make three requests; the log counts down what
    // remains, first 1 and then 0.
    EXPECT_EQ(Hits("/missing"), 3);
    EXPECT_TRUE(log.Contains("retry: 1"));
    EXPECT_TRUE(log.Contains("retry: 0"));

    // The retry count of 5 has no effect while needRetry is false: the fourth hit is the single
    // attempt of this call.
    loader.DownLoadTexture(Url("/missing"), onTexture, onError, false, 5, 0);
    ASSERT_TRUE(WaitForHits("/missing", 4));
    // The hit shows that the request arrived, not that the loader has handled the answer; the
    // extra frames give a wrong callback time to appear.
    RunFrames(20);
    EXPECT_EQ(errors, 2) << "without needRetry a failure calls nothing";
    EXPECT_TRUE(textures.empty());

    loader.DownLoadTexture(Url("/pic/5x5/t.png"), onTexture, onError, false, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return textures.size() == 1; }));
    ASSERT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[0]->width, 5);
    loader.DownLoadTexture(Url("/pic/5x5/t.png"), onTexture, onError, false, 0, 0);
    ASSERT_EQ(textures.size(), 2U) << "the texture table answers at once";
    EXPECT_EQ(textures[1], textures[0]);

    // With the texture gone, the kept request answers, still without a transfer.
    loader.dicTextureLoader.clear();
    loader.DownLoadTexture(Url("/pic/5x5/t.png"), onTexture, onError, false, 0, 0);
    ASSERT_EQ(textures.size(), 3U);
    // The kept request hands out the same texture object again instead of decoding a second one.
    EXPECT_EQ(textures[2], textures[0]);
    EXPECT_EQ(Hits("/pic/5x5/t.png"), 1);
}

TEST_F(ResourceLoaderTest, TheLoadedRequestTableRefusesRequestsWithAnError) {
    const auto failed = Fetch("/missing");
    const auto good = Fetch("/pic/2x2/g.png");
    loader.AddLoadedRequest("bad", failed);
    loader.AddLoadedRequest("none", nullptr);
    loader.AddLoadedRequest("good", good);
    // One entry remains of three: the failed request and the null one were turned away without an
    // entry.
    EXPECT_EQ(loader.GetLoader().size(), 1U);
    EXPECT_EQ(loader.GetLoadedRequest("good"), good);
    EXPECT_EQ(loader.GetLoadedRequest(""), nullptr);
    EXPECT_EQ(loader.GetLoadedRequest("unknown"), nullptr);
    // Writing to the table directly bypasses the check in AddLoadedRequest, so this shows that the
    // lookup tests for an error as well.
    loader.dicResourceLoader["kept-bad"] = failed;  // kept before it failed, say
    EXPECT_EQ(loader.GetLoadedRequest("kept-bad"), nullptr);
    loader.ClearLoadedRequest("good");
    EXPECT_EQ(loader.GetLoadedRequest("good"), nullptr);
    // The entry is gone but the request keeps its body, so code that still holds it can go on
    // reading. DisposeLoadedRequest is the operation that empties it.
    EXPECT_FALSE(good->data().empty()) << "clearing releases nothing";
}

TEST_F(ResourceLoaderTest, ReleasingMemoryFreesWhatEachOperationNames) {
    const auto image = Fetch("/pic/4x4/i.png");
    const auto song = Fetch("/pic/1x1/song.mp3");
    const auto bundle = Fetch("/pic/1x1/level.bundle");
    const auto texture = image->texture();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(bundle->assetBundle(), nullptr);
    loader.AddLoadedRequest("i", image);
    loader.AddLoadedRequest("song.mp3", song);
    loader.AddLoadedRequest("bundle", bundle);
    loader.dicTextureLoader["i"] = texture;

    // Sorts entries by what they hold: the song and the bundle lose both table entry and data,
    // while the image request stays usable.
    loader.FreeAudioAndAssetBundle();
    EXPECT_EQ(loader.GetLoadedRequest("i"), image);
    EXPECT_FALSE(loader.dicResourceLoader.contains("song.mp3"));
    EXPECT_FALSE(loader.dicResourceLoader.contains("bundle"));
    // The test still holds this pointer, so an empty body means the data was released on purpose
    // and not by the last owner going away.
    EXPECT_TRUE(song->data().empty());
    EXPECT_TRUE(bundle->data().empty());
    EXPECT_EQ(texture->width, 4) << "textures stay";

    // Drops the address from the texture and request tables together; a request left behind could
    // otherwise hand out a texture whose pixels are gone.
    loader.RemoveTexture("i");
    EXPECT_FALSE(loader.dicTextureLoader.contains("i"));
    EXPECT_FALSE(loader.dicResourceLoader.contains("i"));
    EXPECT_TRUE(texture->pixels.empty());

    const auto again = Fetch("/pic/4x4/j.png");
    const auto sprite = Sprite::Create(again->texture(), {0, 0, 4, 4}, {0.5F, 0.5F});
    loader.AddLoadedRequest("j", again);
    loader.dicTextureLoader["j"] = again->texture();
    loader.dicSpriteLoader["j"] = sprite;
    // One key clears three tables and releases the body and the pixels, so a sprite still held
    // elsewhere, like the one here, is left with an empty texture.
    loader.DisposeLoadedRequest("j", again);
    // The whole table can be expected to be empty because the earlier steps have already removed
    // the image, the song and the bundle.
    EXPECT_TRUE(loader.dicResourceLoader.empty());
    EXPECT_TRUE(loader.dicTextureLoader.empty());
    EXPECT_TRUE(loader.dicSpriteLoader.empty());
    EXPECT_TRUE(again->data().empty());
    EXPECT_TRUE(sprite->texture->pixels.empty());

    const auto last = Fetch("/pic/3x3/k.png");
    const auto lastTexture = last->texture();
    loader.AddLoadedRequest("k", last);
    // The texture is not entered in the texture table, so FreeMemory has to reach its pixels
    // through the sprite or the request.
    loader.dicSpriteLoader["k"] = Sprite::Create(lastTexture, {0, 0, 3, 3}, {0.5F, 0.5F});
    loader.dicWait["w"] = {};
    loader.FreeMemory();
    EXPECT_TRUE(loader.dicResourceLoader.empty());
    EXPECT_TRUE(loader.dicSpriteLoader.empty());
    EXPECT_TRUE(lastTexture->pixels.empty());
    EXPECT_TRUE(last->data().empty());
    // Clearing memory does not forget who is waiting; the fixture's reset therefore clears this
    // table in a separate step.
    EXPECT_TRUE(loader.dicWait.contains("w")) << "the wait table is kept";
}

}  // namespace
