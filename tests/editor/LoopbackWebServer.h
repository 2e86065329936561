#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

/** A key and a self-signed certificate for 127.0.0.1, made afresh for the test run, with the
    certificate also in a PEM file that a client can be told to trust. */
class LoopbackIdentity
{
public:
    LoopbackIdentity();
    ~LoopbackIdentity();

    void* key() const { return privateKey; }
    void* certificate() const { return x509; }
    juce::File pemFile() const { return file.getFile(); }

private:
    void* privateKey = nullptr;
    void* x509 = nullptr;
    juce::TemporaryFile file { ".pem" };

    JUCE_DECLARE_NON_COPYABLE (LoopbackIdentity)
};

/** A small web server on 127.0.0.1 that answers each path with a fixed reply: HTTPS with the given
    identity, or plain HTTP without one. */
class LoopbackWebServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        juce::String location;
        int delayMs = 0; // after the request, before anything is sent
    };

    using Replies = std::map<juce::String, Reply>;

    /** `handshakeDelayMs` passes between accepting a connection and taking part in the handshake. */
    LoopbackWebServer (Replies replies, const LoopbackIdentity* identity, int handshakeDelayMs = 0);
    ~LoopbackWebServer() override;

    bool isListening() const { return listening; }
    juce::String url() const;

    /** The paths asked for, in order, by clients that completed the handshake. */
    juce::StringArray requestedPaths() const;
    int connections() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    void answer (const std::function<int (char*, int)>& read, const std::function<void (const std::string&)>& write);
    void waitUnlessStopped (int ms);
    void record (const juce::String& path);

    Replies replies;
    void* context = nullptr;
    int handshakeDelay = 0;
    juce::StreamingSocket listener;
    bool listening = false;
    mutable std::mutex lock;
    juce::StringArray paths;
    int accepted = 0;
};
