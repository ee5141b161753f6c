/*
 * Sends form posts through one libcurl multi handle and reports their ends from update(). postForm
 * checks the address, sets up an easy handle and puts the request in active_; update() moves the
 * transfers on, matches finished handles to their requests, lets finish() store the outcome and
 * then fires completed. libcurl holds raw pointers into each running request, so active_ must own
 * it until its handle is removed.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Pairs libcurl's process-wide setup with its cleanup.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

size_t writeReply(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t n = size * count;
    // Returning a count other than n makes libcurl fail the transfer with a write error. A reply
    // of exactly kMaxReplyBytes still passes.
    if (text->size() + n > HttpClient::kMaxReplyBytes) return 0;  // aborts the transfer
    text->append(data, n);
    return n;
}

}  // namespace

HttpClient::HttpClient() {
    // Built once, before the first client is complete, so it is also destroyed after the static
    // client in shared().
    static CurlGlobal global;
    multi_ = curl_multi_init();
}

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() {
    for (auto& r : active_) {
        // An easy handle has to leave the multi handle before it is cleaned up, and the multi
        // handle goes last.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
        curl_easy_cleanup(static_cast<CURL*>(r->easy_));
        r->easy_ = nullptr;
        // Whoever still holds the request sees it ended; completed is not
        // fired, its handlers may belong to what is being torn down.
        r->error_ = "cancelled: the web client was closed";
        r->status_ = 0;
        r->done_ = true;
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Works byte by byte, so UTF-8 text gives one escape per byte: a space becomes %20 and é becomes
// %C3%A9.
std::string HttpClient::urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte turns into three characters.
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpClient::encodeForm(const FormFields& fields) {
    std::string body;
    for (const auto& [k, v] : fields) {
        // After the first field the body holds at least "=", so even an empty name and value get
        // their separator. The fields a=1 and b=x y give a=1&b=x%20y.
        if (!body.empty()) body += '&';
        body += urlEncode(k);
        body += '=';
        body += urlEncode(v);
    }
    return body;
}

bool HttpClient::isWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/' || url[hostStart] == ':') return false;
    // Covers the control characters, the space and DEL; bytes above 0x7f pass.
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

std::shared_ptr<HttpRequest> HttpClient::postForm(const std::string& url, const FormFields& fields,
                                                  long timeoutMs) {
    auto r = std::make_shared<HttpRequest>();
    r->url_ = url;
    if (!isWebAddress(url)) {
        r->error_ = "not an http or https address";
        r->done_ = true;
        Log::error("Web request refused: \"" + url + "\" is not an http or https address");
        return r;
    }
    if (timeoutMs <= 0) timeoutMs = kDefaultTimeoutMs;
    r->body_ = encodeForm(fields);
    CURL* e = curl_easy_init();
    if (!e || !multi_) {
        r->error_ = "cannot start a web request";
        r->done_ = true;
        if (e) curl_easy_cleanup(e);
        return r;
    }
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so body_ must stay unchanged until the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body_.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(r->body_.size()));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which matters in a program with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Limits the whole transfer, connecting included.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeReply);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r->text_);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorBuffer_);
    // Lets update() find the request again from the bare easy handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quillon");
    r->easy_ = e;
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    // This share keeps the request alive even if the caller drops the returned pointer.
    active_.push_back(r);
    return r;
}

void HttpClient::finish(HttpRequest& r, int code) {
    CURL* e = static_cast<CURL*>(r.easy_);
    // CURLE_OK means that a reply came, whatever its status: a 404 lands here with status 404 and
    // no error.
    if (code == CURLE_OK) {
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status_);
    } else {
        // The buffer has the more detailed text but may be empty, so the general text for the code
        // stands in. text_ keeps whatever arrived before the failure.
        r.error_ = r.errorBuffer_[0] ? std::string(r.errorBuffer_)
                                     : std::string(curl_easy_strerror(static_cast<CURLcode>(code)));
        r.status_ = 0;
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), e);
    curl_easy_cleanup(e);
    r.easy_ = nullptr;
    r.done_ = true;
}

void HttpClient::update() {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int left = 0;
    std::vector<std::shared_ptr<HttpRequest>> ended;
    while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        HttpRequest* raw = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = std::find_if(active_.begin(), active_.end(),
                               [raw](const auto& p) { return p.get() == raw; });
        if (it == active_.end()) continue;
        // The result is passed by value because finish() removes the handle, after which m is no
        // longer valid.
        finish(**it, m->data.result);
        // Copied before the erase, so the request outlives its place in active_ until its handlers
        // have run.
        ended.push_back(*it);
        active_.erase(it);
    }
    // Handlers run after the bookkeeping so they may start new requests.
    for (auto& r : ended) r->completed(*r);
}

}  // namespace engine
