/*
 * Runs a web server for tests on its own thread, over HTTPS with a certificate made on the spot or
 * over plain HTTP without one. The thread takes one connection at a time: it waits out the
 * handshake delay, does the TLS handshake if there is a context, reads the request, records its
 * path and sends the reply stored for it. One mutex guards the path list and the connection count,
 * which the test's thread reads; the replies and the context are set before the thread starts.
 */
#include "tests/editor/LoopbackWebServer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <sys/socket.h>

namespace
{
constexpr int socketTimeoutSeconds = 5;

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is also freed here.
void addExtension (X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb (&context);
    X509V3_set_ctx (&context, certificate, certificate, nullptr, nullptr, 0);

    if (auto* extension = X509V3_EXT_conf_nid (nullptr, &context, nid, value))
    {
        X509_add_ext (certificate, extension, -1);
        X509_EXTENSION_free (extension);
    }
}

// Reads up to the blank line that ends the headers, or until a read yields nothing or 8192 bytes
// are reached, then parses whatever came. "GET /a?b=1 HTTP/1.1" gives "/a?b=1": the query stays in
// the path, and an empty request gives an empty path.
juce::String readRequestPath (const std::function<int (char*, int)>& read)
{
    std::string request;

    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 8192)
    {
        char buffer[512];
        const auto bytesRead = read (buffer, sizeof (buffer));

        if (bytesRead <= 0)
            break;

        request.append (buffer, static_cast<size_t> (bytesRead));
    }

    const auto firstLine = juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false);
    return firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
}
} // namespace

LoopbackIdentity::LoopbackIdentity()
{
    auto* key = EVP_EC_gen ("P-256");
    auto* certificate = X509_new();
    privateKey = key;
    x509 = certificate;

    // Versions count from zero: 2 means X.509 v3, which the extensions below need.
    X509_set_version (certificate, 2);
    ASN1_INTEGER_set (X509_get_serialNumber (certificate), static_cast<long> (juce::Random::getSystemRandom().nextInt (1 << 30)));
    X509_gmtime_adj (X509_getm_notBefore (certificate), -3600);
    X509_gmtime_adj (X509_getm_notAfter (certificate), 24 * 3600);
    X509_set_pubkey (certificate, key);

    auto* name = X509_get_subject_name (certificate);
    X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> ("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name (certificate, name);
    addExtension (certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension (certificate, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last, since the signature covers the fields and extensions set above.
    X509_sign (certificate, key, EVP_sha256());

    auto* pem = BIO_new (BIO_s_mem());
    PEM_write_bio_X509 (pem, certificate);
    char* text = nullptr;
    // The text points into the BIO's own memory, so the file is written before the BIO is freed.
    const auto length = BIO_get_mem_data (pem, &text);
    file.getFile().replaceWithData (text, static_cast<size_t> (length));
    BIO_free (pem);
}

LoopbackIdentity::~LoopbackIdentity()
{
    X509_free (static_cast<X509*> (x509));
    EVP_PKEY_free (static_cast<EVP_PKEY*> (privateKey));
}

LoopbackWebServer::LoopbackWebServer (Replies repliesToUse, const LoopbackIdentity* identity, int handshakeDelayMs) :
    juce::Thread ("loopback web server"), replies (std::move (repliesToUse)), handshakeDelay (handshakeDelayMs)
{
    // A client that gives up mid-answer must not end the test program.
    std::signal (SIGPIPE, SIG_IGN);

    if (identity != nullptr)
    {
        auto* sslContext = SSL_CTX_new (TLS_server_method());
        context = sslContext;
        SSL_CTX_use_certificate (sslContext, static_cast<X509*> (identity->certificate()));
        SSL_CTX_use_PrivateKey (sslContext, static_cast<EVP_PKEY*> (identity->key()));
    }

    // Port 0 lets the system pick a free port, which url() reads back. The thread starts last
    // because run() uses the listener and the context without a lock.
    listening = listener.createListener (0, "127.0.0.1");
    startThread();
}

LoopbackWebServer::~LoopbackWebServer()
{
    // The thread must have ended before its context is freed. A socket call can block it until the
    // five-second timeout, hence the long limit.
    signalThreadShouldExit();
    stopThread (20000);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

juce::String LoopbackWebServer::url() const
{
    return (context != nullptr ? "https" : "http") + juce::String ("://127.0.0.1:") + juce::String (listener.getBoundPort());
}

juce::StringArray LoopbackWebServer::requestedPaths() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return paths;
}

int LoopbackWebServer::connections() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return accepted;
}

void LoopbackWebServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        if (const std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            serve (*client);
    }
}

void LoopbackWebServer::serve (juce::StreamingSocket& client)
{
    {
        // Counted before the handshake, so a client that rejects the certificate raises
        // connections() but leaves no path.
        const std::lock_guard<std::mutex> guard (lock);
        ++accepted;
    }

    const auto socket = client.getRawSocketHandle();
    const timeval timeout { socketTimeoutSeconds, 0 };
    setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    setsockopt (socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

    waitUnlessStopped (handshakeDelay);

    if (threadShouldExit())
        return;

    if (context == nullptr)
    {
        answer ([&] (char* buffer, int size)
                { return client.read (buffer, size, false); },
                [&] (const std::string& bytes)
                { client.write (bytes.data(), static_cast<int> (bytes.size())); });
        return;
    }

    auto* ssl = SSL_new (static_cast<SSL_CTX*> (context));
    SSL_set_fd (ssl, socket);

    if (SSL_accept (ssl) == 1)
    {
        answer ([ssl] (char* buffer, int size)
                { return SSL_read (ssl, buffer, size); },
                [ssl] (const std::string& bytes)
                { SSL_write (ssl, bytes.data(), static_cast<int> (bytes.size())); });
        SSL_shutdown (ssl);
    }

    // SSL_set_fd leaves the socket to the client object, so only the TLS state is freed here.
    // Errors of a failed handshake would otherwise stay in this thread's queue for the next
    // connection.
    SSL_free (ssl);
    ERR_clear_error();
}

void LoopbackWebServer::answer (const std::function<int (char*, int)>& read, const std::function<void (const std::string&)>& write)
{
    const auto path = readRequestPath (read);
    // Recorded before the delay, so a test can see that a request arrived while its reply is still
    // held back.
    record (path);

    const auto found = replies.find (path);
    const auto reply = found != replies.end() ? found->second : Reply { 404, {}, {}, 0 };
    waitUnlessStopped (reply.delayMs);

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " Reply\r\n"
         << "Content-Type: text/plain\r\n"
         << "Content-Length: " << static_cast<int> (reply.body.size()) << "\r\n"
         << "Connection: close\r\n";

    if (reply.location.isNotEmpty())
        head << "Location: " << reply.location << "\r\n";

    if (! threadShouldExit())
        write (head.toStdString() + "\r\n" + reply.body);
}

void LoopbackWebServer::waitUnlessStopped (int ms)
{
    // Steps of 10 ms let a stop cut the wait short; 25 takes three steps, about 30 ms, and 0
    // returns at once.
    for (auto waited = 0; waited < ms && ! threadShouldExit(); waited += 10)
        juce::Thread::sleep (10);
}

void LoopbackWebServer::record (const juce::String& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    paths.add (path);
}
