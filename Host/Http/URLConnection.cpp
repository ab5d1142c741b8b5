/*
 * Fetches web and file addresses through libcurl and reports to a delegate on the thread that runs
 * the connection. One engine thread does all the transfer work: the connection sends it Start,
 * Stop and Resume commands, and its libcurl callbacks post events to a queue in the shared
 * Transfer. DeliverNext takes these events one at a time and calls the delegate. Redirects and
 * challenges are held back until their transfer has ended; the delegate then decides whether the
 * same Transfer starts again or the held response is delivered. A count of undelivered bytes
 * pauses a transfer whose delegate is slow.
 */
#include "Host/Http/URLConnection.h"

#include <curl/curl.h>
#include <pthread.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace http
{
namespace
{
// A connection whose delegate lags behind stops its transfer while this many bytes wait for
// it, and lets it go on once half of them were delivered. A redirect's or a challenge's body,
// held until the delegate has decided, is dropped when it would grow past the same size.
constexpr size_t kMaxUndeliveredBytes = 8u << 20;
constexpr int kMaxRedirects = 16;
// The receive buffer of a transfer: bodies reach the delegate in pieces of up to this size, so
// a large body costs few hand-overs between the transfer thread and the delegate's.
constexpr long kReceiveBufferSize = 256 * 1024;
} // namespace

// One message from the engine to the connection's thread. The kind tells which fields are filled:
// the response for Response and HeldResponse, bytes for Data and HeldResponse, the three counters
// for BodySent, the error for Failed.
struct TransferEvent
{
    enum Kind
    {
        Response,
        Data,
        BodySent,
        // A redirect or a challenge, held back with its body until the transfer ended.
        HeldResponse,
        Finished,
        Failed,
    };
    explicit TransferEvent(Kind eventKind) : kind(eventKind) {}

    Kind kind;
    URLResponse response;
    std::vector<uint8_t> bytes;
    int64_t bytesWritten = 0;
    int64_t totalBytesWritten = 0;
    int64_t totalBytesExpected = 0;
    URLError error;
};

// The state shared by a connection and the engine, kept alive by whichever holds it last. The
// mutex guards only the events and the cancelled flag. The atomics are used from both sides, and
// the other fields belong to one thread at a time: the connection writes its part only while no
// transfer is running.
struct Transfer
{
    // Written by the connection's thread before each start, read by the engine when it sets
    // the transfer up.
    URLRequest request;
    // Set once a redirect was followed: from then on only web addresses are fetched, so a
    // server cannot send the connection to a local file.
    bool webOnly = false;
    bool useCredential = false;
    std::string user;
    std::string password;

    // The engine thread's own, reset at each start.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    bool isHTTP = false;
    URLResponse head;
    bool responsePosted = false;
    // Decided when the response head is complete; from then on the body goes to heldBody instead
    // of being posted as Data.
    bool held = false;
    std::vector<uint8_t> heldBody;
    bool heldBodyDropped = false;
    int64_t lastUploaded = 0;
    // Set by the engine before it decides to pause, taken by the connection that resumes.
    std::atomic<bool> paused{false};
    char errorText[CURL_ERROR_SIZE] = {};

    // Raised by the engine when it posts a piece of body, lowered by the connection once the
    // delegate has returned from that piece.
    std::atomic<size_t> undeliveredBytes{0};
    // The most bytes of responses held at once, over the connection's life.
    std::atomic<size_t> peakHeldBytes{0};
    std::mutex mutex;
    std::condition_variable eventArrived;
    std::deque<TransferEvent> events;
    bool cancelled = false;

    // Checks the flag under the same lock with which Cancel sets it and empties the queue, so no
    // event can slip in after a cancellation.
    void Post(TransferEvent&& event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (cancelled)
                return;
            events.push_back(std::move(event));
        }
        eventArrived.notify_one();
    }

    void NoteHeldBytes(size_t held)
    {
        size_t peak = peakHeldBytes.load();
        // A failed exchange loads the current peak into the local value, so the loop ends as soon
        // as the stored peak is at least as large as the new value.
        while (held > peak && !peakHeldBytes.compare_exchange_weak(peak, held))
        {
        }
    }
};

