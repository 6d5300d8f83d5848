/*
 * Carries requests over the browser's fetch, without blocking, and offers a separate blocking GET
 * for worker threads. Sending hands the browser a raw pointer to the request and puts a shared one
 * in the active list, which keeps the request alive until it ends. The callbacks only update
 * progress or queue the status; Poll() then takes the request off the list and has it read its
 * result. Aborting takes it out of both lists, so a queued ending is dropped too.
 */
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/web_request.h"

// The page's transport: the browser fetches (no sockets in the page), its callbacks land on the
// main thread between frames and only mark the request finished, and WebRequestSystem::Poll()
// completes it, as on the desktop. `easy_` holds the request's emscripten_fetch_t.
namespace engine {
namespace {

struct Finished {
    // Not an owner: Poll() only compares it with the active list and works through the shared
    // pointer found there.
    WebRequest* request = nullptr;
    int status = 0;  // HTTP status, 0 when the request never reached a server
};

struct SystemState {
    std::vector<std::shared_ptr<WebRequest>> active;
    std::vector<Finished> finished;
};

SystemState& State() {
    static SystemState state;
    return state;
}

[[nodiscard]] bool IsFetchable(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

WebRequest::~WebRequest() {
    if (easy_ != nullptr) {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
        // Closing a fetch that still runs calls its onerror; with the pointer cleared first, that
        // call returns without queueing a request about to vanish.
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
}

void WebRequest::SendWebRequest() {
    // A request is good for one transfer: later calls do nothing, even after a failure.
    if (sent_) return;
    sent_ = true;
    // The page may read its own files through the same path the desktop reads file:// from.
    if (!IsFetchable(url_) && !(allowLocalFile_ && url_.starts_with("file://"))) {
        // Refused before it joins the active list, so the request is done as soon as this returns,
        // without a Poll().
        result_ = WebRequestResult::ConnectionError;
        error_ = "Unsupported protocol";
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, post_ ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = this;
    // Read while emscripten_fetch starts the request, below.
    const char* headers[] = {"Content-Type", postContentType_.c_str(), nullptr};
    if (post_) {
        // Points into the request's own member, not a local, so the bytes stay in place while the
        // request lives.
        attr.requestData = postBody_.data();
        attr.requestDataSize = postBody_.size();
        attr.requestHeaders = headers;
    }
    // 2.5 seconds becomes 2500 ms; with no time-out set, the zero from the attribute set-up
    // stands.
    if (timeoutSeconds_ > 0) attr.timeoutMSecs = static_cast<unsigned long>(timeoutSeconds_ * 1000.0);
    const auto done = [](emscripten_fetch_t* fetch) {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        if (request == nullptr) return;
        State().finished.push_back({request, fetch->status});
    };
    attr.onsuccess = done;
    attr.onerror = done;
    attr.onprogress = [](emscripten_fetch_t* fetch) {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        if (request == nullptr) return;
        // A total of 0 means the size is unknown, and expected_ then keeps its -1.
        if (fetch->totalBytes > 0) request->expected_ = static_cast<std::int64_t>(fetch->totalBytes);
        request->downloaded_ = fetch->dataOffset + fetch->numBytes;
    };
    const std::string target = url_.starts_with("file://") ? url_.substr(7) : url_;
    easy_ = emscripten_fetch(&attr, target.c_str());
    WebRequestSystem::Start(shared_from_this());
}

void WebRequest::Finish(int status) {
    auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
    responseCode_ = status;
    if (fetch->totalBytes > 0) expected_ = static_cast<std::int64_t>(fetch->totalBytes);
    // Tested before the status, so an oversized 404 is reported as too large, not as a protocol
    // error. A body of exactly maxBytes_ passes.
    if (fetch->numBytes > maxBytes_) {
        result_ = WebRequestResult::ConnectionError;
        error_ = "Response larger than " + std::to_string(maxBytes_) + " bytes";
    } else if (status == 0) {
        result_ = WebRequestResult::ConnectionError;
        // The browser says nothing more of a failed fetch; a time-out is the one cause it tells.
        error_ = timeoutSeconds_ > 0 && std::strstr(fetch->statusText, "timeout") != nullptr ? "Request timeout"
                                                                                             : "Cannot connect";
    } else if (status >= 400) {
        result_ = WebRequestResult::ProtocolError;
        // 404 with "Not Found" gives "HTTP/1.1 404 Not Found"; without a status text the trailing
        // space is left out.
        error_ = "HTTP/1.1 " + std::to_string(status) + (fetch->statusText[0] != '\0' ? " " : "") + fetch->statusText;
    } else {
        result_ = WebRequestResult::Success;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(fetch->data);
        // Copied because closing the fetch below frees its buffer.
        body_.assign(bytes, bytes + fetch->numBytes);
        downloaded_ = fetch->numBytes;
    }
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    easy_ = nullptr;
}

void WebRequest::Abort() {
    if (isDone() || !sent_) return;
    // Remove() may drop the last other reference, which would destroy this object in the middle of
    // the function.
    const auto keepAlive = shared_from_this();
    WebRequestSystem::Remove(this);
    if (easy_ != nullptr) {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        easy_ = nullptr;
    }
    result_ = WebRequestResult::ConnectionError;
    error_ = "Request aborted";
}

void WebRequestSystem::Start(std::shared_ptr<WebRequest> request) { State().active.push_back(std::move(request)); }

void WebRequestSystem::Remove(WebRequest* request) {
    SystemState& state = State();
    std::erase_if(state.finished, [&](const Finished& entry) { return entry.request == request; });
    std::erase_if(state.active, [&](const auto& item) { return item.get() == request; });
}

void WebRequestSystem::Poll() {
    SystemState& state = State();
    if (state.finished.empty()) return;
    std::vector<Finished> finished;
    // Takes the whole batch first, so an ending queued while these complete waits for the next
    // Poll() and cannot disturb the loop.
    finished.swap(state.finished);
    for (const Finished& entry : finished) {
        const auto found = std::find_if(state.active.begin(), state.active.end(),
                                        [&](const auto& item) { return item.get() == entry.request; });
        // An earlier request in the batch may have led to this one being removed.
        if (found == state.active.end()) continue;
        // Copied before the erase, which may release the only other owner while Finish() still
        // needs the request.
        const std::shared_ptr<WebRequest> request = *found;
        state.active.erase(found);
        request->Finish(entry.status);
    }
}

// Includes transfers that have ended but still wait for Poll().
int WebRequestSystem::ActiveCount() { return static_cast<int>(State().active.size()); }

void WebRequestSystem::AbortAll() {
    // Listed requests are sent and unfinished, so each Abort() takes one off the list and the loop
    // ends. Reading the list afresh each time avoids iterators that the removal would invalidate.
    while (!State().active.empty()) {
        const std::shared_ptr<WebRequest> request = State().active.back();
        request->Abort();
    }
}

// Blocks until the answer is in. An HTTP error such as 404 still counts as transferred, with its
// status and body; only status 0 or a body over maxBytes does not.
BlockingGet BlockingHttpGet(const std::string& url, long connectTimeoutMs, long timeoutMs, std::size_t maxBytes) {
    (void)connectTimeoutMs;  // the browser has one time limit for the whole request
    BlockingGet get;
    if (!url.starts_with("http://")) {
        get.error = "Unsupported protocol";
        return get;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // Synchronous fetches are allowed on a worker, which is where the callers run.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
    // A negative limit becomes 0 instead of wrapping to a huge unsigned value.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(timeoutMs, 0L));
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (fetch == nullptr) {
        get.error = "cannot start a web request";
        return get;
    }
    get.status = fetch->status;
    get.transferred = fetch->status != 0 && fetch->numBytes <= maxBytes;
    if (fetch->status == 0) get.error = "Cannot connect";
    if (fetch->numBytes > maxBytes) get.error = "Response larger than " + std::to_string(maxBytes) + " bytes";
    if (get.transferred) get.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    emscripten_fetch_close(fetch);
    return get;
}

}  // namespace engine
