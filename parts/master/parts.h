// CParts: the part master (table PARTS, program code "ENG001PARTP"): Read by
// part number or UPC, Update with status words, Insert with the copy of
// another part's lists, the four imports of one list from another part, and
// Delete with its lock check and the part's dependent rows.
#pragma once

#include <memory>
#include <string>

#include "contract/table_class.h"
#include "erp/data/connection.h"
#include "list_copy.h"

namespace erp::brisel {

enum PartMsg : int32_t {
  kMsgPartVerified = 10000008,  // "This product project have been verified! "
};

class CParts : public contract::TableClass<CParts> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CParts>& b);

  // Read is the table class's. The part type that the client passes to
  // Update, Insert and Delete is never read.
  // Upper-cases the status word and writes it back.
  Variant Update(const Variant& part_no, Variant& opr_tag, const Variant& names, const Variant& values);
  // part_insert.cpp. copy_from: the part whose lists the new part receives; empty for none.
  Variant Insert(const Variant& part_no, const Variant& names, const Variant& values, const Variant& copy_from);
  // part_import.cpp: True when the import ran to its end.
  Variant Import(PartList list, const Variant& to_part, const Variant& from_part);
  // Trims the part number and writes it back.
  Variant Delete(Variant& part_no);

 private:
  enum class Lock { Free, Locked, Missing };
  // Whether the part may be changed, read on the caller's connection; a
  // locked part reports 10000008. "DEL" also counts the verification number.
  Lock CanChangePart(const Variant& part_no, const std::shared_ptr<data::Connection>& cn, const std::string& opr);
};

}  // namespace erp::brisel