namespace
{
bool IsFollowableRedirect(int64_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A result that is not in the table keeps URLError's initial code and the general description. The
// detail is the transfer's error text, added in brackets when libcurl wrote any.
URLError ErrorForCurlResult(CURLcode result, const char* detail)
{
    struct Entry
    {
        CURLcode result;
        int64_t code;
        const char* description;
    };
    static const Entry kEntries[] = {
        {CURLE_UNSUPPORTED_PROTOCOL, kURLErrorUnsupportedURL, "unsupported URL"},
        {CURLE_URL_MALFORMAT, kURLErrorBadURL, "bad URL"},
        {CURLE_COULDNT_RESOLVE_HOST, kURLErrorCannotFindHost, "A server with the specified hostname could not be found."},
        {CURLE_COULDNT_CONNECT, kURLErrorCannotConnectToHost, "Could not connect to the server."},
        {CURLE_OPERATION_TIMEDOUT, kURLErrorTimedOut, "The request timed out."},
        {CURLE_PARTIAL_FILE, kURLErrorNetworkConnectionLost, "The network connection was lost."},
        {CURLE_RECV_ERROR, kURLErrorNetworkConnectionLost, "The network connection was lost."},
        {CURLE_SEND_ERROR, kURLErrorNetworkConnectionLost, "The network connection was lost."},
        {CURLE_GOT_NOTHING, kURLErrorNetworkConnectionLost, "The network connection was lost."},
        {CURLE_WEIRD_SERVER_REPLY, kURLErrorBadServerResponse, "The server returned a bad response."},
        {CURLE_BAD_CONTENT_ENCODING, kURLErrorCannotDecodeContentData, "The content could not be decoded."},
        {CURLE_FILE_COULDNT_READ_FILE, kURLErrorFileDoesNotExist, "The requested URL was not found on this server."},
        {CURLE_PEER_FAILED_VERIFICATION, kURLErrorServerCertificateUntrusted,
         "The certificate for this server is invalid."},
        {CURLE_SSL_CONNECT_ERROR, kURLErrorSecureConnectionFailed,
         "An SSL error has occurred and a secure connection to the server cannot be made."},
        {CURLE_SSL_CACERT_BADFILE, kURLErrorSecureConnectionFailed,
         "An SSL error has occurred and a secure connection to the server cannot be made."},
    };
    URLError error;
    error.description = "An unknown error occurred.";
    for (const Entry& entry : kEntries)
        if (entry.result == result)
        {
            error.code = entry.code;
            error.description = entry.description;
        }
    if (detail && *detail)
        error.description += std::string(" (") + detail + ")";
    return error;
}

// The address as it goes to the wire: a user and password in it are never sent on their own,
// only as the answer to a challenge.
std::string AddressWithoutCredentials(const std::string& url)
{
    CURLU* handle = curl_url();
    std::string result = url;
    if (handle && curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        curl_url_set(handle, CURLUPART_USER, nullptr, 0);
        curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
        char* text = nullptr;
        if (curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK)
        {
            result = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(handle);
    return result;
}

// libcurl's global set-up is not thread-safe and starts OpenSSL: it runs once while the program
// loads, not on the first transfer's thread, which could meet OpenSSL's clean-up at exit.
[[maybe_unused]] const bool g_CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// The one multi handle of the process and the thread that drives it. Made at the first
// transfer and kept for the process's life (worker threads may still use it while the
// process ends).
class TransferEngine
{
public:
    static TransferEngine& Get()
    {
        static TransferEngine* engine = new TransferEngine();
        return *engine;
    }

    void Start(const std::shared_ptr<Transfer>& transfer) { Command(CommandKind::Start, transfer); }
    void Stop(const std::shared_ptr<Transfer>& transfer) { Command(CommandKind::Stop, transfer); }
    void Resume(const std::shared_ptr<Transfer>& transfer) { Command(CommandKind::Resume, transfer); }

private:
    enum class CommandKind
    {
        Start,
        Stop,
        Resume,
    };

    TransferEngine() { m_Multi = curl_multi_init(); }

    // Hands a command to the engine thread and can be called from any thread. The wake-up is the
    // one multi call libcurl allows from another thread; one that comes before the engine has
    // reached its poll still makes that poll return at once, so the command does not wait out the
    // second.
    void Command(CommandKind kind, const std::shared_ptr<Transfer>& transfer)
    {
        int refused = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            refused = StartDriving();
            if (!refused)
                m_Commands.emplace_back(kind, transfer);
        }
        if (!refused)
        {
            curl_multi_wakeup(m_Multi);
            return;
        }
        // With nothing to move its bytes a transfer would never end: a start fails at once.
        if (kind == CommandKind::Start)
        {
            TransferEvent event(TransferEvent::Failed);
            event.error.description = "The thread that runs transfers could not start: " + std::to_string(refused);
            transfer->Post(std::move(event));
        }
    }

    // Under the lock: starts the driving thread at the first command, or at a later one when the
    // system refused it (its address space spent); 0, or the system's error.
    int StartDriving()
    {
        if (m_Driving)
            return 0;
        try
        {
            // Detached because its loop has no end. The new thread first needs m_Mutex, which
            // Command still holds, so it finds the first command already queued.
            std::thread([this] { Drive(); }).detach();
        }
        catch (const std::system_error& refusal)
        {
            return refusal.code().value();
        }
        m_Driving = true;
        return 0;
    }

    void Drive()
    {
        pthread_setname_np(pthread_self(), "KolviHttp");
        for (;;)
        {
            std::deque<std::pair<CommandKind, std::shared_ptr<Transfer>>> commands;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The swap keeps the lock short: commands are applied without it, so a caller does
                // not wait for libcurl's work.
                commands.swap(m_Commands);
            }
            for (auto& [kind, transfer] : commands)
                Apply(kind, transfer);
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            int left = 0;
            // The handle and the result are read before Finish is entered, since the message is no
            // longer valid once its handle is removed from the multi handle.
            while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
                if (message->msg == CURLMSG_DONE)
                    Finish(message->easy_handle, message->data.result);
            // Sleeps until a socket is ready, a libcurl timer is due, a command wakes it or 1000
            // ms have passed.
            curl_multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
        }
    }

    // Runs on the engine thread between two rounds of curl_multi_perform, never inside a callback.
    // A Stop or Resume that comes after the transfer has ended finds no handle and does nothing.
    void Apply(CommandKind kind, const std::shared_ptr<Transfer>& transfer)
    {
        switch (kind)
        {
        case CommandKind::Start:
            Setup(transfer);
            break;
        case CommandKind::Stop:
            if (transfer->easy)
                Release(*transfer);
            break;
        case CommandKind::Resume:
            if (transfer->easy)
                curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
            break;
        }
    }

    // Prepares a new handle from the request and adds it to the multi handle; the next
    // curl_multi_perform begins the transfer. Each start gets a fresh handle, so no option of an
    // earlier request carries over.
    void Setup(const std::shared_ptr<Transfer>& shared)
    {
        Transfer& transfer = *shared;
        {
            // A Cancel from another thread can send its Stop ahead of a restart's Start; this
            // check keeps that Start from reviving the transfer. If the Cancel comes after the
            // check, its Stop is still in the queue and releases the handle.
            std::lock_guard<std::mutex> lock(transfer.mutex);
            if (transfer.cancelled)
                return;
        }
        if (transfer.easy)
            Release(transfer);
        const URLRequest& request = transfer.request;
        URLParts parts;
        // For a file address the header callback skips each line, and the response is made up when
        // the first bytes or the end arrive.
        transfer.isHTTP = ParseURL(request.url, parts) &&
                          (strcasecmp(parts.scheme.c_str(), "http") == 0 || strcasecmp(parts.scheme.c_str(), "https") == 0);
        transfer.head = URLResponse();
        transfer.responsePosted = false;
        transfer.held = false;
        // Swapping with an empty vector gives the memory back, which clear() would not do; a held
        // body can have grown to 8 MiB.
        std::vector<uint8_t>().swap(transfer.heldBody);
        transfer.heldBodyDropped = false;
        transfer.lastUploaded = 0;
        transfer.paused = false;
        transfer.errorText[0] = 0;
        // No Data event can still be counted here: a restart follows only a held response, whose
        // body was not posted.
        transfer.undeliveredBytes = 0;

        CURL* easy = curl_easy_init();
        transfer.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, AddressWithoutCredentials(request.url).c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, transfer.webOnly ? "http,https" : "http,https,file");
        // Keeps libcurl from using signals for its timeouts, which would not work in a program
        // with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Redirects must come back as plain responses, so that the connection can ask its delegate
        // before the next request goes out.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBodyBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        // Without this libcurl does not call OnProgress, and no BodySent event would be posted.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        // Peer and host verification stay at libcurl's defaults: on.
        const double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 60.0;
        // The time limits connecting and silence, not the whole transfer: it fails when less than
        // 1 byte a second arrives or leaves for that long. A timeout of 2.5 gives 2500 ms to
        // connect and 3 whole seconds of silence; zero or less counts as 60.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeout * 1000));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1.0, std::ceil(timeout))));

        if (request.method == "HEAD")
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else if (request.method == "POST")
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        else if (request.method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty() || request.method == "POST")
        {
            // The size has to be set before the copy: libcurl would otherwise measure the body as
            // a string and stop at its first zero byte. A POST with no body passes an empty
            // string, as libcurl would otherwise ask its read callback for the data.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.empty() ? "" : (const char*)request.body.data());
        }
        // No "Expect: 100-continue" wait before a body: the server answers the request as sent.
        transfer.headerList = curl_slist_append(nullptr, "Expect:");
        for (const auto& [name, value] : request.headers)
        {
            // libcurl takes "Name:" as an order to leave that header out; "Name;" makes it send
            // the header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
        if (transfer.useCredential)
        {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_USERNAME, transfer.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, transfer.password.c_str());
        }
        // libcurl holds only raw pointers to the Transfer, as callback data and as error buffer.
        // This entry keeps it alive until Release, even when the connection is already gone.
        m_Active[easy] = shared;
        curl_multi_add_handle(m_Multi, easy);
    }

    // Engine thread only, with a handle set. The handle leaves the multi handle before it is
    // destroyed, and the header list is freed after it because libcurl does not copy the list. The
    // caller must hold a shared_ptr of its own, since erasing the entry may drop the last other
    // one.
    void Release(Transfer& transfer)
    {
        CURL* easy = transfer.easy;
        curl_multi_remove_handle(m_Multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(transfer.headerList);
        transfer.easy = nullptr;
        transfer.headerList = nullptr;
        m_Active.erase(easy);
    }

    // Turns libcurl's result into the one closing event of a transfer. A failure goes before a
    // held response: a redirect whose body breaks off is reported as Failed and is not followed.
    void Finish(CURL* easy, CURLcode result)
    {
        auto found = m_Active.find(easy);
        if (found == m_Active.end())
            return;
        // A copy, not a reference: Release erases the map entry, and the Transfer is still needed
        // for the Post after it.
        std::shared_ptr<Transfer> shared = found->second;
        Transfer& transfer = *shared;
        // A held response whose body was dropped ends at the drop; the response itself stands.
        if (result == CURLE_WRITE_ERROR && transfer.held && transfer.heldBodyDropped)
            result = CURLE_OK;
        // An empty file brings no body bytes, so its response is made here, while the handle can
        // still be asked for the length. The delegate thus hears of a response before the end.
        if (result == CURLE_OK && !transfer.responsePosted && !transfer.held)
            PostPlainResponse(transfer);
        TransferEvent event(result != CURLE_OK ? TransferEvent::Failed
                            : transfer.held    ? TransferEvent::HeldResponse
                                               : TransferEvent::Finished);
        if (result != CURLE_OK)
            event.error = ErrorForCurlResult(result, transfer.errorText);
        else if (transfer.held)
        {
            event.response = std::move(transfer.head);
            event.bytes = std::move(transfer.heldBody);
        }
        // The handle goes before the connection hears of the end, which may start it again.
        Release(transfer);
        transfer.Post(std::move(event));
    }

    // The response of a transfer that is not HTTP: no status and no header fields.
    static void PostPlainResponse(Transfer& transfer)
    {
        transfer.responsePosted = true;
        TransferEvent event(TransferEvent::Response);
        event.response.url = transfer.request.url;
        // Stays -1 when libcurl does not know the length.
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        event.response.expectedContentLength = length;
        transfer.Post(std::move(event));
    }

    // libcurl calls this once for each complete header line, which has no terminating zero.
    // Returning anything but the full length would abort the transfer, so lines of no use are also
    // reported as taken.
    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* context)
    {
        Transfer& transfer = *static_cast<Transfer*>(context);
        const size_t length = size * count;
        if (!transfer.isHTTP)
            return length;
        std::string line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        URLResponse& head = transfer.head;
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            // Each status line starts a new response head (an interim one, then the final one).
            head = URLResponse();
            head.isHTTP = true;
            const size_t space = line.find(' ');
            // In "HTTP/1.1 404 Not Found" the first space is at index 8 and the number after it
            // gives 404; "HTTP/2 200" works the same way. A line without a space gives 0.
            head.statusCode = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
            return length;
        }
        if (line.empty())
        {
            // The empty line ends a head. After an interim one, such as 103, the final head is
            // still to come, so nothing is posted yet.
            if (head.statusCode >= 100 && head.statusCode < 200)
                return length;
            OnHeadComplete(transfer);
            return length;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return length;
        // Spaces and tabs before the value are dropped; a field with nothing after its colon is
        // kept with an empty value.
        const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        head.headers.emplace_back(line.substr(0, colon),
                                  valueStart == std::string::npos ? std::string() : line.substr(valueStart));
        return length;
    }

    static void OnHeadComplete(Transfer& transfer)
    {
        URLResponse& head = transfer.head;
        char* effective = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
        head.url = effective ? effective : transfer.request.url;
        if (const std::string* length = FindHeaderField(head.headers, "Content-Length"))
        {
            char* end = nullptr;
            const long long value = std::strtoll(length->c_str(), &end, 10);
            // Text without leading digits and negative numbers are ignored and leave the initial
            // expected length.
            if (end != length->c_str() && value >= 0)
                head.expectedContentLength = value;
        }
        // Only a response that leaves something to decide is held. A 302 without Location or a 401
        // without WWW-Authenticate goes straight to the delegate. HandleHeldResponse relies on
        // this when it uses the challenge header without checking that it was found.
        transfer.held = (IsFollowableRedirect(head.statusCode) && FindHeaderField(head.headers, "Location")) ||
                        (head.statusCode == 401 && FindHeaderField(head.headers, "WWW-Authenticate"));
        if (!transfer.held)
        {
            transfer.responsePosted = true;
            TransferEvent event(TransferEvent::Response);
            event.response = head;
            transfer.Post(std::move(event));
        }
    }

    // Gets each piece of body on the engine thread and either collects it for a held response or
    // posts it as Data. A return value other than the length stops or pauses the transfer.
    static size_t OnBodyBytes(char* data, size_t size, size_t count, void* context)
    {
        Transfer& transfer = *static_cast<Transfer*>(context);
        const size_t length = size * count;
        if (transfer.held)
        {
            // The limit is 8388608 bytes: with 8300000 held, a piece of 100000 would make 8400000,
            // so the whole body is dropped. The 0 makes libcurl end with a write error, which
            // Finish turns back into success because both flags are set.
            if (transfer.heldBody.size() + length > kMaxUndeliveredBytes)
            {
                // Whatever the delegate decides, no more of this body is read.
                std::vector<uint8_t>().swap(transfer.heldBody);
                transfer.heldBodyDropped = true;
                return 0;
            }
            transfer.heldBody.insert(transfer.heldBody.end(), data, data + length);
            transfer.NoteHeldBytes(transfer.heldBody.size());
            return length;
        }
        if (!transfer.responsePosted)
            PostPlainResponse(transfer);
        // The flag goes up before the count is read, so a connection that drains the count
        // afterwards sees it and resumes.
        transfer.paused.store(true);
        // A refused piece is not lost: libcurl keeps it and passes it in again after the Resume.
        // The test comes before the piece is added, so the count may pass the limit by the last
        // piece taken. The Resume is applied by this same thread after curl_multi_perform returns,
        // so it cannot overtake the pause.
        if (transfer.undeliveredBytes.load() >= kMaxUndeliveredBytes)
            return CURL_WRITEFUNC_PAUSE;
        // If the connection took the flag in between, its Resume reaches a transfer that is not
        // paused and changes nothing.
        transfer.paused.store(false);
        // Counted before the event is posted, so the connection cannot subtract a piece that was
        // not yet added and wrap the unsigned count below zero.
        transfer.NoteHeldBytes(transfer.undeliveredBytes.fetch_add(length) + length);
        TransferEvent event(TransferEvent::Data);
        event.bytes.assign(data, data + length);
        transfer.Post(std::move(event));
        return length;
    }

    // libcurl calls this often, also when nothing has moved, so only growth is posted. Totals of
    // 1000 and then 1500 give events of 1000 and 500 bytes. A result other than 0 would abort the
    // transfer.
    static int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        Transfer& transfer = *static_cast<Transfer*>(context);
        if (uploaded > transfer.lastUploaded)
        {
            TransferEvent event(TransferEvent::BodySent);
            event.bytesWritten = uploaded - transfer.lastUploaded;
            event.totalBytesWritten = uploaded;
            event.totalBytesExpected = uploadTotal;
            transfer.lastUploaded = uploaded;
            transfer.Post(std::move(event));
        }
        return 0;
    }

