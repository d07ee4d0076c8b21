#pragma once

// A PostgreSQL server of its own for the tests and benchmarks of the shared
// history: a fresh cluster (initdb) in a temporary folder, listening on
// 127.0.0.1 at a free port and on a socket in that folder, stopped and removed
// at the end. The superuser "vqx" has a password (scram-sha-256 over TCP);
// the programs under test find it in a password file of the folder, named by
// PGPASSFILE as a user's ~/.pgpass would be. initdb refuses to run as root:
// run as root, the cluster belongs to the system user "postgres".
//
// No GoogleTest here: the benchmarks share it.

#include <glob.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PostgresServer {
public:
  static constexpr const char* kUser = "vqx";
  static constexpr const char* kPassword = "gauge-shop-7";

  // `durable`: the server flushes its commits to the disk as a shop's does
  // (the benchmarks). Tests turn that off: a server killed by the test loses
  // nothing that way (the commits are written, only not flushed), and it
  // restarts faster.
  explicit PostgresServer(bool durable = true) : durable_(durable) {}
  ~PostgresServer() {
    Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // The folder of the server's programs (initdb, pg_ctl), empty when none is
  // installed: the only reason a test may skip.
  static std::filesystem::path Programs() {
    glob_t found{};
    std::vector<std::filesystem::path> folders;
    if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
      for (std::size_t i = 0; i < found.gl_pathc; ++i) folders.push_back(std::filesystem::path(found.gl_pathv[i]).parent_path());
    }
    ::globfree(&found);
    if (folders.empty()) return {};
    // The newest version: "15" before "9.6" would sort wrong as text.
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
      return std::stod(a.parent_path().filename().string()) < std::stod(b.parent_path().filename().string());
    });
    return folders.back();
  }

  // Why the server cannot be started on this machine at all (no programs,
  // root without the user "postgres"); empty when it can.
  static std::string Unavailable() {
    if (Programs().empty()) return "the PostgreSQL server programs are not installed (Debian: postgresql)";
    if (::geteuid() == 0 && !::getpwnam("postgres")) return "running as root without the system user \"postgres\"";
    return {};
  }

  // Makes the cluster and starts it; false with the reason (and the server's log).
  bool Start(std::string& error) {
    if (folder_.empty() && !Make(error)) return false;
    return Run("pg_ctl", "-D " + Quoted(folder_ / "data") + " -l " + Quoted(folder_ / "server.log") +
                             " -w -t 30 -o " + Quoted("-p " + std::to_string(port_) + " -k " + folder_.string() +
                                                      " -c listen_addresses=127.0.0.1" +
                                                      (durable_ ? "" : " -c fsync=off")) + " start",
               error);
  }

  // Stops it at once, as a pulled network cable or a crash would.
  void Stop() {
    if (!running_) return;
    std::string ignored;
    Run("pg_ctl", "-D " + Quoted(folder_ / "data") + " -m immediate -w stop", ignored);
  }

  int Port() const { return port_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string PasswordFile() const { return (folder_ / "pgpass").string(); }
  // The address of database `db` as a shop writes it into HISTORYDB.
  std::string Address(const std::string& db) const {
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + db;
  }

  // Runs `sql` on database `db` as the superuser; false with the reason. The
  // first column of each row of the last result goes to `rows`.
  bool Sql(const std::string& db, const std::string& sql, std::string& error,
           std::vector<std::string>* rows = nullptr) const {
    const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + kUser +
                                 " password=" + kPassword + " dbname=" + db + " connect_timeout=5";
    PGconn* c = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      if (ok && rows) {
        rows->clear();
        for (int i = 0; i < PQntuples(r); ++i) rows->push_back(PQgetvalue(r, i, 0));
      }
      PQclear(r);
    }
    if (!ok) error = PQerrorMessage(c);
    PQfinish(c);
    return ok;
  }

  // A new, empty database; with `icuLocale` one that sorts text by that
  // locale, as a server set up in a shop's language does.
  bool CreateDatabase(const std::string& db, std::string& error, const std::string& icuLocale = {}) const {
    const std::string locale =
        icuLocale.empty() ? "" : " LOCALE_PROVIDER icu ICU_LOCALE '" + icuLocale + "' LOCALE 'C' TEMPLATE template0";
    return Sql("postgres", "CREATE DATABASE \"" + db + "\"" + locale, error);
  }

private:
  static std::string Quoted(const std::filesystem::path& p) { return Quoted(p.string()); }
  static std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
  }

  // One of the server's programs, as the owner of the cluster; its output goes to error.
  bool Run(const std::string& program, const std::string& arguments, std::string& error) {
    const std::string as = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    const std::string output = (folder_ / "command.log").string();
    const std::string command = as + Quoted(Programs() / program) + " " + arguments + " >" + Quoted(output) + " 2>&1";
    const int status = std::system(command.c_str());
    const bool ok = status == 0;
    if (program == "pg_ctl") running_ = ok ? arguments.find(" start") != std::string::npos : running_;
    if (!ok) {
      std::ifstream in(output);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::ifstream log(folder_ / "server.log");
      std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      error = program + " failed (" + std::to_string(status) + "): " + text + logText;
    }
    return ok;
  }

  bool Make(std::string& error) {
    if (const std::string why = Unavailable(); !why.empty()) {
      error = why;
      return false;
    }
    char pattern[] = "/tmp/vqx_postgres_XXXXXX";
    if (!::mkdtemp(pattern)) {
      error = "no temporary folder";
      return false;
    }
    folder_ = pattern;
    port_ = FreePort();
    {
      std::ofstream password(folder_ / "password");
      password << kPassword << "\n";
      std::ofstream pass(folder_ / "pgpass");
      pass << "127.0.0.1:" << port_ << ":*:" << kUser << ":" << kPassword << "\n";
    }
    std::filesystem::permissions(folder_ / "pgpass", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (::geteuid() == 0) {
      const passwd* owner = ::getpwnam("postgres");
      if (::chown(folder_.c_str(), owner->pw_uid, owner->pw_gid) != 0 ||
          ::chown((folder_ / "password").c_str(), owner->pw_uid, owner->pw_gid) != 0) {
        error = "cannot give the temporary folder to the user postgres";
        return false;
      }
    }
    // -N: the cluster is thrown away after the run, so initdb need not wait for the disk.
    return Run("initdb", "-D " + Quoted(folder_ / "data") + " -U " + kUser + " --pwfile=" + Quoted(folder_ / "password") +
                             " --auth-local=trust --auth-host=scram-sha-256 --locale=C -E UTF8 -N",
               error);
  }

  bool durable_;
  std::filesystem::path folder_;
  int port_ = 0;
  bool running_ = false;
};
