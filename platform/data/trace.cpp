// The statement trace (trace.h): the observers installed by tests, and the
// trace file named by ERP_SQL_TRACE.
#include "erp/data/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace erp::data {
namespace {

// The mutex guards the list and the id counter; the atomic flag mirrors whether the list is
// non-empty, so it can be read without the lock.
struct Observers {
  std::mutex mu;
  std::vector<std::pair<size_t, StatementObserver>> list;
  size_t next = 0;
  std::atomic<bool> any{false};
};

Observers& TheObservers() {
  static Observers* o = new Observers;  // outlives every static destructor
  return *o;
}

// The trace file, opened once on first use; null when none is named.
std::FILE* TraceFile() {
  // The environment is read once, by the first traced statement; setting the variable later has no
  // effect, and a failed open stays null.
  static std::FILE* f = [] () -> std::FILE* {
    const char* path = std::getenv("ERP_SQL_TRACE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return f;
}

}  // namespace

ScopedStatementObserver::ScopedStatementObserver(StatementObserver observer) {
  Observers& o = TheObservers();
  std::lock_guard<std::mutex> lock(o.mu);
  // Ids are not reused, so observers may end in any order: after 0, 1 and 2, removing 1 leaves 0
  // and 2, and the next gets 3.
  id_ = o.next++;
  o.list.emplace_back(id_, std::move(observer));
  o.any = true;
}

ScopedStatementObserver::~ScopedStatementObserver() {
  Observers& o = TheObservers();
  std::lock_guard<std::mutex> lock(o.mu);
  for (auto it = o.list.begin(); it != o.list.end(); ++it)
    if (it->first == id_) {
      o.list.erase(it);
      break;
    }
  o.any = !o.list.empty();
}

struct StatementRecorder::State {
  mutable std::mutex mu;
  std::vector<TracedStatement> statements;
};

// The callback captures a share of the state rather than this, so the state lives as long as the
// callback does.
StatementRecorder::StatementRecorder()
    : state_(std::make_shared<State>()), observer_([s = state_](const TracedStatement& t) {
        std::lock_guard<std::mutex> lock(s->mu);
        s->statements.push_back(t);
      }) {}

std::vector<TracedStatement> StatementRecorder::statements() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->statements;
}

std::vector<std::string> StatementRecorder::texts() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::vector<std::string> out;
  for (auto& t : state_->statements) out.push_back(t.sql);
  return out;
}

void StatementRecorder::clear() {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->statements.clear();
}

void TraceStatement(const TracedStatement& statement) {
  if (std::FILE* f = TraceFile()) {
    // One line per statement: line breaks inside the text are escaped.
    std::string line = statement.backend + (statement.ok ? "\tok\t" : "\tfailed\t");
    // Backslashes are doubled too, so a backslash followed by n in the text stays distinct from an
    // escaped line feed.
    for (char c : statement.sql) {
      if (c == '\n') line += "\\n";
      else if (c == '\r') line += "\\r";
      else if (c == '\\') line += "\\\\";
      else line += c;
    }
    line += '\n';
    static std::mutex file_mu;
    std::lock_guard<std::mutex> lock(file_mu);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
  }
  Observers& o = TheObservers();
  if (!o.any) return;
  std::lock_guard<std::mutex> lock(o.mu);
  // Callbacks run under the non-recursive mutex: they must not trace a statement or create or
  // destroy an observer. In return, once an observer's destructor finishes, its callback is no
  // longer running.
  for (auto& [id, observer] : o.list) observer(statement);
}

}  // namespace erp::data
