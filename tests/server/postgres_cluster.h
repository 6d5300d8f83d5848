#pragma once
// A PostgreSQL server of the test's own: initdb and pg_ctl in a temporary folder, on a free
// loopback port, stopped and removed afterwards. PostgreSQL refuses to run as root, so under root
// (as in CI) the cluster belongs to the unprivileged user "nobody". Not available (with the reason)
// where PostgreSQL is not installed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/unused_port.h"

namespace starhop::testing {

class PostgresCluster {
public:
    PostgresCluster() : port_(engine::testing::UnusedLoopbackPort()) {
        const std::filesystem::path bin = FindBin();
        if (bin.empty()) {
            whyNot_ =
                "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin): scripts/install-deps.sh "
                "installs postgresql-15";
            return;
        }
        data_ = folder_.path() / "cluster";
        std::filesystem::create_directories(data_);
        std::string as;
        if (::geteuid() == 0) {
            // The temporary folder and the cluster's folder must be the unprivileged user's to enter.
            (void)Run("chmod 755 '" + folder_.path().string() + "' && chown nobody '" + data_.string() + "'");
            as = "runuser -u nobody -- ";
        }
        ctl_ = as + "'" + (bin / "pg_ctl").string() + "'";
        const std::string log = (data_ / "server.log").string();
        if (Run(as + "'" + (bin / "initdb").string() + "' -D '" + data_.string() +
                "' -U starhop --auth=trust -E UTF8 --no-sync >/dev/null 2>&1") != 0) {
            whyNot_ = "initdb failed in " + data_.string();
            return;
        }
        if (Run(ctl_ + " -D '" + data_.string() + "' -l '" + log + "' -w -o \"-p " + std::to_string(port_) + " -k '" +
                data_.string() + "' -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null 2>&1") != 0) {
            whyNot_ = "pg_ctl could not start the server (see " + log + ")";
            return;
        }
        started_ = true;
    }
    ~PostgresCluster() {
        if (started_) (void)Run(ctl_ + " -D '" + data_.string() + "' -m immediate stop >/dev/null 2>&1");
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    [[nodiscard]] bool available() const { return started_; }
    [[nodiscard]] const std::string& whyNot() const { return whyNot_; }
    [[nodiscard]] std::string address() const {
        return "postgresql://starhop@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }

private:
    static int Run(const std::string& command) { return std::system(command.c_str()); }
    static std::filesystem::path FindBin() {
        std::error_code ec;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            if (std::filesystem::exists(version.path() / "bin" / "initdb")) return version.path() / "bin";
        }
        return {};
    }

    engine::testing::TempFolder folder_;
    std::filesystem::path data_;
    std::string ctl_;
    int port_;
    bool started_ = false;
    std::string whyNot_;
};

}  // namespace starhop::testing
