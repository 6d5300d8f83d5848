/*
 * Creates requests and turns a finished body into a texture, a sound or an asset bundle on demand.
 * The three accessors share one gate, which lets only a successful transfer through, and each
 * keeps what it made for later calls. A failed decode leaves the pointer empty, so the next call
 * tries again.
 */
#include <algorithm>
#include <utility>

#include "engine/web_request.h"

// What a request does with its body, the same whichever transport fetched it (libcurl on the
// desktop, the browser's fetch in the page).
namespace engine {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
    request->post_ = true;
    request->postBody_ = std::move(body);
    request->postContentType_ = std::move(contentType);
    return request;
}

void WebRequest::Dispose() {
    Abort();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(body_);
    texture_.reset();
    audioClip_.reset();
    assetBundle_.reset();
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0F;
    const std::int64_t expected = expected_;
    // Covers the unknown size (-1) and keeps zero out of the division.
    if (expected <= 0) return 0.0F;
    // 50 of 200 bytes gives 0.25; the cap holds if more arrives than was announced.
    return std::min(1.0F, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected)));
}

bool WebRequest::ReadyForContent() {
    if (result_ == WebRequestResult::Success) return true;
    contentError_ = isDone() ? url_ + ": request failed: " + error_ : url_ + ": request not finished";
    return false;
}

std::shared_ptr<Texture2D> WebRequest::texture() {
    if (!texture_ && ReadyForContent()) {
        std::string error;
        if (auto decoded = Texture2D::Decode(body_, &error)) {
            texture_ = std::make_shared<Texture2D>(std::move(*decoded));
        } else {
            contentError_ = url_ + ": " + error;
        }
    }
    return texture_;
}

std::shared_ptr<AudioClip> WebRequest::audioClip() {
    if (!audioClip_ && ReadyForContent()) {
        std::string error;
        audioClip_ = AudioClip::DecodeOggVorbis(body_, url_, &error);
        if (!audioClip_) contentError_ = error;
    }
    return audioClip_;
}

std::shared_ptr<AssetBundle> WebRequest::assetBundle() {
    // The body is wrapped as it is, so no decode error can arise here.
    if (!assetBundle_ && ReadyForContent()) assetBundle_ = std::make_shared<AssetBundle>(AssetBundle{url_, body_});
    return assetBundle_;
}

}  // namespace engine