    CURLM* m_Multi = nullptr;
    // Guards m_Driving and m_Commands. The multi handle and m_Active need no lock, as only the
    // engine thread uses them, apart from the wake-up.
    std::mutex m_Mutex;
    bool m_Driving = false;
    std::deque<std::pair<CommandKind, std::shared_ptr<Transfer>>> m_Commands;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> m_Active;
};

// The first word of a challenge and its realm.
void ReadChallenge(const std::string& text, AuthenticationChallenge& challenge)
{
    // A text such as Basic realm="files" gives the method Basic and the realm files. Without a
    // space the whole text is the method.
    challenge.authenticationMethod = text.substr(0, text.find(' '));
    const size_t realm = text.find("realm=\"");
    if (realm != std::string::npos)
    {
        const size_t start = realm + 7;
        // The 7 skips realm=" itself. With no closing quote the count becomes very large and
        // substr takes the rest of the text.
        challenge.realm = text.substr(start, text.find('"', start) - start);
    }
}
} // namespace

URLConnection::URLConnection(URLRequest request, std::shared_ptr<URLConnectionDelegate> delegate)
    : m_Request(std::move(request)), m_Delegate(std::move(delegate)), m_Transfer(std::make_shared<Transfer>())
{
}

URLConnection::~URLConnection()
{
    // Sends the engine a Stop and does not wait for it; the Transfer lives on until the engine has
    // let go of it.
    Cancel();
}

