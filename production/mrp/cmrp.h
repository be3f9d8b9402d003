// CMRP: the material requirements planning run. It owns no table and
// writes nothing: CheckMRP plans the parts on the bill-of-material paths to
// one wanted part or a list of them, CalcMRP every planned part, each over
// weekly buckets into one disconnected recordset, reporting its progress
// mission by mission through the event NoticeProgress.
#pragma once

#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "rules.h"

namespace erp::gantor::mrp {

// The bucket families of the result set.
enum Family { kReq, kOnMo, kOnOrder, kOnPo, kOnHand, kOnRev, kOnPoRev, kOnHandNet, kFamilies };
extern const char* const kFamilyNames[kFamilies];

// The columns of one cursor over the result set, found once by name.
struct Columns {
  explicit Columns(data::Recordset& rs);
  data::Field* partno;
  data::Field* partnm;
  data::Field* categorynm;
  data::Field* colornm;
  data::Field* unitnm;
  data::Field* leadtime;
  data::Field* mtypesn;
  data::Field* bomlevel;
  data::Field* bucket[kFamilies][kMaxBuckets + 1];
};

// Where the result set's columns stand in each of its rows, found once by
// name as Recordset.Fields finds them.
struct CellIndex {
  int partno = -1;
  int bucket[kFamilies][kMaxBuckets + 1] = {};
  // A Double column takes a number as it is; any other converts it.
  bool number[kFamilies][kMaxBuckets + 1] = {};
};

// The numbers of one result row on the fast path, from mission 2 on. They
// reach the row's cells once, when mission 4 has projected the row
// (CMRP::WriteRows): nothing sees the result set before the run hands it
// over, and a run that fails hands over nothing.
struct RowNumbers {
  // The buckets are written before they are read, for the run's buckets.
  RowNumbers() : req_null(~uint32_t{0}), projected(0), unit_flag(0) {}
  double req[kMaxBuckets + 1];
  uint32_t req_null;  // bit i: REQQTYi is still Null (no requirement recorded)
  double onorder[kMaxBuckets + 1], onpo[kMaxBuckets + 1], onrev[kMaxBuckets + 1], onporev[kMaxBuckets + 1];
  double onhand;
  // 0: not projected (yet, or a deleted row); 1: rounded to its unit;
  // 2: past the level limit, its requirements left unrounded.
  int8_t projected;
  int8_t unit_flag;
  // The buckets of a family kept here, or null for one kept in the cells.
  double* family(Family f);
};

// MoveNext that also ends at a recordset whose last row was deleted.
void Advance(data::Recordset& rs);

// The bills of material of a run, joined to the PARTS rows in memory
// (bills.cpp).
struct Bills {
  std::vector<std::string> parts;           // the PARTS rows' spellings
  contract::KeyMap<int> row_of;             // PARTS row by part number, as the database compares them
  struct Line {
    int assm, comp;                         // the PARTS rows of the assembly and of the component
    std::string spelling;                   // the component as the line spells it
    Variant engqty, wsrate, urate;
  };
  std::vector<Line> lines;                  // in the order ASSMBOM returned them
};

// The state of one run: nothing of it outlives the call.
struct Run {
  std::string database_kind;
  Calendar cal;
  int32_t level_limit = 10000;
  int32_t progress = 0;
  int32_t mission_total = 0;
  std::shared_ptr<data::Connection> cn;
  std::shared_ptr<data::Recordset> rs;    // the result set
  std::unique_ptr<Columns> cols;          // its columns
  // The result set's rows as the run handed them to it, in the statement's
  // order, and each row's position by the address of its PARTNO cell: the
  // fast path reads and writes their numbers in place, one row found per
  // row visited instead of one Field.Value call per cell.
  CellIndex at;
  std::vector<Variant*> rows;
  std::unordered_map<const Variant*, uint32_t> row_of;
  std::shared_ptr<data::Recordset> wanted_list;  // the list of wanted parts (CheckMRP)
  std::shared_ptr<data::Recordset> lookup;  // the clone of the client's parts list
  bool list_mode = false;
  std::string wanted;  // the wanted part of single-part mode
  // The fast path's numbers, one per row of `rows`, from mission 2 on.
  bool in_arrays = false;
  std::vector<RowNumbers> numbers;
  std::unique_ptr<Bills> bills;  // read at first use
};

class CMRP : public Dispatchable<CMRP>, public contract::BusinessObject {
 public:
  CMRP() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CMRP>& b);

