#pragma once

// The shared history of a shop on a PostgreSQL server (libpq): the same
// records, filters and job catalogue as the gauge's own file, for all of the
// shop's gauges. The address is a connection string
// ("postgresql://user@host/db"); the password comes from the user's
// ~/.pgpass or PGPASSWORD, never from the address, so that it is never kept in
// a settings file. The program creates and migrates the schema itself (table
// history_schema holds its version).

#include <memory>
#include <string>
#include <vector>

#include "history/history.h"
#include "measure/job_catalogue.h"
#include "platform/file_status.h"

// Seconds a connection attempt waits for a server that does not answer.
inline constexpr int kHistoryServerTimeoutSeconds = 3;

// Whether `address` can name the shared history: a connection string libpq
// reads, without a password in it. The message says what is wrong.
FileStatus CheckHistoryServerAddress(const std::string& address);

class HistoryServer final : public HistoryStore {
public:
  // Connects to the server of `address` and brings its schema to this
  // program's version. Fails with the address, the host and the reason
  // (refused, no such host, wrong password, newer schema, ...).
  static FileStatus Connect(const std::string& address, std::unique_ptr<HistoryServer>& server);
  ~HistoryServer() override;
  HistoryServer(const HistoryServer&) = delete;
  HistoryServer& operator=(const HistoryServer&) = delete;

  // Stores the record unless the server has one of its uid already.
  FileStatus Record(HistoryRecord& record) override;
  FileStatus Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, long long offset = 0,
                   long long limit = -1) const override;
  FileStatus Count(const HistoryFilter& filter, long long& count) const override;
  FileStatus Values(const HistoryFilter& filter, HistoryValues& values) const override;
  std::string Name() const override { return address_; }

  // Stores `records` in their order in one transaction: all of them or, when
  // anything fails (the connection drops), none. Records the server holds
  // already (by uid) are left out; `stored` counts the new ones.
  FileStatus Send(const std::vector<HistoryRecord>& records, long long& stored);

  // The shop's job catalogue, in its order.
  FileStatus LoadJobs(std::vector<Job>& jobs) const;
  // Replaces the catalogue with `jobs`, in one transaction.
  FileStatus SaveJobs(const std::vector<Job>& jobs);

private:
  HistoryServer(struct pg_conn* connection, std::string address) : connection_(connection), address_(std::move(address)) {}
  FileStatus Failure(const std::string& what) const;
  FileStatus Migrate();
  FileStatus Insert(const HistoryRecord& record, bool& stored);

  struct pg_conn* connection_;
  std::string address_;
};
