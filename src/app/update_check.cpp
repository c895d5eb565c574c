/*
 * Fetches the update answer with one GET at a time and reports the outcome through a signal. Start
 * arms the deadline, Read gathers the body as it arrives, and Done sorts the result into an error
 * or a parsed answer. A timeout or an oversized body goes through Fail, which aborts the reply and
 * so leads to Done as well. FReply marks the running request.
 */
#include "app/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

TUpdateCheck::TUpdateCheck(QObject* parent, TUpdateCheckLimits limits)
    : QObject(parent),
      FLimits(limits),
      FManager(new QNetworkAccessManager(this)),
      FDeadline(new QTimer(this)) {
    // This setting holds for the whole application, not just for this manager.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    FDeadline->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this, [this] {
        Fail("no answer within " +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(FLimits.whole).count()) +
             " seconds");
    });
}

TUpdateCheck::~TUpdateCheck() {
    // abort() emits finished at once; without the disconnect, Done would run on an object being
    // destroyed.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TUpdateCheck::Start(const std::string& address, bool interactive) {
    // Disconnected first, so that the abort does not reach Done and report the old request; Done's
    // deleteLater is therefore made up for here.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
    FInteractive = interactive;
    FBody.clear();
    FError.clear();
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(FLimits.maxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Plenova/" PLENOVA_VERSION));
    FReply = FManager->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &TUpdateCheck::Read);
    connect(FReply, &QNetworkReply::finished, this, &TUpdateCheck::Done);
    // Starting a timer that already runs restarts it, so a new request gets the full time.
    FDeadline->start(FLimits.whole);
}

std::string TUpdateCheck::TooLarge() const {
    return "the answer is larger than " + std::to_string(FLimits.maxBytes / 1024) + " KiB";
}

void TUpdateCheck::Read() {
    if (!FReply) return;
    FBody += FReply->readAll();
    // Exactly maxBytes still passes.
    if (FBody.size() > FLimits.maxBytes) Fail(TooLarge());
}

// Ends the request with the first error seen; finished follows the abort.
void TUpdateCheck::Fail(const std::string& error) {
    // Keeps the first error. It must be stored before the abort, because Done runs inside that
    // call and reads it.
    if (!FReply || !FError.empty()) return;
    FError = error;
    FReply->abort();
}

void TUpdateCheck::Done() {
    QNetworkReply* reply = FReply;
    if (!reply) return;
    FDeadline->stop();
    // Cleared before the signal, so that a slot sees Running() as false and may call Start.
    FReply = nullptr;
    reply->deleteLater();
    TUpdateCheckResult result;
    result.interactive = FInteractive;
    if (FError.empty()) FBody += reply->readAll();
    // Set directly, since Fail does nothing once FReply is null.
    if (FError.empty() && FBody.size() > FLimits.maxBytes) FError = TooLarge();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError failure = reply->error();
    // Tested before the status code, which would otherwise report a refused redirect as a plain
    // "HTTP 302".
    const bool redirectRefused = failure == QNetworkReply::TooManyRedirectsError ||
                                 failure == QNetworkReply::InsecureRedirectError;
    if (!FError.empty()) {
        result.error = FError;
    } else if (redirectRefused) {
        result.error = reply->errorString().toStdString();
    } else if (code != 0 && (code < 200 || code > 299)) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.error = "HTTP " + std::to_string(code) +
                       (reason.isEmpty() ? std::string() : " " + reason.toStdString());
    } else if (failure != QNetworkReply::NoError) {
        result.error = reply->errorString().toStdString();
    } else {
        result.answer = ParseUpdateAnswer(std::string_view(FBody.constData(), FBody.size()));
    }
    FBody.clear();
    emit Finished(result);
}

}  // namespace plenova
