// The scripted update server (update_server.py) as a test starts it: on
// 127.0.0.1 at a free port, gone with the object. Started with fork and exec
// of its own (no toolkit process class: a thread sanitizer build refuses
// threads in a forked child).
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/started_program.h"

namespace plenova::testing {

class TUpdateServer {
  public:
    // log: a file the server appends each request's path to; with a
    // certificate and its key the server speaks HTTPS.
    explicit TUpdateServer(const std::string& log, const std::string& certificate = {},
                           const std::string& key = {})
        : FLog(log), FScheme(certificate.empty() ? "http" : "https") {
        std::vector<std::string> argv = {"python3", UPDATE_SERVER_SCRIPT, log};
        if (!certificate.empty()) argv.insert(argv.end(), {certificate, key});
        int port[2];
        if (::pipe(port) != 0) return;
        FServer = StartProgram(argv, port[1]);
        ::close(port[1]);
        std::string line;
        char c = 0;
        while (::read(port[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(port[0]);
        FPort = line.empty() ? 0 : std::stoi(line);
    }
    ~TUpdateServer() { StopProgram(FServer); }
    TUpdateServer(const TUpdateServer&) = delete;
    TUpdateServer& operator=(const TUpdateServer&) = delete;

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
    pid_t FServer = 0;
    int FPort = 0;
};

}  // namespace plenova::testing
