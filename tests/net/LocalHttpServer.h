#pragma once
// A small HTTP server on 127.0.0.1 for download tests: every connection gets the same answer
// (or none at all), and the requests it received are kept.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class LocalHttpServer : public QObject {
public:
    enum class Behaviour {
        Answer,       // send Answer, then close
        NeverAnswer,  // read the request and keep the connection open, silent
        Flood,        // send Answer, then keep sending body bytes until the client goes away
    };

    LocalHttpServer();

    // An answer with the given content type (none when empty) and body; Content-Length is the
    // body's size unless `announced` is given (-2: no Content-Length header).
    static QByteArray Response(const QByteArray& contentType, const QByteArray& body, qint64 announced = -1);

    QByteArray Answer;
    Behaviour Mode = Behaviour::Answer;
    QList<QByteArray> Requests;

    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString& path) const;

private:
    QTcpServer m_server;
};
