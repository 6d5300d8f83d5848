/*
 * Runs web transfers through libcurl on a worker thread and completes them on the main thread.
 * SendWebRequest sets up an easy handle and queues it; the worker drives it, the callbacks fill
 * the request, and the ended transfer goes onto a list. Poll takes that list and calls Finish,
 * which sets the result and frees the handle. Abort must first get the handle back from the
 * worker. The content getters decode the body on first use and keep what they made.
 */
#include "engine/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {
namespace {

// Transfers run on one worker thread over libcurl's multi interface, so they advance between
// frames at the speed of the connection. The main thread owns the requests: it hands new easy
// handles over, asks for removals (and waits for them), and picks up finished transfers in
// Poll(), where each request is completed on the main thread.
struct SystemState {
    // Set before the worker starts. After that the main thread only calls curl_multi_wakeup on it,
    // which libcurl allows from another thread.
    CURLM* multi = nullptr;
    // These references keep each request alive while libcurl and the worker hold bare pointers to
    // it.
    std::vector<std::shared_ptr<WebRequest>> active;  // main thread only

    // Guards the queues, the counters, `finished` and `stop`, but not `active`.
    std::mutex mutex;
    std::condition_variable removed;
    std::vector<CURL*> toAdd;
    std::vector<CURL*> toRemove;
    // Remove takes the raised count as its ticket and waits until removalsDone reaches it.
    std::uint64_t removalsAsked = 0;
    std::uint64_t removalsDone = 0;
    std::vector<std::pair<WebRequest*, CURLcode>> finished;
    bool stop = false;
    std::thread worker;

    ~SystemState() {
        // No worker means no transfer was ever started.
        if (!worker.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        // Cuts the worker's poll short so that the join need not wait out its timeout. The join
        // must come before the members the worker uses are destroyed.
        curl_multi_wakeup(multi);
        worker.join();
    }

    void Run() {
        for (;;) {
            {
                // Held only for the queues and let go before curl_multi_perform, so the main
                // thread can queue work during a transfer.
                std::lock_guard lock(mutex);
                if (stop) return;
                for (CURL* easy : toAdd) curl_multi_add_handle(multi, easy);
                toAdd.clear();
                // A transfer that ended just before its removal was asked for has already left the
                // multi handle; libcurl accepts the second removal.
                for (CURL* easy : toRemove) curl_multi_remove_handle(multi, easy);
                toRemove.clear();
                if (removalsDone != removalsAsked) {
                    // The whole queue was emptied under this lock, so every ticket given out so
                    // far is met.
                    removalsDone = removalsAsked;
                    removed.notify_all();
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                // Copied out now, because removing the handle below invalidates the message.
                const CURLcode code = message->data.result;
                WebRequest* request = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
                curl_multi_remove_handle(multi, easy);  // from here on the main thread alone uses it
                std::lock_guard lock(mutex);
                finished.emplace_back(request, code);
            }
            // Sleeps until a socket is ready, a wakeup comes or 200 ms pass.
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
    }
};

SystemState& State() {
    static SystemState state;
    return state;
}

CURLM* Multi() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Must be set before the thread starts, as Run uses it at once.
        State().multi = curl_multi_init();
        State().worker = std::thread([] { State().Run(); });
    });
    return State().multi;
}

// Header lines arrive from libcurl with their line ending still on.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
    request->post_ = true;
    request->postBody_ = std::move(body);
    // libcurl copies the string, so the temporary may go; the list itself must outlive the
    // transfer and is freed in the destructor.
    request->postHeaders_ = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    return request;
}

WebRequest::~WebRequest() {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(postHeaders_);
}

