/*
 * Performs one HTTPS request through libcurl's multi interface, so that another thread can
 * interrupt the wait. The blocking get() attaches a temporary easy handle to the long-lived multi
 * handle, then alternates between moving data and polling until the transfer ends, fails or is
 * cancelled. Meanwhile appendCapped collects the body up to a fixed limit. The response code is
 * read only after a usable end, so callers must check the status before using the body.
 */
#include "editor/UpdateCheckFetch.h"

#include <curl/curl.h>
#include <dlfcn.h>

namespace
{
constexpr int pollIntervalMs = 1000;

// An abandoned name lookup goes on in a thread of libcurl's own: libcurl must stay loaded after the
// plug-in that loaded it is gone, or that thread would return into unmapped code.
void keepLibcurlLoaded()
{
    static const auto pinned = []
    {
        Dl_info library {};

        if (dladdr (reinterpret_cast<void*> (&curl_easy_init), &library) == 0 || library.dli_fname == nullptr)
            return false;

        // RTLD_NOLOAD finds the copy already in memory and RTLD_NODELETE pins it; no second copy
        // is loaded.
        return dlopen (library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    juce::ignoreUnused (pinned);
}

size_t appendCapped (char* data, size_t size, size_t count, void* answerPointer)
{
    auto& answer = *static_cast<UpdateCheckFetch::Answer*> (answerPointer);
    const auto bytes = size * count;
    // Cannot wrap below zero, because each append takes no more than the room left. A chunk that
    // fits exactly is not a cut.
    const auto room = UpdateCheckFetch::maxAnswerBytes - answer.body.getSize();

    answer.body.append (data, juce::jmin (bytes, room));

    if (bytes <= room)
        return bytes;

    // Anything short of the whole chunk ends the transfer.
    answer.cut = true;
    return 0;
}

struct EasyHandle
{
    EasyHandle() :
        handle (curl_easy_init()) {}
    ~EasyHandle() { curl_easy_cleanup (handle); }
    CURL* handle;
};

// libcurl copies the strings but keeps the pointer to answer, which must therefore outlive the
// transfer.
void configure (CURL* easy, const juce::String& url, const juce::String& certificateAuthorities, FetchDeadlines deadlines,
                UpdateCheckFetch::Answer& answer)
{
    curl_easy_setopt (easy, CURLOPT_URL, url.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to HTTPS as well, so following one cannot fall back to plain HTTP.
    curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, UpdateCheckFetch::maxRedirects);
    curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (deadlines.connectionMs));
    curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, static_cast<long> (deadlines.totalMs));
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    // Lets cleanup return without waiting for a pending name lookup, which is why
    // keepLibcurlLoaded is needed.
    curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, appendCapped);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &answer);

    if (certificateAuthorities.isNotEmpty())
        curl_easy_setopt (easy, CURLOPT_CAINFO, certificateAuthorities.toRawUTF8());
}

// Whether the one transfer has ended, and how.
bool hasEnded (CURLM* multi, CURLcode& result)
{
    int queued = 0;

    while (auto* message = curl_multi_info_read (multi, &queued))
    {
        if (message->msg == CURLMSG_DONE)
        {
            result = message->data.result;
            return true;
        }
    }

    return false;
}
} // namespace

UpdateCheckFetch::UpdateCheckFetch (FetchDeadlines deadlinesToUse) :
    deadlines (deadlinesToUse)
{
    curl_global_init (CURL_GLOBAL_DEFAULT);
    keepLibcurlLoaded();
    multi = curl_multi_init();
}

UpdateCheckFetch::~UpdateCheckFetch()
{
    curl_multi_cleanup (static_cast<CURLM*> (multi));
}

UpdateCheckFetch::Answer UpdateCheckFetch::get (const juce::String& url, const juce::String& certificateAuthorities)
{
    Answer answer;
    auto* multiHandle = static_cast<CURLM*> (multi);
    // Declared after answer, so it is destroyed first, and its early-return cleanup needs no extra
    // code.
    const EasyHandle easy;

    if (multiHandle == nullptr || easy.handle == nullptr)
        return answer;

    configure (easy.handle, url, certificateAuthorities, deadlines, answer);

    if (curl_multi_add_handle (multiHandle, easy.handle) != CURLM_OK)
        return answer;

    auto result = CURLE_OK;
    auto ended = false;

    // The poll returns early when data moves or `cancel` wakes it.
    while (! cancelled.load())
    {
        int running = 0;

        if (curl_multi_perform (multiHandle, &running) != CURLM_OK)
            break;

        // Checked before polling; otherwise a finished transfer could wait out a whole poll
        // interval.
        if ((ended = hasEnded (multiHandle, result)))
            break;

        if (curl_multi_poll (multiHandle, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            break;
    }

    // Stopping at the size limit surfaces as a write error, yet the part received still counts as
    // an answer.
    const auto complete = ended && (result == CURLE_OK || (result == CURLE_WRITE_ERROR && answer.cut));

    if (complete && ! cancelled.load())
        curl_easy_getinfo (easy.handle, CURLINFO_RESPONSE_CODE, &answer.status);

    // The easy handle must leave the multi handle before its destructor frees it.
    curl_multi_remove_handle (multiHandle, easy.handle);
    return answer;
}

void UpdateCheckFetch::cancel()
{
    // The flag goes first so that the woken loop sees it. A wakeup sent just before the poll still
    // makes that poll return at once. Nothing here clears the flag, so later calls to get()
    // transfer nothing.
    cancelled.store (true);
    curl_multi_wakeup (static_cast<CURLM*> (multi));
}