// Copies the request without a lock, so no transfer may be running. That holds for both callers:
// Begin comes before the first one, and a held response is posted only after its handle was
// released. The engine's command lock makes these writes visible to Setup.
void URLConnection::Start()
{
    m_Transfer->request = m_Request;
    m_Transfer->webOnly = m_Redirects > 0;
    TransferEngine::Get().Start(m_Transfer);
}

size_t URLConnection::GetPeakHeldBytes() const
{
    return m_Transfer->peakHeldBytes.load();
}

bool URLConnection::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_Transfer->mutex);
    return m_Transfer->cancelled;
}

// Can be called from a delegate method or another thread, and a second call does nothing. The
// delegate hears nothing of it: a waiting DeliverNext wakes up, sees the flag and returns false.
void URLConnection::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_Transfer->mutex);
        if (m_Transfer->cancelled)
            return;
        m_Transfer->cancelled = true;
        m_Transfer->events.clear();
    }
    m_Transfer->eventArrived.notify_all();
    TransferEngine::Get().Stop(m_Transfer);
}

void URLConnection::Fail(int64_t code, const std::string& description)
{
    m_Delegate->DidFailWithError(*this, URLError{code, description});
}

// Blocks until the connection has ended or was cancelled; the delegate is called on this thread.
void URLConnection::Run()
{
    Begin();
    while (DeliverNext())
    {
    }
}

