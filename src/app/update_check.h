// One request to the update server, asynchronous on the thread the check
// lives in (the window keeps it on a thread of its own): the system proxy, at most five redirects and never to a
// less safe scheme (nor to any but http and https), only a 2xx answer, at most 64 KiB in at most 30
// s. Nothing it receives is run or downloaded beyond that answer.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <string>

#include "app/update_answer.h"

namespace plenova {

struct TUpdateCheckLimits {
    std::chrono::milliseconds whole{30000};  // the whole transfer, redirects included
    qint64 maxBytes = 64 * 1024;
    int maxRedirects = 5;
};

struct TUpdateCheckResult {
    bool interactive = false;
    std::string error;  // empty when an answer came
    TUpdateAnswer answer;
};

class TUpdateCheck : public QObject {
    Q_OBJECT
  public:
    explicit TUpdateCheck(QObject* parent = nullptr, TUpdateCheckLimits limits = {});
    ~TUpdateCheck() override;

    // Sends the request; a request still running is given up first (its
    // result never comes). The interactive flag comes back with the result.
    void Start(const std::string& address, bool interactive);
    bool Running() const { return FReply != nullptr; }

  signals:
    void Finished(const plenova::TUpdateCheckResult& result);

  private:
    std::string TooLarge() const;
    void Read();
    void Fail(const std::string& error);
    void Done();

    TUpdateCheckLimits FLimits;
    QNetworkAccessManager* FManager;
    QPointer<QNetworkReply> FReply;
    QByteArray FBody;
    QTimer* FDeadline;  // a child: it moves with the check to another thread
    bool FInteractive = false;
    std::string FError;
};

}  // namespace plenova

Q_DECLARE_METATYPE(plenova::TUpdateCheckResult)
