// The count header and lines as declarations, with the steps of their own:
// the approval's posting and its withdrawal, the part check of a new line,
// and the closed-period check.
#include "count.h"

#include "codes/stock_codes.h"
#include "transactions/tran_head.h"

namespace erp::hodrin {

using contract::kOk;

// Built on the first call and shared by later ones, so callers may keep the reference. In the
// statements {0} stands for the single key, the count number. The update asks for status words and
// a transaction because AfterUpdate acts on the word, and its posting has to stand or fall with
// the header's new status.
const contract::TableDef& CCheckHead::Def() {
  static const contract::TableDef def{
      .class_name = "CCheckHead",
      .table = "STKCHECKHD",
      .program = kProgCount,
      .keys = {"cCHECKNO"},
      .owner = "Select ADDBY from STKCHECKHD WHERE STKCHECKHD.CHECKNO='{0}'",
      .empty_database_kind = true,
      .read = {.sql = "Select STKCHECKHD.* From STKCHECKHD Where STKCHECKHD.CHECKNO='{0}'",
               .into = contract::ReadInto::New},
      .update = {.column_template = "Select top 1 * From STKCHECKHD",
                 .where = " Where STKCHECKHD.CHECKNO='{0}' ",
                 .status_words = true,
                 .in_transaction = true},
      .insert = {.exists = "Select * From STKCHECKHD where CHECKNO='{0}'", .in_transaction = true},
      .remove = {.owner = "Select ADDBY from STKCHECKHD WHERE CHECKNO='{0}'",
                 .statements = {"Delete From STKCHECKHD Where CHECKNO='{0}'",
                                "Delete From STKCHECKDT Where CHECKNO='{0}'"}},
  };
  return def;
}

void CCheckHead::Describe(ClassBuilder<CCheckHead>& b) {
  DescribeTable(b);
  b.method("ValidCloseDT", [](CCheckHead& o, Args& a) { return o.ValidCloseDT(a.get(0)); });
  b.fails_with(Variant());
}

// Compares the status word exactly: APPROVED posts the differences, UNAPPROVED removes them, and
// any other word leaves the stock transactions alone.
void CCheckHead::AfterUpdate(Op& op, const std::vector<Variant>& keys, const std::string& status_word) {
  const std::string count = keys[0].IsNull() ? std::string() : keys[0].ToString();
  if (status_word == "APPROVED") {
    // Writes a line only where count and book differ: 12 counted against a book of 10 posts 2,
    // while 10 against 10 posts nothing.
    PostCountDifferences(*this, op, count);
  } else if (status_word == "UNAPPROVED") {
    // The lines go first: they are found only through their header's type and reference, so once
    // the header was deleted this join would match nothing and the lines would stay behind.
    Execute(op, contract::Fill("Delete STKTRANDT.* From STKTRANDT INNER JOIN STKTRANHD ON "
                               "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.TRANTYPE='STKCHECKISS' AND "
                               "STKTRANHD.REFERENCE='{0}'",
                               keys));
    // REFERENCE holds the count number that the posting stored; the type condition spares
    // transactions of other types that carry the same reference.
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
  // The result is Empty whether or not the date passed, so the outcome shows only in the error
  // that Trapped records.
  return Variant();
}

// Here {0} is the count number and {1} the part. The read joins PARTS for the part's names and
// unit, so a line whose part has no master row is not found; the insert's required query asks for
// that row beforehand.
const contract::TableDef& CCheckDetail::Def() {
  static const contract::TableDef def{
      .class_name = "CCheckDetail",
      .table = "STKCHECKDT",
      .program = kProgCount,
      .keys = {"cCHECKNO", "cPartNo"},
      .keys_handed_back = {0},
      // The owner rule of the lines looks at the count header.
      .owner = "Select ADDBY from STKCHECKHD WHERE STKCHECKHD.CHECKNO='{0}'",
      .read =
          {.sql =
               "Select STKCHECKDT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From STKCHECKDT INNER JOIN "
               "PARTS ON STKCHECKDT.PARTNO=PARTS.PARTNO  Where STKCHECKDT.CHECKNO='{0}' And STKCHECKDT.PartNo='{1}' "},
      .update = {.column_template = "Select top 1 * From STKCHECKDT",
                 .where = " Where CHECKNO='{0}' And PartNo='{1}' "},
      .insert = {.required = {{"Select PARTNO from PARTS WHERE PARTS.PARTNO='{1}'", kMsgVoidPart, kMsgVoidPartText}},
                 .exists = "Select * From STKCHECKDT Where CHECKNO='{0}' And PartNo='{1}' "},
      .remove = {.owner = "Select ADDBY from STKCHECKHD WHERE CHECKNO='{0}'",
                 .trim = {0},
                 .statements = {"Delete From STKCHECKDT Where CHECKNO='{0}' And PartNo='{1}'"}},
  };
  return def;
}

}  // namespace erp::hodrin
