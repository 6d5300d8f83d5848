#pragma once
// Downloads pictures by address and keeps them in memory: finished requests, textures and
// pictures, each table keyed by address. A picture can also be kept as a file in the writable
// data folder and read from there next time. Memory is released on request: single entries,
// audio and asset bundles, or everything.
//
// A whole picture stays in memory under the address it was asked by, also when it was read from
// its cache file, so asking again is one table look-up and touches no file. Requests for an
// address whose download runs wait for that download. Cache files are written on a thread of
// their own, with the bytes as they were downloaded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture2d.h"
#include "engine/web_request.h"
#include "resources/picture_cache_writer.h"
#include "resources/sprite.h"
#include "services/singletons.h"

namespace starhop {

using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;
using SpriteCallback = std::function<void(std::shared_ptr<Sprite>)>;
using ErrorCallback = std::function<void()>;

class ResourceLoaderManager : public Singleton<ResourceLoaderManager> {
public:
    // Sweeps the temporary files that interrupted cache writes left in the data folder.
    ResourceLoaderManager();

    // Finished, error-free requests (the download component fills it when asked to).
    std::map<std::string, std::shared_ptr<engine::WebRequest>> dicResourceLoader;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> dicTextureLoader;
    std::map<std::string, std::shared_ptr<Sprite>> dicSpriteLoader;
    // DownloadSprite: who waits for the download in progress for an address.
    std::map<std::string, std::vector<SpriteCallback>> dicWait;
    // DownloadSpriteDefault: the same for whole pictures.
    std::map<std::string, std::vector<SpriteCallback>> dicWaitDefault;

    // Passed to every texture download: frames without progress (x10) before an attempt counts
    // as stalled, and further attempts after a stall.
    float secondTimeout = 5.0F;
    std::int32_t transferRetries = 3;

    [[nodiscard]] std::map<std::string, std::shared_ptr<engine::WebRequest>>& GetLoader() { return dicResourceLoader; }
    [[nodiscard]] std::shared_ptr<engine::WebRequest> GetLoadedRequest(const std::string& url) const;
    void AddLoadedRequest(const std::string& key, const std::shared_ptr<engine::WebRequest>& request);
    void ClearLoadedRequest(const std::string& url);

    // Writes the PNG encoding of the texture, encoded and written off the calling thread.
    void SaveToLocalCacheFile(const engine::Texture2D& texture, const std::string& file);
    // Waits until every cache file handed to the writer so far is on disk.
    void FlushCacheWrites() { cacheWriter_.Flush(); }
    [[nodiscard]] bool CheckExistCacheFile(const std::string& file) const;
    [[nodiscard]] std::string GetPathFileCache(const std::string& file) const;

    // With needRetry, a failed download starts up to maxRetry further rounds and then calls
    // `error`; without it a failed download calls nothing.
    void DownLoadTexture(const std::string& url, TextureCallback callback, ErrorCallback error, bool needRetry,
                         std::int32_t maxRetry, float wait);
    // The centred square of the picture; one download per address, every requester answered.
    void DownloadSprite(const std::string& url, SpriteCallback callback);
    // The whole picture, optionally cached as a local file; one download per address, every
    // requester answered. A failed download answers no one and lets the address be fetched again.
    void DownloadSpriteDefault(const std::string& url, SpriteCallback callback, bool cacheLocal);

    void DisposeLoadedRequest(const std::string& url, const std::shared_ptr<engine::WebRequest>& request);
    void RemoveTexture(const std::string& key);
    void FreeAudioAndAssetBundle();
    void FreeMemory();

    // Frees a texture's pixels for every holder of it, as destroying it does.
    static void DestroyTexture(engine::Texture2D& texture);

private:
    static void AnswerFailure(const std::vector<SpriteCallback>& waiters);
    void FetchWholePicture(const std::string& url, bool cacheLocal);

    PictureCacheWriter cacheWriter_;
};

}  // namespace starhop
