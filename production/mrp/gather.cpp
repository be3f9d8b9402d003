// Mission 2: demand and supply gathering. For every row of the result set,
// in its order, the part's customer-order and subcontracting-material
// demand is recorded through AddRequirement, and its stock on hand and the
// four supply families are read per bucket as cumulative amounts up to the
// bucket's end, less what the earlier buckets of the row already hold.
#include <initializer_list>

#include "cmrp.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::gantor::mrp {
namespace {

// One open-supply source: its line query (fragments around the date and the
// part, or around the part and the date) and the condition its settlement
// query adds after the document key.
struct Source {
  const char* head;   // up to the first value
  const char* mid;    // between the two values
  bool part_first;    // the part comes before the date
  // Has to end in a comparison with PARTNO, because open_cum appends the part literal straight
  // after it and closes the statement there.
  const char* settle; // after the key, before the part
};

// The document key follows as a quoted literal, so a settlement is whatever stock movement names
// that document in its REFERENCE.
constexpr const char* kSettleHead =
    "SELECT SUM(STKTRANDT.QTY) AS QTY  FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO"
    " WHERE STKTRANDT.REFERENCE=";

// COPROP=1 makes these orders supply. The customer-order query in GatherDemandSupply takes
// COPROP<>1, so the same order cannot count as demand as well.
constexpr Source kStockBuild = {
    "SELECT CODETAIL.CONO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY AS QTY  FROM CODETAIL INNER JOIN COHD ON "
    "CODETAIL.CONO=COHD.CONO WHERE COHD.STATUSSN=1 AND COHD.COPROP=1 AND COHD.SHIPDT<=",
    " AND  CODETAIL.PARTNO=", false, " AND STKTRANHD.TRANTYPE='STK022REVMO' AND STKTRANDT.PARTNO="};
// Differs from kSubconEntered only in the date compared, SHIPDT here and EDITDT there. A change to
// the quantity or the settlement belongs in both, or kOnRev and kOnPo will disagree on what is
// open.
constexpr Source kSubconDue = {
    "SELECT SODT.SONO,SODT.MQTY AS QTY  FROM SODT INNER JOIN SOHD ON SODT.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1 AND "
    "SOHD.SHIPDT<=",
    " AND SODT.PARTNO=", false, " AND STKTRANHD.TRANTYPE='STK022REVSO' AND STKTRANDT.PARTNO="};
// The statement itself reverses the sign, so a lending line stored as -5 is 5 still to come back.
// The settlement names no transaction type: any movement of the part that refers to the lending's
// TRANNO reduces it.
constexpr Source kLendDue = {
    "SELECT STKTRANDT.TRANNO,-STKTRANDT.QTY AS QTY  FROM STKTRANDT INNER JOIN STKTRANHD ON "
    "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.STATUSSN=1 AND STKTRANHD.TRANTYPE='STK024LEND' AND "
    "STKTRANHD.LENDRDT<=",
    " AND STKTRANDT.PARTNO=", false, " AND STKTRANDT.PARTNO="};
constexpr Source kPurchaseDue = {
    "Select POHD.PONO,PODT.POQTY+PODT.DEDUCTQTY AS QTY  From PODT INNER JOIN POHD ON PODT.PONO=POHD.PONO WHERE "
    "POHD.STATUSSN=1 AND POHD.SHIPDT<=",
    " AND PODT.PARTNO=", false, " AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.PARTNO="};
// The only source with the part before the date. Its quantity leaves the query with the stored
// sign, and open_cum reverses it; reversing it here too would make the positive test there drop
// the lines.
constexpr Source kReturns = {
    "SELECT STKTRANHD.TRANNO,STKTRANDT.QTY  FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO"
    " WHERE STKTRANHD.TRANTYPE='STK011PORTN'  AND STKTRANHD.STATUSSN=1 AND STKTRANDT.PARTNO=",
    " AND STKTRANHD.TRANDT<=", true, " AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.PARTNO="};
constexpr Source kPurchaseEntered = {
    "Select POHD.PONO,PODT.POQTY+PODT.DEDUCTQTY AS QTY  From PODT INNER JOIN POHD ON PODT.PONO=POHD.PONO WHERE "
    "POHD.STATUSSN=1 AND POHD.EDITDT<=",
    " AND PODT.PARTNO=", false, " AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.PARTNO="};
constexpr Source kSubconEntered = {
    "SELECT SODT.SONO,SODT.MQTY AS QTY  FROM SODT INNER JOIN SOHD ON SODT.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1 AND "
    "SOHD.EDITDT<=",
    " AND SODT.PARTNO=", false, " AND STKTRANHD.TRANTYPE='STK022REVSO' AND STKTRANDT.PARTNO="};
constexpr Source kLendEntered = {
    "SELECT STKTRANDT.TRANNO,-STKTRANDT.QTY AS QTY FROM STKTRANDT INNER JOIN STKTRANHD ON "
    "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.STATUSSN=1 AND STKTRANHD.TRANTYPE='STK024LEND' AND "
    "STKTRANHD.TRANDT<=",
    " AND  STKTRANDT.PARTNO=", false, " AND STKTRANDT.PARTNO="};

// The sources of each open-supply family, in their order.
const std::initializer_list<const Source*> kEnteredSources = {&kPurchaseEntered, &kReturns, &kSubconEntered, &kLendEntered};
// Summed into kOnRev by due date. Stock builds have no counterpart among the entered sources, so
// they never show up in kOnPo.
const std::initializer_list<const Source*> kDueSources = {&kStockBuild, &kSubconDue, &kLendDue};
// Summed into kOnPoRev. kReturns is also an entered source with the same date condition, so an
// open return counts in both kOnPo and kOnPoRev.
const std::initializer_list<const Source*> kPurchaseSources = {&kPurchaseDue, &kReturns};

}  // namespace