void URLConnection::Begin()
{
    // Set once per connection and not at a restart, so redirects and repeated requests share one
    // total time limit.
    m_Began = m_LastProgress = std::chrono::steady_clock::now();
    Start();
}

// The earlier of two limits, or none when neither applies. With a total of 30 s, a read limit of 5
// s and the last data at 28 s, the read limit would end at 33 s, so 30 s counts. The read limit
// starts only once a response was delivered.
std::optional<std::chrono::steady_clock::time_point> URLConnection::Deadline() const
{
    using Seconds = std::chrono::duration<double>;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (m_Request.totalTimeoutSeconds > 0)
        deadline = m_Began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 Seconds(m_Request.totalTimeoutSeconds));
    if (m_HeadDelivered && m_Request.readTimeoutSeconds > 0)
    {
        const auto readDeadline = m_LastProgress + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       Seconds(m_Request.readTimeoutSeconds));
        deadline = deadline ? std::min(*deadline, readDeadline) : readDeadline;
    }
    return deadline;
}

// Waits for one event, passes it to the delegate and returns whether more may follow. Must not run
// on two threads at once, as the connection's own fields have no lock.
bool URLConnection::DeliverNext()
{
    if (m_Ended)
        return false;
    Transfer& transfer = *m_Transfer;
    TransferEvent event(TransferEvent::Finished);
    {
        std::unique_lock<std::mutex> lock(transfer.mutex);
        const auto arrived = [&] { return transfer.cancelled || !transfer.events.empty(); };
        const std::optional<std::chrono::steady_clock::time_point> deadline = Deadline();
        if (!deadline)
            transfer.eventArrived.wait(lock, arrived);
        else if (!transfer.eventArrived.wait_until(lock, *deadline, arrived))
        {
            // Cancel takes the same mutex, which cannot be locked twice by one thread. Cancelling
            // before the delegate is told also keeps late events out of the queue.
            lock.unlock();
            Cancel();
            m_Ended = true;
            Fail(kURLErrorTimedOut, m_HeadDelivered ? "the answer stopped" : "no answer in time");
            return false;
        }
        if (transfer.cancelled)
        {
            m_Ended = true;
            return false;
        }
        // The event is moved out so that the delegate runs without the lock; the engine can go on
        // posting meanwhile, and the delegate may call Cancel.
        event = std::move(transfer.events.front());
        transfer.events.pop_front();
    }
    switch (event.kind)
    {
    case TransferEvent::Response:
        m_HeadDelivered = true;
        m_LastProgress = std::chrono::steady_clock::now();
        m_Delegate->DidReceiveResponse(*this, event.response);
        break;
    case TransferEvent::Data:
        m_LastProgress = std::chrono::steady_clock::now();
        m_Delegate->DidReceiveData(*this, event.bytes.data(), event.bytes.size());
        // fetch_sub returns the old count, so the size is taken off once more to get the new one:
        // 4300000 less 200000 leaves 4100000, under the half of 4194304. Above that the flag is
        // left standing for a later piece, and the exchange sends one Resume for each time it was
        // raised.
        if (transfer.undeliveredBytes.fetch_sub(event.bytes.size()) - event.bytes.size() <= kMaxUndeliveredBytes / 2 &&
            transfer.paused.exchange(false))
            TransferEngine::Get().Resume(m_Transfer);
        break;
    case TransferEvent::BodySent:
        m_Delegate->DidSendBodyData(*this, event.bytesWritten, event.totalBytesWritten, event.totalBytesExpected);
        break;
    case TransferEvent::HeldResponse:
        // After a restart the same queue brings the events of the new transfer, so the connection
        // goes on; the other outcomes end it.
        if (HandleHeldResponse(event.response, event.bytes) != HeldResponseOutcome::Restarted)
            m_Ended = true;
        break;
    case TransferEvent::Finished:
        m_Ended = true;
        m_Delegate->DidFinishLoading(*this);
        break;
    case TransferEvent::Failed:
        m_Ended = true;
        m_Delegate->DidFailWithError(*this, event.error);
        break;
    }
    return !m_Ended;
}

