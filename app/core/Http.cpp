/*
 * Sends HTTP requests through libcurl, which is loaded on the first request rather than at
 * start-up. Transfer sets up one handle per request with a reply-size bound, time-outs and a
 * redirect limit, collects the body into a TReply, and turns every failure into EHttpError.
 * THttper::Post turns its field list into a GBK form body, posts it, and counts only the reply
 * "ok" as success. Http::Get fetches with no body and lets failures propagate. Both convert a
 * reply that is not valid UTF-8 from GBK.
 */
#include "Http.h"

#include "SharedLibrary.h"
#include "TextUtils.h"

#include <curl/curl.h>

QZ_CLASS_IMPL(THttper, TObject)

namespace {

// The transfer library is loaded on the first request: with all it pulls in
// (TLS, name lookups, directory and authentication services) it is a good
// part of what the program would otherwise load on every start.
struct TCurlApi {
    decltype(curl_global_init)* GlobalInit;
    decltype(curl_easy_init)* Init;
    decltype(curl_easy_setopt)* SetOpt;
    decltype(curl_easy_perform)* Perform;
    decltype(curl_easy_cleanup)* Cleanup;
    decltype(curl_easy_strerror)* StrError;
    decltype(curl_slist_append)* SlistAppend;
    decltype(curl_slist_free_all)* SlistFreeAll;
};

// The language runs each function-local static initialiser once, even with concurrent callers, so
// the library is opened and resolved a single time.
const TCurlApi& Curl()
{
    static TSharedLibrary library("libcurl.so.4");
    // Raised while loading, the error comes again on the next request.
    static const TCurlApi api = [] {
        TCurlApi a{library.Function<decltype(curl_global_init)>("curl_global_init"),
                   library.Function<decltype(curl_easy_init)>("curl_easy_init"),
                   library.Function<decltype(curl_easy_setopt)>("curl_easy_setopt"),
                   library.Function<decltype(curl_easy_perform)>("curl_easy_perform"),
                   library.Function<decltype(curl_easy_cleanup)>("curl_easy_cleanup"),
                   library.Function<decltype(curl_easy_strerror)>("curl_easy_strerror"),
                   library.Function<decltype(curl_slist_append)>("curl_slist_append"),
                   library.Function<decltype(curl_slist_free_all)>("curl_slist_free_all")};
        // This runs inside the static initialiser, so the library's global set-up happens once,
        // before any handle is made.
        a.GlobalInit(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

struct TReply {
    std::string Body;
    bool TooLarge = false;
};

// A reply larger than the bound stops the transfer (taking less than offered
// makes it fail) rather than filling the memory.
size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<TReply*>(user);
    const size_t n = size * count;
    // Comparing with the room left, rather than adding n to the size, cannot overflow. Body never
    // exceeds the bound, so the subtraction never wraps. With a bound of 1000 and 900 bytes kept,
    // a 150-byte chunk is refused.
    if (n > Http::MaxReplyBytes - reply->Body.size()) {
        reply->TooLarge = true;
        return 0;
    }
    reply->Body.append(data, n);
    return n;
}

[[noreturn]] void ReplyTooLarge()
{
    // Integer division, so the figure is the bound in whole MiB, rounded down.
    throw EHttpError("HTTP: the reply is larger than " + std::to_string(Http::MaxReplyBytes / (1024 * 1024)) +
                     " MB");
}

struct TCurl {
    const TCurlApi& Api;
    CURL* Handle;
    curl_slist* Headers = nullptr;
    // Zeroed so that Error[0] tells whether libcurl wrote a message.
    char Error[CURL_ERROR_SIZE] = {};
    // Init can return null; Transfer checks Handle before using it.
    explicit TCurl(const TCurlApi& api) : Api(api), Handle(api.Init()) {}
    ~TCurl()
    {
        if (Headers) Api.SlistFreeAll(Headers);
        if (Handle) Api.Cleanup(Handle);
    }
};

// Runs a request (a POST when body is given) and returns the reply body;
// raises EHttpError on any failure, the status of the reply included.
std::string Transfer(const std::string& url, const std::string* body)
{
    const TCurlApi* api = nullptr;
    // A library that cannot be loaded is reported as EHttpError, the one error type callers catch.
    try {
        api = &Curl();
    } catch (const ESharedLibraryError& e) {
        throw EHttpError(std::string("HTTP: ") + e.what());
    }
    const auto setopt = api->SetOpt;
    TCurl c(*api);
    if (!c.Handle) throw EHttpError("HTTP: cannot start a request");
    TReply reply;
    setopt(c.Handle, CURLOPT_URL, url.c_str());
    setopt(c.Handle, CURLOPT_ERRORBUFFER, c.Error);
    setopt(c.Handle, CURLOPT_WRITEFUNCTION, &CollectBody);
    setopt(c.Handle, CURLOPT_WRITEDATA, &reply);
    // Refuses a reply whose announced size is over the bound before reading it; CollectBody covers
    // replies that announce no size.
    setopt(c.Handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::MaxReplyBytes));
    // Makes an HTTP status of 400 or above a failure, so its text reaches EHttpError.
    setopt(c.Handle, CURLOPT_FAILONERROR, 1L);
    setopt(c.Handle, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(c.Handle, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its time-outs, which matters when other threads run.
    setopt(c.Handle, CURLOPT_NOSIGNAL, 1L);
    setopt(c.Handle, CURLOPT_CONNECTTIMEOUT, 30L);
    setopt(c.Handle, CURLOPT_TIMEOUT, 120L);
    // The machine itself is never reached through a proxy.
    setopt(c.Handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    setopt(c.Handle, CURLOPT_USERAGENT, "pemtal");
    if (body) {
        c.Headers = api->SlistAppend(c.Headers, "Content-Type: application/x-www-form-urlencoded");
        setopt(c.Handle, CURLOPT_HTTPHEADER, c.Headers);
        setopt(c.Handle, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS; body outlives Perform because the caller holds it. The
        // explicit size keeps any zero bytes in the body.
        setopt(c.Handle, CURLOPT_POSTFIELDS, body->data());
        setopt(c.Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode rc = api->Perform(c.Handle);
    // Checked before rc: a refused chunk makes Perform fail with a write error, and this gives the
    // size message instead.
    if (reply.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) ReplyTooLarge();
    if (rc != CURLE_OK) {
        // Prefers the detailed error buffer and falls back to the generic text of the code.
        std::string msg = c.Error[0] ? std::string(c.Error) : std::string(api->StrError(rc));
        throw EHttpError(msg);
    }
    return std::move(reply.Body);
}

}  // namespace

THttper::THttper() : FFields(std::make_unique<TStringList>()) {}

THttper::~THttper() = default;

bool THttper::Post(std::string& reply, const std::string& url)
{
    // The reply is assigned only after a successful transfer, so a failure leaves it empty.
    reply.clear();
    std::string body;
    for (int i = 0; i < FFields->Count(); ++i) {
        const std::string line = FFields->Strings(i);
        const size_t eq = line.find('=');
        // Each line splits at its first '='. A line with none becomes a name with an empty value,
        // so the lines "a=b c" and "d" give "a=b+c&d=".
        const std::string name = eq == std::string::npos ? line : line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (!body.empty()) body += '&';
        body += Http::UrlEncode(Utf8ToGbk(name));
        body += '=';
        body += Http::UrlEncode(Utf8ToGbk(value));
    }
    try {
        const std::string raw = Transfer(url.empty() ? std::string(DefaultFeedbackUrl) : url, &body);
        reply = IsValidUtf8(raw) ? raw : GbkToUtf8(raw);
    } catch (const std::exception&) {
        return false;
    }
    return reply == "ok";
}

namespace Http {

// Letters, digits and *-._ pass unchanged, a space becomes '+', and every other byte becomes %XX
// in upper-case hex; "a&b" gives "a%26b". The reserve covers the worst case of three characters
// per byte.
std::string UrlEncode(const std::string& bytes)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Get(const std::string& url)
{
    // EHttpError from Transfer reaches the caller, unlike Post.
    const std::string raw = Transfer(url, nullptr);
    return IsValidUtf8(raw) ? raw : GbkToUtf8(raw);
}

}  // namespace Http
