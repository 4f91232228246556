#pragma once
// The internet transfer control of the main window: fetches the whole resource at an address synchronously
// as bytes, and says whether it is still busy with an earlier request. A fetch never takes longer than the
// control's time-out; HTTPS addresses are fetched with the certificate checks of the platform.

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

class Inet : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    // True while a fetch runs (window events are pumped meanwhile, so another caller may ask).
    bool StillExecuting() const { return busy_; }

    // The resource's bytes. On failure (no answer, an error status, the time-out, a busy control) `ok` is
    // false and `errorText` says why; the result is then empty.
    QByteArray OpenURL(const QString& address, bool* ok = nullptr, QString* errorText = nullptr);

    // The longest a fetch may take, in milliseconds.
    void SetRequestTimeout(int ms) { timeoutMs_ = ms; }
    int RequestTimeout() const { return timeoutMs_; }

private:
    QNetworkAccessManager* manager_;
    bool busy_ = false;
    int timeoutMs_ = kDefaultTimeoutMs;
};