// Puts the result set on its first row, resets the progress counters and returns the date literal
// from which stock movements count: the day after the latest closing, or the early default when
// there is no closing. A closing on the 31st starts the window on the 1st.
std::string CMRP::BeginGather() {
  Run& r = *run_;
  r.rs->MoveFirst();
  r.mission_total = r.rs->RecordCount();
  r.progress = 1;
  std::string window = "1900/01/01";
  {
    auto close = Query("Select Top 1 * From STKCLOSEHD Order By CLOSEDT DESC");
    if (!close->EOF()) window = DayText(vb::DateAdd("d", 1, close->Field("CLOSEDT").Value().ToDate()));
    close->Close();
  }
  return DateLit(Variant(window).ToDate());
}

// AddRequirement takes no part: it reads the lead time and finds the bucket cell through the
// result set's current row. The cursor must therefore stay on the part until its demand and
// buckets are done.
void CMRP::GatherDemandSupply() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;
  const std::string window_lit = BeginGather();
  // Taken once, so a run that passes midnight still measures all parts against the same day.
  const std::string today_lit = DateLit(vb::Today());

  // The open quantity of one family's sources up to a date.
  auto open_cum = [&](const std::initializer_list<const Source*>& sources, const std::string& part_lit,
                      const std::string& date_lit) {
    double total = 0;
    for (const Source* s : sources) {
      const std::string sql = std::string(s->head) + (s->part_first ? part_lit : date_lit) + s->mid +
                              (s->part_first ? date_lit : part_lit);
      auto lines = Query(sql);
      // Read by position because the key is CONO, SONO, TRANNO or PONO depending on the source. A
      // line query must select the key first and the quantity second.
      data::Field& key = lines->Field(0);
      data::Field& qty = lines->Field(1);
      for (; !lines->EOF(); lines->MoveNext()) {
        // The returned quantity of a return to a supplier is the line's
        // quantity with its sign reversed.
        Variant q = qty.Value();
        // The source is recognised by its address, so a copy of kReturns under another name would
        // not be reversed. A stored -5 becomes 5 and passes the next test; a stored 5 becomes -5
        // and is skipped.
        if (s == &kReturns && !q.IsNull()) q = vb::Neg(q);
        if (q.IsNull() || !(q.ToDouble() > 0)) continue;
        // The settlement has no date limit: what has been settled so far reduces the line in
        // whichever bucket it is counted.
        const Variant settled =
            Sum(std::string(kSettleHead) + Lit(key.Value().ToString()) + s->settle + part_lit);
        total += OpenQuantity(q, settled);
      }
      lines->Close();
    }
    return total;
  };

  for (; !rs.EOF();) {
    const std::string part = c.partno->Value().ToString();
    const std::string part_lit = Lit(part);

    // Customer-order demand, less what was shipped against each order.
    {
      // Grouping by order lets the shipped quantity be deducted once, however many lines the order
      // has for the part. Lines of 30 and 20 with 15 shipped leave 35 open, not 15 and 5.
      auto orders = Query(
          "Select COHD.CONO,COHD.SHIPDT,CODETAIL.PARTNO,SUM(CODETAIL.COQTY+CODETAIL.TEMPLETQTY) AS QTY"
          " FROM (CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO) INNER JOIN PARTS ON "
          "CODETAIL.PARTNO=PARTS.PARTNO WHERE CODETAIL.PARTNO=" +
          part_lit +
          " AND (COHD.STATUSSN=1 OR COHD.STATUSSN=5) AND COHD.COPROP<>1 AND PARTS.POTYPESN<>1"
          " GROUP BY COHD.CONO,COHD.SHIPDT,CODETAIL.PARTNO ORDER BY COHD.CONO ASC");
      for (; !orders->EOF(); orders->MoveNext()) {
        const std::string cono = orders->Field("CONO").Value().ToString();
        const double shipped = NetShipped(Sum(
            "SELECT SUM(STKTRANDT.QTY) AS QTY  FROM STKTRANDT INNER JOIN STKTRANHD ON "
            "STKTRANDT.TRANNO=STKTRANHD.TRANNO  WHERE STKTRANHD.STATUSSN=1 AND STKTRANDT.REFERENCE<>'' AND "
            "STKTRANDT.REFERENCE=" +
            Lit(cono) + " AND STKTRANDT.PARTNO=" + part_lit +
            " AND (STKTRANHD.TRANTYPE='STK030SHIP' OR STKTRANHD.TRANTYPE='STK031RTN') "));
        // A line sum that is Null (a line without quantity) records nothing.
        const Variant& qty = orders->Field("QTY").Value();
        if (qty.IsNull()) continue;
        const double open = qty.ToDouble() - shipped;
        // A fully shipped or overshipped order adds nothing, rather than a negative requirement
        // that would cancel other orders' demand. Kind 0 is passed on to RequirementDay, which
        // picks the day.
        if (open > 0) AddRequirement(DayText(orders->Field("SHIPDT").Value().ToDate()), open, 0);
      }
      orders->Close();
    }

    // Subcontracting material still to issue.
    {
      auto orders = Query(
          "SELECT SOHD.SONO,SOHD.STATUSDT,SODTBOM.PARTNO,SUM(SODTBOM.QTY) AS QTY  FROM SODTBOM INNER JOIN SOHD ON "
          "SODTBOM.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1 AND SODTBOM.PARTNO=" +
          part_lit + " GROUP BY SOHD.SONO,SOHD.STATUSDT,SODTBOM.PARTNO ORDER BY SOHD.SONO ");
      for (; !orders->EOF(); orders->MoveNext()) {
        const Variant& qty = orders->Field("QTY").Value();
        if (qty.IsNull() || !(qty.ToDouble() > 0)) continue;
        const std::string sono = orders->Field("SONO").Value().ToString();
        const double remaining = StillToIssue(
            qty.ToDouble(),
            Sum("SELECT SUM(STKTRANDT.QTY) AS QTY  FROM STKTRANHD INNER JOIN STKTRANDT ON "
                "STKTRANHD.TRANNO=STKTRANDT.TRANNO WHERE STKTRANHD.STATUSSN=1 AND STKTRANDT.PARTNO=" +
                part_lit +
                " AND (STKTRANHD.TRANTYPE='STK020MISSSO'  OR STKTRANHD.TRANTYPE='STK021RTNSO')  AND "
                "STKTRANDT.REFERENCE=" +
                Lit(sono)));
        // Kind 1, as the explosion uses for material. A day for which BucketOfDay gives 0 is
        // dropped by AddRequirement.
        if (remaining > 0) AddRequirement(DayText(orders->Field("STATUSDT").Value().ToDate()), remaining, 1);
      }
      orders->Close();
    }

    // On hand since the window's start.
    const Variant stock =
        Sum("Select SUM(STKTRANDT.QTY) AS QTY  From STKTRANDT INNER JOIN STKTRANHD ON "
            "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.STATUSSN=1 AND  STKTRANHD.TRANDT>=" +
            window_lit + " AND STKTRANDT.PARTNO=" + part_lit +
            " AND STKTRANHD.TRANTYPE<>'STK027CLOSE' AND STKTRANHD.TRANTYPE<>'STK024MRPL'");
    const double onhand = stock.IsNull() ? 0 : stock.ToDouble();

    // What the row's earlier buckets hold, per family. Cumulative amounts of 10, 10 and 25 are
    // thus stored as 10, 0 and 15.
    double sum_order = 0, sum_po = 0, sum_rev = 0, sum_porev = 0;
    for (int i = 1; i <= r.cal.count; ++i) {
      // CleanUp takes a Null in a counted family as a reason to keep the row, so a part without
      // demand needs a real 0 here to be removable.
      if (c.bucket[kReq][i]->Value().IsNull()) c.bucket[kReq][i]->SetValue(Variant(0.0));
      if (c.bucket[kOnMo][i]->Value().IsNull()) c.bucket[kOnMo][i]->SetValue(Variant(0.0));
      const std::string date_lit = DateLit(r.cal.end[i]);

      // Scheduled production: the positive sums per order.
      double scheduled = 0;
      {
        // Orders are summed before the positive test, so groups of 40 and -10 give 40, not 30. A
        // later negative line can still shrink a group: 40 up to one bucket and 30 up to the next
        // stores -10 in the second.
        auto groups = Query(
            "SELECT CODETAIL.CONO,SUM(MPSDT.MOQTY) AS QTY  FROM (CODETAIL INNER JOIN MPSDT ON "
            "(CODETAIL.CONO=MPSDT.CONO AND CODETAIL.SN=MPSDT.SN)) INNER JOIN MPSHD ON MPSDT.MONO=MPSHD.MONO"
            " WHERE (MPSHD.STATUSSN=1 OR MPSHD.STATUSSN=5) AND MPSDT.MOPROPSN<>1  AND MPSDT.MODT<=" +
            date_lit + "  AND MPSDT.MOSHIPDT>=" + today_lit + " AND  CODETAIL.PARTNO=" + part_lit +
            " GROUP BY CODETAIL.CONO");
        data::Field& qty = groups->Field("QTY");
        for (; !groups->EOF(); groups->MoveNext())
          if (!qty.Value().IsNull() && qty.Value().ToDouble() > 0) scheduled += qty.Value().ToDouble();
        groups->Close();
      }
      c.bucket[kOnOrder][i]->SetValue(Variant(scheduled - sum_order));
      c.bucket[kOnPo][i]->SetValue(Variant(open_cum(kEnteredSources, part_lit, date_lit) - sum_po));
      // The same figure in all buckets, not a share of it; RoundAndProject opens its balance from
      // bucket 1 alone.
      c.bucket[kOnHand][i]->SetValue(Variant(onhand));
      c.bucket[kOnRev][i]->SetValue(Variant(open_cum(kDueSources, part_lit, date_lit) - sum_rev));
      c.bucket[kOnPoRev][i]->SetValue(Variant(open_cum(kPurchaseSources, part_lit, date_lit) - sum_porev));
      // Read back from the cells, so the next bucket subtracts what was really stored.
      sum_order += c.bucket[kOnOrder][i]->Value().ToDouble();
      sum_po += c.bucket[kOnPo][i]->Value().ToDouble();
      sum_rev += c.bucket[kOnRev][i]->Value().ToDouble();
      sum_porev += c.bucket[kOnPoRev][i]->Value().ToDouble();
    }

    rs.MoveNext();
    RaiseProgress(2);
    DoEvents();
  }
  // FastExplosion walks on from wherever the cursor stands, so the result set is left on its first
  // row.
  rs.MoveFirst();
}

}  // namespace erp::gantor::mrp
