// CPowerCheck: the rights object. Loads the rights of the current user for
// one program code (eight stored flags and a row filter) and builds the
// INSERT and UPDATE statements of every business library. The business
// libraries call it late-bound by member name; code of this library may call
// the typed members directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "erp/collection.h"
#include "erp/error.h"
#include "erp/object.h"

namespace erp::data { class Recordset; }

namespace erp::kernwal {

class CSystem;

// The rights that one PowerCheck loaded. Column L1 is both the owner right
// and the insert right: eight flags serve nine getters.
struct RightsRecord {
  int16_t can_read = 0;       // L0
  int16_t owner = 0;          // L1, also the insert right
  int16_t can_update = 0;     // L2
  int16_t can_delete = 0;     // L3
  int16_t can_approved = 0;   // L4
  int16_t can_cancel = 0;     // L5
  int16_t can_finished = 0;   // L6
  int16_t can_unapproved = 0; // L7
  std::string filter_expression;
};

class CPowerCheck : public Dispatchable<CPowerCheck> {
 public:
  static void Describe(ClassBuilder<CPowerCheck>& b);

  // Settings, stored unchanged.
  void SetLanguage(std::string v) { language_ = std::move(v); }
  void SetSystemDatabase(std::string v) { system_database_ = std::move(v); }
  void SetUserID(std::string v) { user_id_ = std::move(v); }
  void SetConnectionString(std::string v) { connection_string_ = std::move(v); }

  const ErrState& err() const { return err_; }
  const RightsRecord& rights() const { return rights_; }
  int16_t CanInsert() const { return rights_.owner; }

  // Loads the rights of UserID for the program code; 100, also when no
  // rights row exists (then every flag 0 and ErrNumber 10000016); 0 on a
  // run-time error, with every flag 0.
  float PowerCheck(const std::string& program_code);

  // The statement texts for the column template `columns`, or the empty
  // text with ErrNumber and ErrDescription set.
  std::string GetInsertSQL(const std::string& table, const Collection& names, const Collection& values,
                           data::Recordset* columns);
  std::string GetUpdateSQL(const std::string& table, const Collection& names, const Collection& values,
                           data::Recordset* columns);

  ObjectPtr obj_lang;      // own message catalog
  ObjectPtr obj_msg_part;  // own caption catalog

 private:
  // The own catalog and services objects, made by the first PowerCheck.
  void InitServiceObjects();

  std::shared_ptr<CSystem> services_;
  std::string user_id_;
  std::string connection_string_;
  ErrState err_;
  std::string system_database_;
  std::string language_;
  int16_t init_done_ = 0;
  RightsRecord rights_;
};

}  // namespace erp::kernwal
