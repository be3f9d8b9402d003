// The count header and lines as declarations, with the steps of their own:
// the approval's posting and its withdrawal, the part check of a new line,
// and the closed-period check.
#include "count.h"

#include "codes/stock_codes.h"
#include "transactions/tran_head.h"

namespace erp::hodrin {

using contract::kOk;

const contract::TableDef& CCheckHead::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CCheckHead";
    d.table = "STKCHECKHD";
    d.program = kProgCount;
    d.keys = {"cCHECKNO"};
    d.read = "Select STKCHECKHD.* From STKCHECKHD Where STKCHECKHD.CHECKNO='{0}'";
    d.owner = "Select ADDBY from STKCHECKHD WHERE STKCHECKHD.CHECKNO='{0}'";
    d.delete_owner = "Select ADDBY from STKCHECKHD WHERE CHECKNO='{0}'";
    d.column_template = "Select top 1 * From STKCHECKHD";
    d.update_where = " Where STKCHECKHD.CHECKNO='{0}' ";
    d.exists = "Select * From STKCHECKHD where CHECKNO='{0}'";
    d.deletes = {"Delete From STKCHECKHD Where CHECKNO='{0}'", "Delete From STKCHECKDT Where CHECKNO='{0}'"};
    d.empty_database_kind = true;
    d.status_words = true;
    d.read_into_new = true;
    d.read_into_new_on_miss = true;
    d.insert_in_transaction = true;
    d.update_in_transaction = true;
    return d;
  }();
  return def;
}

void CCheckHead::Describe(ClassBuilder<CCheckHead>& b) {
  DescribeTable(b);
  b.method("ValidCloseDT", [](CCheckHead& o, Args& a) { return o.ValidCloseDT(a.get(0)); });
  b.fails_with(Variant());
}

void CCheckHead::AfterUpdate(Op& op, const std::vector<Variant>& keys, const std::string& status_word) {
  const std::string count = keys[0].IsNull() ? std::string() : keys[0].ToString();
  if (status_word == "APPROVED") {
    PostCountDifferences(*this, op, count);
  } else if (status_word == "UNAPPROVED") {
    Execute(op, contract::Fill("Delete STKTRANDT.* From STKTRANDT INNER JOIN STKTRANHD ON "
                               "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.TRANTYPE='STKCHECKISS' AND "
                               "STKTRANHD.REFERENCE='{0}'",
                               keys));
    Execute(op, contract::Fill("DELETE * FROM STKTRANHD WHERE STKTRANHD.TRANTYPE='STKCHECKISS' AND "
                               "STKTRANHD.REFERENCE='{0}'",
                               keys));
  }
}

Variant CCheckHead::ValidCloseDT(const Variant& date) {
  // Unlike the header's check, a failure reports the error's own number.
  Trapped([&] {
    Prologue();
    CheckDateOpen(*this, date, data::adOpenForwardOnly, /*failure_as_closed=*/false);
    return kOk;
  });
  return Variant();
}

const contract::TableDef& CCheckDetail::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CCheckDetail";
    d.table = "STKCHECKDT";
    d.program = kProgCount;
    d.keys = {"cCHECKNO", "cPartNo"};
    d.read =
        "Select STKCHECKDT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From STKCHECKDT INNER JOIN PARTS ON "
        "STKCHECKDT.PARTNO=PARTS.PARTNO  Where STKCHECKDT.CHECKNO='{0}' And STKCHECKDT.PartNo='{1}' ";
    // The owner rule of the lines looks at the count header.
    d.owner = "Select ADDBY from STKCHECKHD WHERE STKCHECKHD.CHECKNO='{0}'";
    d.delete_owner = "Select ADDBY from STKCHECKHD WHERE CHECKNO='{0}'";
    d.column_template = "Select top 1 * From STKCHECKDT";
    d.update_where = " Where CHECKNO='{0}' And PartNo='{1}' ";
    d.exists = "Select * From STKCHECKDT Where CHECKNO='{0}' And PartNo='{1}' ";
    d.deletes = {"Delete From STKCHECKDT Where CHECKNO='{0}' And PartNo='{1}'"};
    d.insert_requires = {{"Select PARTNO from PARTS WHERE PARTS.PARTNO='{1}'", kMsgVoidPart, kMsgVoidPartText}};
    d.trim_delete_keys = {0};
    d.keys_handed_back = {0};
    return d;
  }();
  return def;
}

}  // namespace erp::hodrin