  Variant mrp_from_date;
  Variant mrp_to_date;
  Variant part_no_recordset;

  // The row-by-row run, one query per value as the run was first written:
  // kept to check the fast path against. Not a client setting.
  bool row_by_row = false;

  Variant CheckMRP(const std::string& part_no, const Variant& wanted_parts);
  Variant CalcMRP();

  // The steps of a run, one file each; `run_` is the run in progress.
  // The opening shared by both entries: false when the run ended there.
  bool Open(bool calc);
  template <class Steps>
  Variant Planned(bool calc, Steps steps);
  void RaiseProgress(int16_t mission);
  bool HalfFind(const std::string& value, data::Recordset& rs, bool reorder);

  // Mission 1: from one read of the bills (levels_fast.cpp; false when a
  // bill loops), or by the walks (levels.cpp).
  bool FastLevels(bool calc);
  void WalkLevels(bool calc);
  // The walks; the pruned walk sets `wanted` when the walk
  // led to a wanted part.
  float AssignBomLevels(int32_t level, const std::string& assembly, std::vector<std::string>& path);
  float AssignBomLevelsPruned(int32_t level, const std::string& assembly, std::vector<std::string>& path,
                              bool& wanted);
  // Mission 2 (gather.cpp), or over inputs read once (gather_fast.cpp).
  void GatherDemandSupply();
  // What both forms of mission 2 begin with: the result set on its first
  // row, the mission's progress from the start, and the literal of the
  // stock window's first day (the day after the newest close).
  std::string BeginGather();
  struct GatherInputs;
  void LoadGather(GatherInputs& in, const std::string& window_lit, const std::string& today_lit);
  void FastGather();
  // Mission 3 (explode.cpp), or over the real edges (explode_fast.cpp).
  void Explosion();
  struct ExplosionInputs;
  void LoadExplosion(ExplosionInputs& in);
  void FastExplosion();
  void ExplodeToComponent(const std::string& part, int32_t level);
  // The clean-up, mission 4 and the result for a list of wanted parts (finish.cpp).
  void CleanUp();
  void RoundAndProject(bool calc);
  void ListResult();

  // The numbers of the result set's current row when they are kept in
  // arrays, else null.
  RowNumbers* Numbers();
  // The fast path's end of mission 4: every projected row's numbers into
  // its cells, in the statement's order of rows.
  void WriteRows();
  // The position in `rows` of the row a cursor over the result set stands
  // on, given that cursor's PARTNO field.
  uint32_t RowAt(data::Field& partno);
  // Writes a number into bucket i of family f of a row: into its cells
  // `row` in place, as Field.Value = x writes a Double cell, or through the
  // field of `c`, whose cursor stands on that row.
  void Put(Variant* row, Columns& c, Family f, int i, double v);
  // Records a requirement on the result set's current row.
  void AddRequirement(const std::string& date_text, double qty, int kind);

  // The run's bills, read at the first call.
  const Bills& ReadBills();
  // The PARTS row that a cell's part number joins, as the database joins
  // them: its spelling, or null for none (a Null cell joins none).
  const std::string* PartRow(const data::BulkColumn& part, size_t row);
  // The position in the bills' `parts` of the PARTS row a part number
  // joins, or -1 for none.
  int PartId(std::string_view part);
  // A query on the run's connection, read by columns.
  data::BulkResult Read(const std::string& sql);
  // A read-only static query on the run's connection.
  std::shared_ptr<data::Recordset> Query(const std::string& sql, bool client_side = false);
  // The SUM of the first row's first column (Null when there is none).
  Variant Sum(const std::string& sql);
  std::string Lit(const std::string& text) const;
  std::string DateLit(Date d) const;

  Run* run_ = nullptr;
};

// Inline: the fast path writes every number of the result through here.
inline void CMRP::Put(Variant* row, Columns& c, Family f, int i, double v) {
  const Run& r = *run_;
  if (r.at.number[f][i]) row[r.at.bucket[f][i]] = Variant(v);
  else c.bucket[f][i]->SetValue(Variant(v));
}

}  // namespace erp::gantor::mrp
