#pragma once
// Fetches one URL into one file, on the calling thread (which needs no event loop of its own):
// no cache, "Accept: */*", the system's proxy, redirects within the same scheme only (an https
// address never falls back to http). Progress is reported after each block of at most 16,384
// bytes; an abort flag stops the transfer between blocks, and the partial file is then deleted. The
// file is written beside its place and renamed into it only once the disk took every byte.
// Nothing longer than the caller's limit is taken: a server that announces more is not read, and
// one that sends more is cut off at the limit. The update program's downloads and the client's
// update check (through the download module) both fetch through it.
#include <QString>

#include <atomic>
#include <functional>

class CHttpGet {
public:
    struct Progress {
        qint64 contentLength = 0; // 0 when the server gives none
        qint64 bytesRead = 0;
    };

    // How a download ended; anything but Done deleted the partial file.
    enum class Result {
        Done,
        Aborted,  // the abort flag was set
        TooLarge, // the answer was, or was announced as, longer than the limit
        Failed,   // the address, the connection, the server's answer (not 2xx), the file or a read
    };

    explicit CHttpGet(const std::atomic<bool>& abort) : m_abort(abort) {}

    // progressChanged (may be empty) runs after every block.
    Result Download(Progress& progress, const QString& url, const QString& localFile, qint64 maxBytes,
                    const std::function<void(const Progress&)>& progressChanged = {});
    // Why the file of the last download could not be written, in the system's words; empty when
    // it was or when the download failed for another cause.
    const QString& GetLastError() const { return m_strError; }

private:
    const std::atomic<bool>& m_abort;
    QString m_strError;
};
