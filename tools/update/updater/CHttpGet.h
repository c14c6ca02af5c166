#pragma once
// Fetches one URL into one file, on the calling thread (which needs no event loop of its own):
// no cache, "Accept: */*", the system's proxy, redirects within the same scheme only (an https
// address never falls back to http). Progress is reported after each block of at most 16,384
// bytes; an abort flag stops the transfer between blocks, and the partial file is then deleted.
// Nothing longer than the caller's limit is taken: a server that announces more is not read, and
// one that sends more is cut off at the limit.
#include <QString>

#include <atomic>
#include <functional>

class CHttpGet {
public:
    struct Progress {
        qint64 contentLength = 0; // 0 when the server gives none
        qint64 bytesRead = 0;
    };

    explicit CHttpGet(const std::atomic<bool>& abort) : m_abort(abort) {}
    virtual ~CHttpGet() = default;

    // progressChanged runs after every block. False when stopped by the abort flag, when the
    // answer is longer than maxBytes (TooLarge), or when the address, the connection, the
    // server's answer (not 2xx), the file or a read failed; the partial file is then deleted.
    bool Download(Progress& progress, const QString& url, const QString& localFile, qint64 maxBytes,
                  const std::function<void(const Progress&)>& progressChanged);
    // Whether the last download failed for its length.
    bool TooLarge() const { return m_bTooLarge; }

private:
    const std::atomic<bool>& m_abort;
    bool m_bTooLarge = false;
};
