// CSystem: the services object. Holds a connection string, a database kind
// and a language, keeps a message catalog and a caption catalog of its own,
// and offers the shared services: recordset services, the search in a
// recordset and the others that business objects, dialogs and the client
// call late-bound by member name. Code of this library may call the typed
// members directly.
//
// The class is split by service: each file implements one group of
// members (here and in users/, keys/, formatting/, valuation/, clearing/)
// and declares it to the member table in its own describe function, which
// Describe (system/system.cpp, above those folders) calls in interface
// order. This folder includes nothing else of the library: every other
// folder stands on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "erp/error.h"
#include "erp/object.h"

namespace erp::data { class Recordset; }

namespace erp::kernwal {

class CSystem : public Dispatchable<CSystem> {
 public:
  static void Describe(ClassBuilder<CSystem>& b);

  // Settings, stored unchanged.
  void SetUserID(std::string v) { user_id_ = std::move(v); }
  void SetConnectionString(std::string v) { connection_string_ = std::move(v); }
  void SetDatabaseName(std::string v) { database_name_ = std::move(v); }
  void SetLanguage(std::string v) { language_ = std::move(v); }

  const ErrState& err() const { return err_; }

  // For the member groups of the services files: the error state that
  // their members report in, the settings they read, and the catalogs.
  ErrState& error_state() { return err_; }
  const std::string& connection_string() const { return connection_string_; }
  const std::string& database_name() const { return database_name_; }
  // Creates the two catalog objects while InitDone is not 1; raises the
  // creation error and leaves InitDone 0 when a class cannot be created,
  // so that the next call tries again.
  void EnsureCatalogs();
  const ObjectPtr& messages() const { return msg_catalog_; }
  const ObjectPtr& captions() const { return caption_catalog_; }

  // The colour of the dialogs' forms and frames: red 201, green 195, blue 192.
  static constexpr int32_t kBackColor = 12633033;

  // --- recordset services (read_sets.cpp) -------------------------------------
  // Runs a query on a connection of its own and hands back the recordset,
  // client-side, static and detached. ReadSet and ReadSet2 return 100 and
  // set `result`, or 0 leaving `result` as it was; ReadSet also upper-cases
  // `prog_handle`. ReadSet3 returns the recordset, or none on failure.
  float ReadSet(const std::string& sql, std::shared_ptr<data::Recordset>& result, std::string& prog_handle);
  float ReadSet2(const std::string& sql, std::shared_ptr<data::Recordset>& result);
  std::shared_ptr<data::Recordset> ReadSet3(const std::string& sql, int16_t lock_type = 3);

  // --- search in a recordset (half_find.cpp) -----------------------------------
  // Moves the cursor of `rs` to a row whose column `index_key` equals
  // `find_value`; sorts `rs` by that column first when `reorder` is 0.
  bool HalfFind(const std::string& find_value, const std::string& index_key, data::Recordset* rs,
                int16_t reorder = 0);

 private:
  static void DescribeSettings(ClassBuilder<CSystem>& b);  // system.cpp
  static void DescribeReadSets(ClassBuilder<CSystem>& b);  // read_sets.cpp
  static void DescribeHalfFind(ClassBuilder<CSystem>& b);  // half_find.cpp

  // The query of ReadSet, ReadSet2 and ReadSet3, detached from its connection.
  std::shared_ptr<data::Recordset> OpenDetached(const std::string& sql, int32_t lock_type,
                                                int32_t options = -1);  // adCmdUnspecified

  std::string language_;
  std::string user_id_;
  std::string connection_string_;
  std::string database_name_;
  ErrState err_;
  int16_t init_done_ = 0;
  ObjectPtr msg_catalog_;
  ObjectPtr caption_catalog_;
};

}  // namespace erp::kernwal