// Decides what becomes of a redirect or a challenge once its transfer is over. It sends a new
// request, fails, or falls through to the end, where the held response is delivered like an
// ordinary one. The fall-through serves a delegate that declines and an address that cannot be
// resolved.
URLConnection::HeldResponseOutcome URLConnection::HandleHeldResponse(const URLResponse& response,
                                                                     std::vector<uint8_t>& body)
{
    if (response.statusCode == 401)
    {
        AuthenticationChallenge challenge;
        ReadChallenge(*FindHeaderField(response.headers, "WWW-Authenticate"), challenge);
        // Counts the credentials already tried on this connection: 0 at the first challenge, 1
        // when the first answer drew another 401. The delegate can use it to stop offering what
        // was refused.
        challenge.previousFailureCount = m_Challenges;
        challenge.failureResponse = response;
        const ChallengeAnswer answer = m_Delegate->WillSendRequestForAuthenticationChallenge(*this, challenge);
        // The delegate may have cancelled during the call; nothing may be sent or reported after
        // that.
        if (IsCancelled())
            return HeldResponseOutcome::Ended;
        if (answer.disposition == ChallengeDisposition::UseCredential)
        {
            ++m_Challenges;
            m_Transfer->useCredential = true;
            m_Transfer->user = answer.user;
            m_Transfer->password = answer.password;
            Start();
            return HeldResponseOutcome::Restarted;
        }
        if (answer.disposition == ChallengeDisposition::Cancel)
        {
            Fail(kURLErrorUserCancelledAuthentication, "cancelled");
            return HeldResponseOutcome::Ended;
        }
    }
    else if (const std::string* location = FindHeaderField(response.headers, "Location"))
    {
        // Counted before the test, so 16 redirects pass and the 17th fails. The count also makes
        // Start limit the next transfer to web addresses.
        if (++m_Redirects > kMaxRedirects)
        {
            Fail(kURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
            return HeldResponseOutcome::Ended;
        }
        URLRequest next = m_Request;
        // A relative Location is resolved against the address that answered, not against the first
        // one asked for.
        next.url = ResolveURL(response.url, *location);
        if (!next.url.empty())
        {
            // A 303 always switches to GET without a body, 301 and 302 do so only for a POST. A
            // PUT answered with 302 stays a PUT and keeps its body, and 307 and 308 change
            // neither.
            if (response.statusCode == 303 ||
                ((response.statusCode == 301 || response.statusCode == 302) && m_Request.method == "POST"))
            {
                next.method = "GET";
                next.body.clear();
            }
            std::optional<URLRequest> followed = m_Delegate->WillSendRequest(*this, next, response);
            if (IsCancelled())
                return HeldResponseOutcome::Ended;
            if (followed)
            {
                // The delegate may have altered the request. Keeping its version makes the next
                // redirect and the time limits go by what was really sent.
                m_Request = std::move(*followed);
                // A user and password given for one address must not go to the address it
                // redirects to; that one has to send its own challenge.
                m_Transfer->useCredential = false;
                Start();
                return HeldResponseOutcome::Restarted;
            }
        }
    }
    m_Delegate->DidReceiveResponse(*this, response);
    // A body that was dropped for its size arrives empty here, so the delegate gets the response
    // and the end with no data between. Each call may cancel, hence the repeated checks.
    if (!IsCancelled() && !body.empty())
        m_Delegate->DidReceiveData(*this, body.data(), body.size());
    if (!IsCancelled())
        m_Delegate->DidFinishLoading(*this);
    return HeldResponseOutcome::Delivered;
}

namespace
{
// Gathers the outcome of a connection in memory for SendSynchronousRequest, which reads the fields
// once Run has returned.
class CollectingDelegate : public URLConnectionDelegate
{
public:
    void DidReceiveResponse(URLConnection&, const URLResponse& received) override
    {
        response = received;
        body.clear();
    }
    void DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length) override
    {
        body.insert(body.end(), bytes, bytes + length);
    }
    void DidFailWithError(URLConnection&, const URLError& failure) override { error = failure; }

    std::optional<URLResponse> response;
    std::vector<uint8_t> body;
    std::optional<URLError> error;
};
} // namespace

// Runs the whole connection on the calling thread. A failure returns nullopt and discards the
// partial body, though response is still set if a head had arrived. A success without content
// returns an empty vector, so the two can be told apart.
std::optional<std::vector<uint8_t>> URLConnection::SendSynchronousRequest(const URLRequest& request,
                                                                          std::optional<URLResponse>& response,
                                                                          std::optional<URLError>& error)
{
    auto delegate = std::make_shared<CollectingDelegate>();
    URLConnection connection(request, delegate);
    connection.Run();
    response = delegate->response;
    error = delegate->error;
    if (error)
        return std::nullopt;
    return std::move(delegate->body);
}
} // namespace http
