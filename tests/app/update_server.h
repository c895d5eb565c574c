// The scripted update server (update_server.py) as a test starts it: on
// 127.0.0.1 at a free port, gone with the object.
#pragma once

#include <QProcess>
#include <QString>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plenova::testing {

class TUpdateServer {
  public:
    // log: a file the server appends each request's path to; with a
    // certificate and its key the server speaks HTTPS.
    explicit TUpdateServer(const std::string& log, const std::string& certificate = {},
                           const std::string& key = {})
        : FLog(log), FScheme(certificate.empty() ? "http" : "https") {
        QStringList arguments = {QStringLiteral(UPDATE_SERVER_SCRIPT), QString::fromStdString(log)};
        if (!certificate.empty())
            arguments << QString::fromStdString(certificate) << QString::fromStdString(key);
        FProcess.start(QStringLiteral("python3"), arguments);
        if (FProcess.waitForReadyRead(10000)) FPort = FProcess.readLine().trimmed().toInt();
    }
    ~TUpdateServer() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    bool Started() const { return FPort > 0; }
    // The base address of one of the server's answers ("newer", "hang", ...).
    std::string Base(const std::string& answer) const {
        return FScheme + "://127.0.0.1:" + std::to_string(FPort) + "/" + answer + "/";
    }
    // The paths asked so far.
    std::vector<std::string> Requests() const {
        std::ifstream in(FLog);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    std::string FLog;
    std::string FScheme;
    QProcess FProcess;
    int FPort = 0;
};

}  // namespace plenova::testing
