#include "core/Inet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

Inet::Inet(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

Inet::~Inet() = default;

QByteArray Inet::OpenURL(const QString& address, bool* ok, QString* errorText) {
    auto fail = [&](const QString& why) {
        if (ok) *ok = false;
        if (errorText) *errorText = why;
        return QByteArray();
    };
    if (busy_) return fail(QStringLiteral("Still executing last request"));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return fail(QStringLiteral("Invalid URL: ") + address);

    QNetworkRequest request(url);
    // Always the newest copy of the page, never one kept from an earlier start.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs_);

    busy_ = true;
    QNetworkReply* reply = manager_->get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The transfer time-out only counts silence; this bounds the whole fetch, a slow trickle included.
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs_);
    // Commands typed meanwhile wait: the fetch is synchronous for the person using the program.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    busy_ = false;

    const bool good = reply->error() == QNetworkReply::NoError;
    const QByteArray body = good ? reply->readAll() : QByteArray();
    const QString why = good ? QString() : reply->errorString();
    reply->deleteLater();
    if (!good) return fail(why);
    if (ok) *ok = true;
    if (errorText) errorText->clear();
    return body;
}
