#pragma once
// HTTP form posts on libcurl's multi interface. update() advances every
// request a little and must be called once per frame on the main thread; it
// never blocks. Certificates and host names are always verified. Only http
// and https addresses are accepted, redirects are not followed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class HttpClient;

using FormFields = std::vector<std::pair<std::string, std::string>>;

// One request. Read the results once done() is true.
class HttpRequest {
public:
    bool done() const { return done_; }
    // HTTP status of the reply; 0 when no reply came (see error()).
    long status() const { return status_; }
    // Network error text (refused, time-out, TLS...); empty when a reply came,
    // whatever its status.
    const std::string& error() const { return error_; }
    bool networkError() const { return !error_.empty(); }
    const std::string& text() const { return text_; }
    const std::string& url() const { return url_; }
    // Fired once, from update(), when the request ends.
    OwnedEvent<HttpClient, const HttpRequest&> completed;

private:
    friend class HttpClient;
    std::string url_;
    std::string body_;
    std::string text_;
    std::string error_;
    char errorBuffer_[256] = {};
    long status_ = 0;
    bool done_ = false;
    void* easy_ = nullptr;
};

class HttpClient {
public:
    static constexpr long kDefaultTimeoutMs = 15000;
    static constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;

    HttpClient();
    // The game's client, advanced by the platform once per frame.
    static HttpClient& shared();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fields go out in the given order, application/x-www-form-urlencoded.
    // A refused address gives a request that is already done with an error.
    // timeoutMs <= 0 means the default. Requests still running when the
    // client is destroyed end as cancelled (a network error, no completed).
    std::shared_ptr<HttpRequest> postForm(const std::string& url, const FormFields& fields,
                                          long timeoutMs = kDefaultTimeoutMs);
    void update();
    std::size_t pending() const { return active_.size(); }

    // The body postForm sends for these fields.
    static std::string encodeForm(const FormFields& fields);
    static std::string urlEncode(const std::string& s);
    // http:// or https:// with a host, no spaces or control characters.
    static bool isWebAddress(const std::string& url);

private:
    void finish(HttpRequest& r, int curlCode);
    void* multi_ = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> active_;
};

}  // namespace engine
