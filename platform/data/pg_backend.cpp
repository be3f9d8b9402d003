// The PostgreSQL backend: physical connections pooled per database and
// login, so that the per-operation Open and Close of the business code cost a
// list operation. Every logical connection gets a physical connection of its
// own (a key drawn on its own connection commits on its own); Close hands it
// back after rolling back whatever it left open.
#include <libpq-fe.h>

#include <deque>
#include <map>
#include <mutex>

#include "erp/data/backend.h"
#include "erp/data/pg_setup.h"
#include "erp/error.h"
#include "pg_conninfo.h"
#include "pg_session.h"

namespace erp::data {
namespace {

using pg::PgSession;

// Idle sessions kept per pool; more are closed when handed back.
constexpr size_t kMaxIdle = 32;

struct Pool {
  std::deque<std::shared_ptr<PgSession>> idle;
  std::shared_ptr<pg::Catalog> catalog = std::make_shared<pg::Catalog>();
};

class Pools {
 public:
  // An idle session of the pool, or null; the pool's catalog either way.
  std::shared_ptr<PgSession> Take(const std::string& key, std::shared_ptr<pg::Catalog>& catalog) {
    std::lock_guard lock(mutex_);
    Pool& p = pools_[key];
    catalog = p.catalog;
    while (!p.idle.empty()) {
      auto s = std::move(p.idle.back());
      p.idle.pop_back();
      if (s->Healthy()) return s;
    }
    return nullptr;
  }

  void Give(std::shared_ptr<PgSession> s) {
    std::shared_ptr<PgSession> surplus;  // closed outside the lock
    std::lock_guard lock(mutex_);
    Pool& p = pools_[s->pool_key()];
    if (p.idle.size() >= kMaxIdle) surplus = std::move(s);
    else p.idle.push_back(std::move(s));
  }

  void Discard(const std::string& key) {
    std::deque<std::shared_ptr<PgSession>> closing;
    std::lock_guard lock(mutex_);
    if (auto it = pools_.find(key); it != pools_.end()) {
      closing.swap(it->second.idle);
      pools_.erase(it);
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Pool> pools_;
};

Pools& AllPools() {
  static Pools* pools = new Pools;  // never destroyed: sessions may be handed back during static teardown
  return *pools;
}

std::shared_ptr<PgSession> Connect(const pg::ConnInfo& ci, std::shared_ptr<pg::Catalog> catalog) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : ci.params) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), ci.expand_first ? 1 : 0);
  if (!conn) Raise(kErrOutOfMemory);
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string text = PQerrorMessage(conn);
    PQfinish(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    Raise(kDbOther, pg::Scrub("Cannot connect to the PostgreSQL database: " + text, ci.secrets));
  }
  // The server's notices ("already exists, skipping") are no errors and
  // have no reader: libpq would print them on stderr.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return std::make_shared<PgSession>(conn, std::move(catalog), ci.secrets, ci.pool_key);
}

class PgBackend : public Backend {
 public:
  std::string_view name() const override { return "PostgreSQL"; }

  bool Accepts(const ConnectionString& cs) const override { return pg::IsPostgres(cs); }

  std::shared_ptr<Session> Acquire(const ConnectionString& cs) override {
    pg::ConnInfo ci = pg::BuildConnInfo(cs);
    std::shared_ptr<pg::Catalog> catalog;
    if (auto s = AllPools().Take(ci.pool_key, catalog)) return s;
    return Connect(ci, std::move(catalog));
  }

  void Release(std::shared_ptr<Session> session) override {
    auto s = std::dynamic_pointer_cast<PgSession>(std::move(session));
    // A session that someone else still holds is not handed to another user.
    if (!s || s.use_count() > 1) return;
    if (s->Reset()) AllPools().Give(std::move(s));
  }
};

const bool kRegistered = [] {
  RegisterBackend(std::make_shared<PgBackend>());
  return true;
}();

}  // namespace

void PgDiscardIdleSessions(const std::string& connection_string) {
  AllPools().Discard(pg::BuildConnInfo(ConnectionString::Parse(connection_string)).pool_key);
}

}  // namespace erp::data
