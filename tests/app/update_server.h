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
    // log: a file the server appends each request's path to.
    explicit TUpdateServer(const std::string& log) : FLog(log) {
        FProcess.start(QStringLiteral("python3"),
                       {QStringLiteral(UPDATE_SERVER_SCRIPT), QString::fromStdString(log)});
        if (FProcess.waitForReadyRead(10000)) FPort = FProcess.readLine().trimmed().toInt();
    }
    ~TUpdateServer() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    bool Started() const { return FPort > 0; }
    // The base address of one of the server's answers ("newer", "hang", ...).
    std::string Base(const std::string& answer) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + "/" + answer + "/";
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
    QProcess FProcess;
    int FPort = 0;
};

}  // namespace plenova::testing