void WebRequest::SendWebRequest() {
    // A request is sent once; later calls do nothing, even after it has ended.
    if (sent_) return;
    sent_ = true;
    easy_ = curl_easy_init();
    // libcurl writes into this buffer during the transfer, so it must not be resized. The zero
    // fill lets Finish tell when no message was written.
    curlError_.assign(CURL_ERROR_SIZE, '\0');
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_.data());
    // Keeps libcurl from using signals, which do not suit a program with several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    if (post_) {
        // libcurl does not copy the body, so postBody_ must stay untouched until the transfer
        // ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, postHeaders_);
    }
    // A sent body is not sent on to wherever a redirect points.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, post_ ? 0L : 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    // Downloads are data, never local files (unless the caller built the address) or other
    // schemes, and never anything but http and https after a redirect.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, allowLocalFile_ ? "http,https,file" : "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Starhop");
    if (timeoutSeconds_ > 0) {
        // The limit covers the whole transfer: 2 seconds become 2000 ms. Zero or less sets no
        // limit.
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds_ * 1000.0));
    }
    // Must come last: once queued, the handle belongs to the worker. shared_from_this needs a
    // shared owner, which Get and Post provide.
    WebRequestSystem::Start(shared_from_this());
}

// On the transfer thread.
std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    if (request->body_.empty()) {
        // The announced size is only told, never reserved: a server may announce any size and
        // send a few bytes, so the body grows with what actually arrives.
        curl_off_t length = -1;
        if (curl_easy_getinfo(request->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
            request->expected_ = length;
        }
    }
    // Checked before storing, so the body never outgrows the limit: with 90 bytes held and a limit
    // of 100, a block of 20 is refused whole. The flag lets Finish tell this from other write
    // errors.
    if (request->body_.size() + bytes > request->maxBytes_) {
        request->tooLarge_ = true;
        return 0;  // makes libcurl stop with a write error
    }
    request->body_.insert(request->body_.end(), data, data + bytes);
    request->downloaded_ += bytes;
    return bytes;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    // The line has no terminating zero, so its length has to go with it.
    const std::string_view line(data, size * count);
    // Each response of a redirect chain starts with its own status line; the last one counts.
    if (line.rfind("HTTP/", 0) == 0) request->statusLine_ = Trimmed(line);
    // Any other count would make libcurl stop the transfer.
    return size * count;
}

// Called from Poll after the worker has removed the handle, so nothing else touches the request
// here.
void WebRequest::Finish(int curlCode) {
    curl_off_t length = -1;
    // Asked again because a response without a body never reaches OnBody.
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) expected_ = length;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &responseCode_);
    const auto code = static_cast<CURLcode>(curlCode);
    // Tested before the response code, since a connection can break after a 200 has arrived.
    if (code != CURLE_OK) {
        result_ = WebRequestResult::ConnectionError;
        if (tooLarge_) {
            error_ = "Response larger than " + std::to_string(maxBytes_) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            error_ = "Request timeout";
        } else {
            error_ = curlError_[0] != '\0' ? std::string(curlError_.data()) : curl_easy_strerror(code);
        }
    } else if (responseCode_ >= 400) {
        // To libcurl an HTTP error is a completed transfer, so it is recognised by its code; the
        // body received with it is kept.
        result_ = WebRequestResult::ProtocolError;
        error_ = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(responseCode_) : statusLine_;
    } else {
        result_ = WebRequestResult::Success;
    }
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
}

void WebRequest::Abort() {
    if (isDone() || !sent_) return;
    // Remove drops the reference in `active`, which may be the last one.
    const auto keepAlive = shared_from_this();
    WebRequestSystem::Remove(this);
    // Only after Remove has returned is the worker done with the handle.
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
    result_ = WebRequestResult::ConnectionError;
    error_ = "Request aborted";
}

void WebRequest::Dispose() {
    Abort();
    // Swapping with an empty vector gives the memory back, which clear() would not. Abort comes
    // first so that the worker no longer appends to it.
    std::vector<std::uint8_t>().swap(body_);
    texture_.reset();
    audioClip_.reset();
    assetBundle_.reset();
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0F;
    const std::int64_t expected = expected_;
    // An unknown size shows as 0 until the request is done; 512 bytes of 2048 show as 0.25.
    if (expected <= 0) return 0.0F;
    return std::min(1.0F, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected)));
}

