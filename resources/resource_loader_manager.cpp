/*
 * Fetches pictures through DownloadFileUtil and answers later requests from memory tables keyed by
 * address. The sprite methods look in the sprite table, queue the caller in a waiting list and go
 * on to DownLoadTexture, which tries the texture table, then a finished request, then a download.
 * When a texture arrives, the sprite is stored before the waiters are answered, so a waiter that
 * asks again finds it. FetchWholePicture can read a cache file in place of the address and hands
 * new pictures to the cache writer. The release methods free data in place, so other holders of
 * the same texture lose its pixels too.
 */
#include "resources/resource_loader_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "resources/download_file_util.h"
#include "resources/file_utilities.h"
#include "resources/picture_cache_file.h"

namespace starhop {

// The sweep runs before a caller can hand a file to this manager's writer, so it cannot remove a
// write the manager has just begun.
ResourceLoaderManager::ResourceLoaderManager() {
    if (const std::size_t swept = picture_cache::SweepInterruptedWrites(); swept > 0) {
        engine::LogInfo("Picture cache: removed " + std::to_string(swept) + " unfinished file(s) of an earlier run");
    }
}

// An empty address, an unknown one, a null entry and a request with an error all give null, so
// callers need a single test. A failed entry is not removed here, just not handed out.
std::shared_ptr<engine::WebRequest> ResourceLoaderManager::GetLoadedRequest(const std::string& url) const {
    if (url.empty()) return nullptr;
    const auto found = dicResourceLoader.find(url);
    if (found == dicResourceLoader.end() || !found->second || !found->second->error().empty()) return nullptr;
    return found->second;
}

// A null or failed request is dropped silently, and an earlier entry under the key stays. A good
// one replaces it.
void ResourceLoaderManager::AddLoadedRequest(const std::string& key,
                                             const std::shared_ptr<engine::WebRequest>& request) {
    if (request && request->error().empty()) dicResourceLoader[key] = request;
}

void ResourceLoaderManager::ClearLoadedRequest(const std::string& url) { dicResourceLoader.erase(url); }

void ResourceLoaderManager::SaveToLocalCacheFile(const engine::Texture2D& texture, const std::string& file) {
    if (!picture_cache::IsCacheableName(file)) {
        engine::LogWarning("Picture not cached, unsafe file name: " + file);
        return;
    }
    // Encoding takes tens of milliseconds for a large picture: the writer's thread does it, on
    // a copy, since the caller may free the texture's pixels meanwhile.
    cacheWriter_.Save(picture_cache::CachePath(file), std::make_shared<const engine::Texture2D>(texture));
}

// The name is tested first, so one that is not cacheable is not turned into a path here.
bool ResourceLoaderManager::CheckExistCacheFile(const std::string& file) const {
    return picture_cache::IsCacheableName(file) && FileUtilities::IsFileExist(picture_cache::CachePath(file), true);
}

// Tests neither the name nor the file; FetchWholePicture calls it after CheckExistCacheFile has
// said yes.
std::string ResourceLoaderManager::GetPathFileCache(const std::string& file) const {
    return picture_cache::LocalAddress(picture_cache::CachePath(file));
}

// A body that is no picture reaches `callback` as null and does not call `error`, so callers must
// handle both. An answer from memory comes before this method returns, so callers must have their
// own state ready first.
void ResourceLoaderManager::DownLoadTexture(const std::string& url, TextureCallback callback, ErrorCallback error,
                                            bool needRetry, std::int32_t maxRetry, float wait) {
    if (url.empty()) {
        if (error) error();
        return;
    }
    if (const auto found = dicTextureLoader.find(url); found != dicTextureLoader.end()) {
        if (callback) callback(found->second);
        return;
    }
    if (const auto kept = GetLoadedRequest(url)) {
        const auto texture = kept->texture();
        if (texture) {
            dicTextureLoader[url] = texture;
        } else {
            engine::LogError(kept->contentError());
            ClearLoadedRequest(url);  // not a picture: the next request fetches again
        }
        if (callback) callback(texture);
        return;
    }
    // The lambda can run after this method has returned, so it owns copies of the address, the
    // callbacks and the counter; `mutable` lets it count maxRetry down. It holds a bare `this`, so
    // the manager must outlive the download.
    auto onResult = [this, url, callback, error, needRetry, maxRetry,
                     wait](const std::shared_ptr<engine::WebRequest>& request) mutable {
        if (request && request->error().empty()) {
            const auto texture = request->texture();
            if (texture) {
                dicTextureLoader[url] = texture;
            } else {
                engine::LogError(request->contentError());
                ClearLoadedRequest(url);  // a body that is no picture is not kept as an answer
            }
            if (callback) callback(texture);
            return;
        }
        if (!needRetry) return;
        // With maxRetry 2 the rounds run with 2, 1 and 0 left, so the third failure calls `error`.
        // With 0 the first failure does.
        if (maxRetry <= 0) {
            if (error) error();
            return;
        }
        --maxRetry;
        // A new round starts from the top, so it is answered from memory if the picture has
        // arrived by another way meanwhile.
        DownLoadTexture(url, callback, error, needRetry, maxRetry, wait);
        engine::LogError("retry: " + std::to_string(maxRetry));
    };
    DownloadFileUtil::Instance().OnDownloadFile(url, std::move(onResult), nullptr, secondTimeout, true, transferRetries,
                                                wait);
}

void ResourceLoaderManager::DownloadSprite(const std::string& url, SpriteCallback callback) {
    if (url.empty()) return;
    if (const auto found = dicSpriteLoader.find(url); found != dicSpriteLoader.end()) {
        if (callback) callback(found->second);
        return;
    }
    // A non-empty list means that a download runs for this address. Null callbacks are queued as
    // well, because they too must mark it as running; they are skipped when the answers go out.
    auto& waiting = dicWait[url];
    const bool started = !waiting.empty();
    waiting.push_back(std::move(callback));
    if (started) return;  // answered when the download in progress ends

    // A failed download answers every waiter with none and forgets the address, so that a later
    // request fetches it again.
    auto onTexture = [this, url](const std::shared_ptr<engine::Texture2D>& texture) {
        // Taking the list out of the table first lets a waiter ask for the same address again from
        // its callback without changing the list being walked. After a failure, such a request
        // starts a new download.
        const auto node = dicWait.extract(url);
        if (!texture) {
            AnswerFailure(node.empty() ? std::vector<SpriteCallback>{} : node.mapped());
            return;
        }
        const int w = texture->width;
        const int h = texture->height;
        // Cuts the centred square out of the longer side. 300 x 200 gives x = 150 - 100 = 50 and a
        // 200 x 200 square; 200 x 300 gives y = 50 instead.
        const SpriteRect square = h < w ? SpriteRect{w / 2 - h / 2, 0, h, h} : SpriteRect{0, h / 2 - w / 2, w, w};
        auto sprite = Sprite::Create(texture, square, {0.5F, 0.5F});
        dicSpriteLoader[url] = sprite;
        if (node.empty()) return;
        for (const SpriteCallback& waiter : node.mapped()) {
            if (waiter) waiter(sprite);
        }
    };
    auto onError = [this, url] {
        const auto node = dicWait.extract(url);
        if (!node.empty()) AnswerFailure(node.mapped());
    };
    // Retry is on with no further rounds, so that the first failure calls onError. With needRetry
    // off nothing would be called, and the list would stay non-empty and hold up later requests
    // for good.
    DownLoadTexture(url, std::move(onTexture), std::move(onError), true, 0, 0);
}

void ResourceLoaderManager::AnswerFailure(const std::vector<SpriteCallback>& waiters) {
    for (const SpriteCallback& waiter : waiters) {
        if (waiter) waiter(nullptr);
    }
}

void ResourceLoaderManager::DownloadSpriteDefault(const std::string& url, SpriteCallback callback, bool cacheLocal) {
    if (url.empty()) return;
    if (const auto found = dicSpriteLoader.find(url); found != dicSpriteLoader.end()) {
        // A null entry does not count as an answer; it is dropped and the picture fetched again.
        if (found->second) {
            if (callback) callback(found->second);
            return;
        }
        dicSpriteLoader.erase(found);
    }
    auto& waiting = dicWaitDefault[url];
    const bool started = !waiting.empty();
    waiting.push_back(std::move(callback));
    // The first requester's cacheLocal decides for everyone who joins while the download runs.
    if (!started) FetchWholePicture(url, cacheLocal);
}

// Expects the waiters to be queued in dicWaitDefault already. The texture and request tables are
// keyed by `address`, which may be the cache file's, while the sprite and the waiters stay under
// `url`.
void ResourceLoaderManager::FetchWholePicture(const std::string& url, bool cacheLocal) {
    const std::string file = picture_cache::FileNameOf(url);
    std::string address = url;
    bool isLocal = false;
    if (cacheLocal && CheckExistCacheFile(file)) {
        address = GetPathFileCache(file);
        isLocal = true;
    }
    auto onTexture = [this, url, address, file, cacheLocal,
                      isLocal](const std::shared_ptr<engine::Texture2D>& texture) {
        if (!texture && isLocal) {
            // A damaged cache file would stand in for the picture for good: drop it, fetch anew.
            engine::LogWarning("Picture cache file " + file + " does not decode; fetching it again");
            std::error_code ec;
            std::filesystem::remove(picture_cache::CachePath(file), ec);
            ClearLoadedRequest(address);
            // Fetches anew just when the file is really gone, so the second pass goes to `url`
            // with isLocal false and cannot come back here. If the file could not be removed, the
            // code below gives up instead of looping.
            if (!CheckExistCacheFile(file)) {
                FetchWholePicture(url, cacheLocal);  // the waiters wait on
                return;
            }
        }
        const auto node = dicWaitDefault.extract(url);
        if (!texture) return;
        auto sprite = Sprite::Create(texture, SpriteRect{0, 0, texture->width, texture->height}, {0.5F, 0.5F});
        dicSpriteLoader[url] = sprite;
        // A picture read from its cache file is not written back. For a new one the downloaded
        // bytes are preferred, which saves encoding the texture again.
        if (cacheLocal && !isLocal && picture_cache::IsCacheableName(file)) {
            if (const auto kept = GetLoadedRequest(address); kept && !kept->data().empty()) {
                cacheWriter_.Save(picture_cache::CachePath(file),
                                  std::vector<std::uint8_t>(kept->data().begin(), kept->data().end()));
            } else {
                SaveToLocalCacheFile(*texture, file);  // only the decoded picture is left
            }
        }
        if (node.empty()) return;
        for (const SpriteCallback& waiter : node.mapped()) {
            if (waiter) waiter(sprite);
        }
    };
    auto onError = [this, url] { dicWaitDefault.erase(url); };
    DownLoadTexture(address, std::move(onTexture), std::move(onError), true, 0, 0);
}

void ResourceLoaderManager::DestroyTexture(engine::Texture2D& texture) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(texture.pixels);
    texture.width = 0;
    texture.height = 0;
}

