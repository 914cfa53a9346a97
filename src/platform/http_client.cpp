/*
 * Sends one HTTP request with a fresh libcurl handle and turns the outcome into an HttpResponse,
 * either on the calling thread or as a job of HttpWorker. The body is collected by AppendBody,
 * which can stop the transfer at a size limit; status and Retry-After are read only after a
 * transfer that succeeded. Redirects are not followed, so a 3xx answer comes back as it is.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace Platform {
namespace {

struct Body {
    std::string* text = nullptr;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<Body*>(out);
    // The room left is worked out without going below zero, as size_t would wrap. With a limit of
    // 100 and 90 bytes stored, 10 more fit and 20 stop the transfer.
    if (body->limit > 0 && size * count > body->limit - std::min(body->limit, body->text->size())) {
        body->tooLarge = true;
        return 0;  // the transfer stops here
    }
    body->text->append(data, size * count);
    return size * count;
}

// Retry-After as a number of seconds; the date form counts as none.
long RetryAfterSeconds(CURL* handle) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return 0;
    const std::string_view text = header->value;
    long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole value has to be a number: "120" gives 120, while "12x", a negative or an
    // overflowing value gives 0.
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0) return 0;
    return seconds;
}

} // namespace

void InitHttp() {
    static std::once_flag once;
    // Run once for the process, since threads may send their first requests at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse SendHttp(const HttpRequest& request) {
    InitHttp();
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "cannot start a request";
        return response;
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, std::string(name).append(": ").append(value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET") {
        // libcurl keeps only the pointer, so request.body must stay unchanged until the transfer
        // ends. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, request.timeoutSeconds);
    // Connecting gets at most 10 seconds of the total: a timeout of 15 gives 10, one of 5 gives 5.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, std::min(request.timeoutSeconds, 10L));
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    Body body{&response.body, request.maxBodyBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(handle);
    // Tested before the result code, because the stopped transfer also ends as a write error and
    // would hide the real reason.
    if (body.tooLarge) {
        response.body.clear();
        response.tooLarge = true;
        response.error = "the answer is too large";
        return response;
    }
    if (code != CURLE_OK) {
        response.error = curl_easy_strerror(code);
        return response;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.retryAfterSeconds = RetryAfterSeconds(handle);
    return response;
}

std::string UrlEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes from 0x80 up neither break isalnum nor index kHex below zero. '/' is
    // 0x2F: 2 and 15 give "%2F".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void HttpWorker::Send(HttpRequest request, Done done) {
    worker_.Post([request = std::move(request), done = std::move(done)] {
        // Failures reach done as well, with the error set in the response.
        const HttpResponse response = SendHttp(request);
        if (done) done(response);
    });
}

} // namespace Platform