bool WebRequest::ReadyForContent() {
    if (result_ == WebRequestResult::Success) return true;
    contentError_ = isDone() ? url_ + ": request failed: " + error_ : url_ + ": request not finished";
    return false;
}

std::shared_ptr<Texture2D> WebRequest::texture() {
    // Decoded on the first call and then kept. A failed decode leaves the pointer null, so the
    // next call tries again.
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
    if (!assetBundle_ && ReadyForContent()) assetBundle_ = std::make_shared<AssetBundle>(AssetBundle{url_, body_});
    return assetBundle_;
}

void WebRequestSystem::Start(std::shared_ptr<WebRequest> request) {
    // The first call starts the worker.
    CURLM* multi = Multi();
    SystemState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.toAdd.push_back(request->easy_);
    }
    state.active.push_back(std::move(request));
    curl_multi_wakeup(multi);
}

void WebRequestSystem::Remove(WebRequest* request) {
    SystemState& state = State();
    auto& active = state.active;
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const auto& item) { return item.get() == request; });
    // Already completed, or never started: the worker has nothing to give back.
    if (found == active.end()) return;
    CURL* easy = request->easy_;
    std::unique_lock lock(state.mutex);
    if (const auto queued = std::find(state.toAdd.begin(), state.toAdd.end(), easy); queued != state.toAdd.end()) {
        // The worker has not seen this handle yet, so taking it off the queue is enough and there
        // is no wait.
        state.toAdd.erase(queued);
    } else {
        // The worker lets go of the handle, and of the request's body, before this returns.
        state.toRemove.push_back(easy);
        // Taken under the same lock as the push, so the worker sees both together. If 3 removals
        // were asked before, this is ticket 4 and the wait ends once removalsDone is at least 4.
        const std::uint64_t ticket = ++state.removalsAsked;
        lock.unlock();
        curl_multi_wakeup(state.multi);
        lock.lock();
        state.removed.wait(lock, [&] { return state.removalsDone >= ticket; });
    }
    // The transfer may have ended meanwhile. A leftover entry could match a later request created
    // at the same address.
    std::erase_if(state.finished, [&](const auto& entry) { return entry.first == request; });
    lock.unlock();
    active.erase(found);
}

void WebRequestSystem::Poll() {
    SystemState& state = State();
    if (state.active.empty()) return;
    std::vector<std::pair<WebRequest*, CURLcode>> finished;
    {
        std::lock_guard lock(state.mutex);
        if (state.finished.empty()) return;
        // Takes the whole list at once, so the worker is not held up while the requests are
        // completed.
        finished.swap(state.finished);
    }
    for (const auto& [request, code] : finished) {
        // The pointer is only compared here, not followed, until an owner in `active` is found.
        const auto found = std::find_if(state.active.begin(), state.active.end(),
                                        [target = request](const auto& item) { return item.get() == target; });
        if (found == state.active.end()) continue;
        // Keeps the request alive through Finish once `active` has let go of it.
        const std::shared_ptr<WebRequest> done = *found;
        state.active.erase(found);
        done->Finish(code);
    }
}

int WebRequestSystem::ActiveCount() { return static_cast<int>(State().active.size()); }

int WebRequestSystem::EndedCount() {
    SystemState& state = State();
    std::lock_guard lock(state.mutex);
    // Transfers the worker has ended but Poll has not yet completed.
    return static_cast<int>(state.finished.size());
}

void WebRequestSystem::AbortAll() {
    while (!State().active.empty()) {
        const std::shared_ptr<WebRequest> request = State().active.back();
        // Abort takes the request out of `active`, which is what ends this loop.
        request->Abort();
    }
}

}  // namespace engine
