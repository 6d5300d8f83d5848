#pragma once
// Downloads pictures by address and keeps them in memory: finished requests, textures and
// pictures, each table keyed by address. A picture can also be kept as a PNG file in the
// writable data folder and read from there next time. Memory is released on request: single
// entries, audio and asset bundles, or everything.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture2d.h"
#include "engine/web_request.h"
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

    // Passed to every texture download: frames without progress (x10) before an attempt counts
    // as stalled, and further attempts after a stall.
    float secondTimeout = 5.0F;
    std::int32_t transferRetries = 3;

    [[nodiscard]] std::map<std::string, std::shared_ptr<engine::WebRequest>>& GetLoader() { return dicResourceLoader; }
    [[nodiscard]] std::shared_ptr<engine::WebRequest> GetLoadedRequest(const std::string& url) const;
    void AddLoadedRequest(const std::string& key, const std::shared_ptr<engine::WebRequest>& request);
    void ClearLoadedRequest(const std::string& url);

    void SaveToLocalCacheFile(const engine::Texture2D& texture, const std::string& file);
    [[nodiscard]] bool CheckExistCacheFile(const std::string& file) const;
    [[nodiscard]] std::string GetPathFileCache(const std::string& file) const;

    // With needRetry, a failed download starts up to maxRetry further rounds and then calls
    // `error`; without it a failed download calls nothing.
    void DownLoadTexture(const std::string& url, TextureCallback callback, ErrorCallback error, bool needRetry,
                         std::int32_t maxRetry, float wait);
    // The centred square of the picture; one download per address, every requester answered.
    void DownloadSprite(const std::string& url, SpriteCallback callback);
    // The whole picture, optionally cached as a local file.
    void DownloadSpriteDefault(const std::string& url, SpriteCallback callback, bool cacheLocal);

    void DisposeLoadedRequest(const std::string& url, const std::shared_ptr<engine::WebRequest>& request);
    void RemoveTexture(const std::string& key);
    void FreeAudioAndAssetBundle();
    void FreeMemory();

    // Frees a texture's pixels for every holder of it, as destroying it does.
    static void DestroyTexture(engine::Texture2D& texture);

private:
    static void AnswerFailure(const std::vector<SpriteCallback>& waiters);
};

}  // namespace starhop