// `url` must be the key the request was stored under, since the tables are cleared by it. They let
// go of it after the release has gone through.
void ResourceLoaderManager::DisposeLoadedRequest(const std::string& url,
                                                 const std::shared_ptr<engine::WebRequest>& request) {
    if (!request) return;
    try {
        if (const auto& bundle = request->loadedAssetBundle()) {
            bundle->Unload();
        } else if (const auto& texture = request->loadedTexture()) {
            DestroyTexture(*texture);
        }
        request->Dispose();
        dicSpriteLoader.erase(url);
        dicTextureLoader.erase(url);
        dicResourceLoader.erase(url);
    } catch (const std::exception& failure) {
        engine::LogError("Unload Resource Exception:" + url + failure.what());
    }
}

// Does nothing for a key without a texture, even when a finished request is kept under it.
void ResourceLoaderManager::RemoveTexture(const std::string& key) {
    try {
        const auto found = dicTextureLoader.find(key);
        if (found == dicTextureLoader.end() || !found->second) return;
        DestroyTexture(*found->second);
        dicTextureLoader.erase(found);
        dicResourceLoader.erase(key);
    } catch (const std::exception&) {
        engine::LogError("Unload Resource Not Find");
    }
}

void ResourceLoaderManager::FreeAudioAndAssetBundle() {
    try {
        // Keys are collected first and erased after the loop, because erasing the current entry
        // would invalidate the loop's iterator.
        std::vector<std::string> freed;
        for (const auto& [url, request] : dicResourceLoader) {
            if (!request || !request->error().empty()) continue;
            const bool hadBundle = request->loadedAssetBundle() != nullptr;
            if (hadBundle) request->loadedAssetBundle()->Unload();
            // The text is matched anywhere in the address, so "a.mp3?v=2" counts as audio too.
            if (hadBundle || url.find(".mp3") != std::string::npos) {
                request->Dispose();
                freed.push_back(url);
            }
        }
        for (const std::string& url : freed) dicResourceLoader.erase(url);
    } catch (const std::exception& failure) {
        engine::LogError(std::string("Unload Resource Exception:") + failure.what());
    }
}

void ResourceLoaderManager::FreeMemory() {
    try {
        for (const auto& [url, request] : dicResourceLoader) {
            if (!request) continue;
            if (const auto& bundle = request->loadedAssetBundle()) bundle->Unload();
            if (const auto& clip = request->loadedAudioClip()) clip->UnloadAudioData();
            if (const auto& texture = request->loadedTexture()) DestroyTexture(*texture);
            request->Dispose();
        }
    } catch (const std::exception& failure) {
        engine::LogError(std::string("Unload Resource Exception:") + failure.what());
    }
    // Outside the try block, so the tables are emptied even when a release throws midway. The
    // waiting lists are left alone: running downloads still answer their waiters and enter their
    // results anew.
    dicSpriteLoader.clear();
    dicTextureLoader.clear();
    dicResourceLoader.clear();
}

}  // namespace starhop
