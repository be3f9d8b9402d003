// The nesting check of bill-of-material lines: would the line
// assembly -> component make an assembly contain itself? The walk goes down
// from the component, level by level, on the caller's connection (inside its
// transaction, so that it sees the lines the caller has written), and ends on
// every database: a loop among the lines below the component counts as
// nesting as well.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "erp/data/connection.h"

namespace erp::brisel {

enum NestingMsg : int32_t {
  kMsgNested = 10000015,  // "Nested Error!"
};

class NestingWalk {
 public:
  NestingWalk(std::shared_ptr<data::Connection> cn, std::string assembly);

  // True when the line would nest: the component is the assembly itself,
  // the assembly occurs at any depth below the component, or the lines
  // below the component already loop. Part numbers are compared exactly;
  // the lookups match as the database compares text. Database errors are
  // raised. The message loop runs once for every line read.
  bool WouldNest(const std::string& component) { return AnyWouldNest({component}); }

  // True when the line to any of the components would nest, in one walk
  // from all of them: a copy checks every line of a BOM this way before it
  // writes the first, since lines added under the assembly only matter to a
  // walk that has reached the assembly already. For the same reason a part
  // found clear stays clear for later checks of the same assembly.
  bool AnyWouldNest(const std::vector<std::string>& components);

 private:
  using Graph = std::unordered_map<std::string, std::vector<std::string>>;
  struct Line {
    std::string assembly, component;
  };

  // The lines whose assembly is one of `parents`, read in one query.
  std::vector<Line> LinesOf(const std::vector<std::string>& parents);
  // Reads the lines of `parents` into the graph and queues the components not
  // seen yet; true as soon as a line names the walk's assembly.
  bool Expand(const std::vector<std::string>& parents, Graph& graph, std::vector<std::string>& next);
  static bool HasLoop(const Graph& graph);

  std::shared_ptr<data::Connection> cn_;
  std::string assembly_;
  std::unordered_set<std::string> clear_;
};

}  // namespace erp::brisel
