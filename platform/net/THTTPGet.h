#pragma once
// THTTPGet: fetches one picture by HTTP/1.0 GET into the temp folder, without blocking the
// GUI thread, and reports on the GUI thread: OnDoneFile with the written file, or OnError.
//
//   downloader.SetFileName(tempDir);             // the folder the picture goes to
//   downloader.SetURL("http://host[:port]/path");
//   downloader.GetFile();                        // nothing while a download runs
//
// The answer must have a content type containing "image/" (any case, parameters aside). The file is named after
// it, its first "/" becoming "." and its parameters dropped ("image/jpeg; q=1" gives
// "image.jpeg"); a name that would not be a bare file name is refused. A server that does not
// answer within TimeoutMs, a header larger than MaxHeaderBytes, or a body larger than
// MaxBodyBytes fails the download; a body longer than its Content-Length is cut there.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTcpSocket;

class THTTPGet : public QObject {
    Q_OBJECT
public:
    // Whole download, from the connection to the last byte.
    static constexpr int TimeoutMs = 60'000;
    static constexpr qint64 MaxHeaderBytes = 64 * 1024;
    static constexpr qint64 MaxBodyBytes = 256ll * 1024 * 1024;
    static constexpr int DefaultPort = 80;

    explicit THTTPGet(QObject* parent = nullptr);
    ~THTTPGet() override;

    // The folder the picture is written into.
    void SetFileName(const QString& folder) { m_folder = folder; }
    QString FileName() const { return m_folder; }
    void SetURL(const QString& url) { m_url = url; }
    QString URL() const { return m_url; }

    // The time limit of one download, TimeoutMs unless changed.
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    void GetFile();
    bool Busy() const { return m_busy; }
    // Why the last download failed (empty after a success).
    QString LastError() const { return m_error; }

    // Host, port and path of an address: a leading "http://" (any case) is removed, the host
    // is the text before the first "/" with an optional ":port", the path the rest.
    struct TTarget {
        QString Host;
        quint16 Port = DefaultPort;
        QString Path;
        bool Valid = false;
    };
    static TTarget ParseAddress(const QString& url);

    // The file name a content type gives, or an empty string when it is not an image type
    // or would not be a bare name.
    static QString FileNameForContentType(const QByteArray& contentType);

signals:
    void OnDoneFile(const QString& fileName);
    void OnError();

private:
    void Connected();
    void ReadAvailable();
    void Finish(const QString& error);
    bool TakeHeader();
    void WriteBody(const QByteArray& bytes);

    QString m_folder;
    QString m_url;
    QString m_error;
    bool m_busy = false;
    bool m_headerDone = false;
    TTarget m_target;
    std::unique_ptr<QTcpSocket> m_socket;
    QTimer m_timeout;
    QByteArray m_header;
    QFile m_file;
    qint64 m_announced = -1;  // Content-Length, when given
    qint64 m_written = 0;
    int m_timeoutMs = TimeoutMs;
};
